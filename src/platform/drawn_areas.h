// What the screens drew on `screen` since the frame last presented, which tells where the
// next frame can differ from it without comparing the whole picture.
//
// A frame of play or of a menu is its background copied whole over the frame presented
// before, then images and shapes over that, all through draw.h, which notes each area it
// draws. Two frames in a row over the same background can differ only in the tiles drawn
// over in either, and everywhere else both equal the background. So a present keeps the
// frame's pixels in the tiles drawn over in it, and the next present compares only the tiles
// drawn over in either frame: with those kept pixels, or with the background.
// This holds as long as nothing writes on `screen` but draw.h, and no background image is
// changed once drawn.
#pragma once

#include "platform/changes.h"

#include <SDL2/SDL.h>

// A background is about to be copied over `screen`. Returns the tiles outside which `screen`
// already holds it, those marked DRAWN_BEFORE, when that is known: the frame before was drawn
// over the same background and recorded. Else none, and it must be copied whole.
const TileMarks* note_background(SDL_Surface* background);
// An area of `screen` drawn over.
void note_drawn(SDL_Rect area);
// Ends the record at a present of `now`, and keeps its pixels where it drew. True when this
// frame and the frame presented before it were both recorded from their background on, over
// the same background, and the tiles drawn over in them were compared: then `changes` holds
// the areas in which `now` differs from that one. False when they were not, and the whole
// picture must be presented. Unless `compare_most`, a frame drawn over in most of its tiles
// is not compared.
bool take_drawn_changes(PixelRows now, bool compare_most, Changes& changes);
// Forgets the frames recorded, as when `screen` is made anew.
void forget_drawn_areas();
