// What one operating system needs done around SDL: each system's build links its own
// version of these (linux/, windows/, web/, portable/), chosen by CMake.
#pragma once

#include <SDL2/SDL.h>
#include <string>

// Why the game could not enter its own folder: the folder as the system names it, and the
// system's reason. Both are empty when it did, or when there was nothing to do.
struct FolderFailure {
    std::string folder;
    std::string reason;
};

// First of all, before anything is loaded: makes the game's own folder the working directory
// where the system starts the game elsewhere and nothing else does it for the game.
FolderFailure enter_game_folder();

// Before the media layer starts, and before any thread: makes the system's libraries behave
// as the game needs for the whole run.
void prepare_platform();
// Keeps the lines that the system's own client libraries write on standard error quiet while
// SDL looks for a display (quiet), or lets them through again (not quiet). The game says in
// one line of its own when it finds none.
void quiet_video_logs(bool quiet);
// The same while the audio output opens: the game says in one line of its own when there is
// none.
void quiet_audio_logs(bool quiet);
// Tells SDL which kind of window surface to give, once the video driver is known and before
// the window is made.
void choose_framebuffer();
// Shows the hidden window with `frame`, the window's own surface with the first frame drawn
// in it, and presents that frame, so that the window never appears empty.
void show_first_frame(SDL_Window* window, SDL_Surface* frame);
// Where the system itself shows the game fullscreen and the window keeps its size (the
// browser, which shows the page's game fullscreen): asks the system to switch to fullscreen or
// back and returns true. False where the window itself is switched (toggle_fullscreen).
bool toggle_system_fullscreen();
// After a start-up failure's `line` went to standard error: tells a player who cannot see
// standard error what went wrong, in the system's own way.
void report_failure(const std::string& line);
// How a player starts the game without sound from the system's usual command line.
const char* command_without_sound();
