// What a browser needs done around SDL: the page shows the first frame, the fullscreen and
// a start-up failure.
#include "platform/system.h"

#include "platform/display.h"

#include <emscripten.h>

// The data file puts assets/ and the face at the paths the game reads, under the folder the
// program starts in.
FolderFailure enter_game_folder() {
    return {};
}

// The page itself plays without sound when its address ends in "?nosound" (it gives SDL an
// audio output that plays to nobody), since SDL's dummy audio driver needs a thread.
void prepare_platform() {}

void quiet_video_logs(bool) {}

void quiet_audio_logs(bool) {}

// The canvas has one surface, SDL's Emscripten framebuffer.
void choose_framebuffer() {}

// The page keeps the canvas out of sight, behind its progress bar, until the first frame is
// on it.
// clang-format off
EM_JS(void, tell_page_first_frame_shown, (), {
    if (Module['gameShown']) {
        Module['gameShown']();
    }
});
// clang-format on

void show_first_frame(SDL_Window* window, SDL_Surface*) {
    SDL_ShowWindow(window);
    update_window(window);
    tell_page_first_frame_shown();
}

// The page shows its game container fullscreen through the browser's Fullscreen API, or
// leaves fullscreen; the canvas keeps the game's size and the page scales it to the screen.
// The page switches it itself, from its own handler of the F11 or Alt+Enter that the game
// then sees (src/platform/web/shell.html): browsers grant fullscreen only within the key's
// own event, and the game acts on the key in a later frame. So the game asks nothing more,
// which would undo the switch.
bool toggle_system_fullscreen() {
    return true;
}

// Standard error goes to the browser's console, which a player never opens: the page shows
// the line in place of the game.
// clang-format off
EM_JS(void, show_failure_in_page, (const char* line), {
    if (Module['showFailure']) {
        Module['showFailure'](UTF8ToString(line));
    }
});
// clang-format on

void report_failure(const std::string& line) {
    show_failure_in_page(line.c_str());
}

const char* command_without_sound() {
    return "add ?nosound to the page's address";
}
