// Showing the window for the first time, with its first frame in it from the start.
#pragma once

#include <SDL2/SDL.h>

// Shows the hidden window with `frame`, the window's own surface with the first frame drawn
// in it, and presents that frame.
void show_window_with_frame(SDL_Window* window, SDL_Surface* frame);
