// The few drawing operations every screen uses on `screen`. A frame drawn as the frame shown
// before it is followed rather than drawn (drawn_areas.h): `screen` holds every frame drawn by
// the time it is presented.
#pragma once

#include <SDL2/SDL.h>

// Copies an image onto `screen` with its top-left corner at (x, y), blending by its alpha.
void draw_image(SDL_Surface* image, int x, int y);
// Copies a full-window background, prepared at start-up in `screen`'s own format, onto
// `screen`: a plain copy of its rows.
void draw_background(SDL_Surface* background);
// Fills the triangle with the given corners on `screen`, in one opaque colour.
void fill_triangle(SDL_Point a, SDL_Point b, SDL_Point c, SDL_Color color);
