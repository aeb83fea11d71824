// The game's picture scaled and converted into a rectangle of a surface of another size or
// format: pixels in, pixels out, with no window involved.
#pragma once

#include <SDL2/SDL.h>

// The formats the game draws in and blends its images in: 32 bits a pixel, 8 to a colour.
bool is_drawing_format(Uint32 format);
// The whole factor k by which `from` fills `place` exactly (k times its width and height),
// or 0 when there is none.
int whole_factor(SDL_Surface* from, SDL_Rect place);
// Draws all of `from`, a surface in the game's drawing format, into `place` of `into`, in
// any format SDL has: at a whole factor each pixel becomes a k x k block of its colour, at
// any other scale the picture is filtered bilinearly. An empty place draws nothing. False,
// with SDL's error, when it cannot be drawn, or when `place` does not lie within `into`.
bool scale_picture(SDL_Surface* from, SDL_Surface* into, SDL_Rect place);
// Draws only the pixels of `place` that `part` of `from` colours (see part_in_place), each
// exactly as scale_picture draws it: the rest of `place` keeps what it had. False as
// scale_picture.
bool scale_picture_part(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect part);
// Forgets what the scaling kept of the surfaces it last drew from and into: needed before
// either is freed or handed out anew.
void forget_scaling();
// Frees all the scaling keeps, its own in-between picture as well.
void release_scaling();
