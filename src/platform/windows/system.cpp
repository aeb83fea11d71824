// What Windows needs done around SDL: the game's own folder as the working directory, and a
// start-up failure shown to a player who has no console to read it in.
#include "platform/system.h"

#include "platform/display.h"
#include "platform/windows/folder.h"
#include "shell/settings.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <windows.h>

// A shortcut or a command prompt may start the game in any folder, and the game reads its
// assets relative to the working directory: it moves to the folder that holds the .exe,
// where they lie beside it. Windows takes a working directory of at most 260 characters
// (MAX_PATH) unless the system's long paths are turned on and the manifest declares the game
// aware of them; from a folder deeper than that the game cannot enter its own, and says so
// rather than naming the first picture it then cannot find.
FolderFailure enter_folder(const std::string& folder) {
    std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
    std::error_code error;
    std::filesystem::current_path(path, error);
    if (!error) {
        return {};
    }
    std::string reason = error.message();
    // The message of Windows' own error may end with a full stop and a line end.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (path.native().size() >= MAX_PATH) {
        reason += "; its path has " + std::to_string(path.native().size()) +
                  " characters, and Windows enters a folder of more than " +
                  std::to_string(MAX_PATH - 1) +
                  " only where long paths are turned on (LongPathsEnabled): move the game's "
                  "folder to a shorter path";
    }
    return {folder, reason};
}

FolderFailure enter_game_folder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string folder = base;
    SDL_free(base);
    return enter_folder(folder);
}

// Windows' own libraries write nothing on standard error, and SDL's drivers for the display
// (GDI), the window's surface and the sound (WASAPI, DirectSound) are the ones to keep.
void prepare_platform() {}

void quiet_video_logs(bool) {}

void quiet_audio_logs(bool) {}

void choose_framebuffer() {}

// Windows puts the inside of a window where the game asks, and its title bar above that. The
// opening place keeps room for a title bar of the size usual on other desktops; at a display
// scale of 200 % and more Windows' bar is taller, and would start above the top of the
// screen. The window then moves down just far enough to show the whole bar.
static void keep_title_bar_on_screen(SDL_Window* window) {
    int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    int top = 0;
    if (index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0 ||
        SDL_GetWindowBordersSize(window, &top, nullptr, nullptr, nullptr) != 0) {
        return;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (y - top < usable.y) {
        SDL_SetWindowPosition(window, x, usable.y + top);
    }
}

// Windows paints nothing of a new window but its frame before the game's first update, which
// follows at once.
void show_first_frame(SDL_Window* window, SDL_Surface*) {
    keep_title_bar_on_screen(window);
    SDL_ShowWindow(window);
    update_window(window);
}

// The window itself goes fullscreen.
bool toggle_system_fullscreen() {
    return false;
}

// Whether standard error leads to a file, a pipe or a device such as NUL, where a script or
// a log takes the line. The game is a desktop program: started from Explorer or a shortcut it
// has no standard error at all, and started from a command prompt at best the prompt's
// console, which a player may have closed or may not look at; a message box shows them.
static bool standard_error_is_taken() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD type = GetFileType(handle);
    DWORD mode = 0;
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ||
           (type == FILE_TYPE_CHAR && !GetConsoleMode(handle, &mode));
}

// The line in a message box, which the player closes before the game ends; a script that
// reads standard error gets the line and the exit status without waiting on anyone.
void report_failure(const std::string& line) {
    if (!standard_error_is_taken()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, CAPTION, line.c_str(), nullptr);
    }
}

// In the command prompt, from the game's folder; the quotes keep the space before && out of
// the variable.
const char* command_without_sound() {
    return "set \"SDL_AUDIODRIVER=dummy\" && plumadrift";
}
