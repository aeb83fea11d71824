/*
 * Presents the window's surface, turning SDL's zero for success into true.
 */
#include "shell/display.h"

bool update_window(SDL_Window* window) {
    return SDL_UpdateWindowSurface(window) == 0;
}
