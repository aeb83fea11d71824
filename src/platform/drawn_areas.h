// What the screens drew on `screen` since the frame last presented, which tells where the
// next frame can differ from it without comparing the whole picture.
//
// A frame of play or of a menu is its background copied whole over the frame presented
// before, then images and shapes over that, all through draw.h. Where the frame before
// equalled the new background and nothing was drawn over it, the new frame equals the one
// before: so the background's copy notes, row by row, where the frame before differed from
// it (the copy reads those rows anyway), and draw.h notes each area it draws. Only those
// tiles need comparing with the frame before. This holds as long as nothing writes on
// `screen` but draw.h between a background and the present that follows.
#pragma once

#include "platform/changes.h"

#include <SDL2/SDL.h>

// A background is about to be copied whole over `screen`, `width` x `height`: when nothing
// was drawn since the last present, the frame is recorded from here.
void note_background(int width, int height);
// Row `y` of `screen` as the frame before had it, and of the background copied over it.
void note_background_row(int y, const Uint8* before, const Uint8* background);
// An area of `screen` drawn over.
void note_drawn(SDL_Rect area);
// Ends the record at a present: true, with the marks of the tiles that may have changed,
// when the frame was recorded from its background on; false when it was not, and the whole
// picture must be compared.
bool take_drawn_areas(TileMarks& marks);
