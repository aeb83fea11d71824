// What the screens drew on `screen` since the frame last presented, which tells where the
// next frame can differ from it without comparing the whole picture.
//
// A frame of play or of a menu is its background copied whole over the frame presented
// before, then images and shapes over that, all through draw.h, which notes each area it
// draws. Two frames in a row over the same background can differ only in the tiles drawn
// over in either, and everywhere else both equal the background. So the background's copy
// first keeps the frame before's pixels in the tiles drawn over in it (the copy visits those
// rows anyway), and at the present only the tiles drawn over in either frame are compared.
// This holds as long as nothing writes on `screen` but draw.h, and no background image is
// changed once drawn.
#pragma once

#include "platform/changes.h"

#include <SDL2/SDL.h>

// A background is about to be copied whole over `screen`.
void note_background(SDL_Surface* background);
// Row `y` of `screen` as the frame before left it, just before the background's row is copied
// over it.
void note_background_row(int y, const Uint8* before);
// An area of `screen` drawn over.
void note_drawn(SDL_Rect area);
// Ends the record at a present. True when this frame and the frame presented before it were
// both recorded from their background on, over the same background: then `changes` holds
// the areas in which `now`, this frame, differs from that one. False when they were not,
// and the whole picture must be presented.
bool take_drawn_changes(PixelRows now, Changes& changes);
// Forgets the frames recorded, as when `screen` is made anew.
void forget_drawn_areas();
