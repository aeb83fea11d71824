// The stand-in for systems that need nothing done around SDL: it leaves every choice to SDL.
#include "platform/system.h"

#include "platform/display.h"

FolderFailure enter_game_folder() {
    return {};
}

void prepare_platform() {}

void quiet_video_logs(bool) {}

void quiet_audio_logs(bool) {}

void choose_framebuffer() {}

void show_first_frame(SDL_Window* window, SDL_Surface*) {
    SDL_ShowWindow(window);
    update_window(window);
}

void report_failure(const std::string&) {}

const char* command_without_sound() {
    return "SDL_AUDIODRIVER=dummy plumadrift";
}
