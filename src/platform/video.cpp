// Starting SDL's video, telling a real display from none, and where the window opens on it.
#include "platform/video.h"

#include "platform/geometry.h"
#include "platform/system.h"

// SDL's dummy and off-screen video drivers draw nowhere and invent a display of their own.
static bool draws_into_nothing(const char* driver) {
    return driver != nullptr &&
           (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// Without a display SDL falls back to a video driver that draws nowhere; the game would run
// unseen. That counts as no display, unless such a driver was asked for by name.
static bool draws_nowhere() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return draws_into_nothing(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0);
}

std::string start_video() {
    quiet_video_logs(true);
    int status = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    quiet_video_logs(false);
    if (status != 0) {
        return SDL_GetError();
    }
    if (draws_nowhere()) {
        return std::string("no display found, only the ") + SDL_GetCurrentVideoDriver() +
               " video driver";
    }
    return "";
}

// Rows kept free for a desktop's panel above the title bar where the video driver cannot
// tell the panel's place: weston's panel is 32 rows high, those of larger desktops up to 40.
static constexpr int PANEL_ROOM = 40;

// SDL's Emscripten driver gives the browser window's inner size as the usable area; there the
// window is the page's canvas, which always keeps the game's size: the page scales it.
static bool keeps_game_size(const char* driver) {
    return draws_into_nothing(driver) ||
           (driver != nullptr && SDL_strcmp(driver, "emscripten") == 0);
}

// Where the window opens and how large (window_place). SDL's dummy and off-screen drivers
// invent a display size of their own, so there the window keeps the game's size, as it does
// in a browser. Under Wayland SDL reports the whole output as usable, panels and all, so
// there room is kept for a panel too.
SDL_Rect opening_place() {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect usable = {0, 0, 0, 0};
    if (keeps_game_size(driver) || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return window_place({0, 0, 0, 0});
    }
    SDL_Rect whole = {0, 0, 0, 0};
    if (SDL_strcmp(driver, "wayland") == 0 && SDL_GetDisplayBounds(0, &whole) == 0 &&
        SDL_RectEquals(&whole, &usable)) {
        usable.y += PANEL_ROOM;
        usable.h -= PANEL_ROOM;
    }
    return window_place(usable);
}
