// Telling apart the window's own events: those after which what it shows must be shown
// again, and those by which it loses the keyboard.
#pragma once

#include <SDL2/SDL.h>

// The window was uncovered, shown, restored, maximized or given another size: what it shows
// must be shown again.
inline bool is_window_change(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) {
        return false;
    }
    Uint8 what = event.window.event;
    return what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED ||
           what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN ||
           what == SDL_WINDOWEVENT_MAXIMIZED;
}
// The window lost the keyboard: another window took it, or the window was minimized or hidden
// (a browser sends that for a tab put in the background).
inline bool is_focus_loss(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) {
        return false;
    }
    Uint8 what = event.window.event;
    return what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_MINIMIZED ||
           what == SDL_WINDOWEVENT_HIDDEN;
}
