// Showing the window's surface on the display. The game links display.cpp; a test build may
// link a version that also counts what was shown.
#pragma once

#include <SDL2/SDL.h>

// Copies the window's surface to the display. False, with SDL's error, when the surface is
// no longer the window's (SDL drops it when the window's size changes).
bool update_window(SDL_Window* window);
// Copies `count` rectangles of the window's surface to the display, the rest of the window
// being unchanged since it was last shown; none copies nothing. False as update_window.
bool update_window_parts(SDL_Window* window, const SDL_Rect* parts, int count);
