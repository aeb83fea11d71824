// Sending the window's surface, or part of it, to the display.
#include "platform/display.h"

bool update_window(SDL_Window* window) {
    return SDL_UpdateWindowSurface(window) == 0;
}

bool update_window_parts(SDL_Window* window, const SDL_Rect* parts, int count) {
    return count == 0 || SDL_UpdateWindowSurfaceRects(window, parts, count) == 0;
}
