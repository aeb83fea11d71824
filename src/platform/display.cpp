// Sending the window's surface, or part of it, to the display.
#include "platform/display.h"

bool update_window(SDL_Window* window) {
    return SDL_UpdateWindowSurface(window) == 0;
}

bool update_window_part(SDL_Window* window, SDL_Rect part) {
    return SDL_UpdateWindowSurfaceRects(window, &part, 1) == 0;
}
