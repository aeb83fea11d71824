// Which areas of the game's picture differ from the frame presented before it: pixels in,
// rectangles out, with no window involved.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

// The picture is compared in tiles of this many pixels across and rows down; a tile in which
// any pixel differs counts as changed whole.
inline constexpr int CHANGE_TILE_W = 32;
inline constexpr int CHANGE_TILE_H = 16;
// The most rectangles a frame's changes are merged into.
inline constexpr int MOST_CHANGES = 16;

// Rows of 32-bit pixels, `pitch` bytes apart.
struct PixelRows {
    Uint8* pixels;
    int pitch;
};

// The changed areas of a frame: together they cover every pixel that differs, and perhaps
// some that do not.
struct Changes {
    int count;
    SDL_Rect areas[MOST_CHANGES];
};

// Which tiles of a `width` x `height` picture are marked as changed, row of tiles after row
// of tiles.
struct TileMarks {
    int width;
    int height;
    int columns;
    int rows;
    std::vector<Uint8> changed;
};

// Clears the marks for a picture of the given size.
void start_marks(TileMarks& marks, int width, int height);
// Marks the tiles in which row `y` of `now` differs from the same row of `before`.
void mark_row(TileMarks& marks, int y, const Uint8* now, const Uint8* before);
// Marks every tile that `area` touches, clipped to the picture.
void mark_area(TileMarks& marks, SDL_Rect area);
// Clears the marks of tiles in which `now` and `before` turn out the same.
void confirm_marks(TileMarks& marks, PixelRows now, PixelRows before);
// The marked tiles, neighbouring ones taken together, merged into at most MOST_CHANGES
// rectangles; the marks are cleared.
Changes marked_changes(TileMarks& marks);
// The areas of `now` that differ from `before`, both `width` x `height`: the changed tiles,
// neighbouring ones taken together, merged into at most MOST_CHANGES rectangles.
Changes find_changes(PixelRows now, PixelRows before, int width, int height);
// Copies the changed areas of `from` into `into`, which then holds the same frame.
void copy_changes(PixelRows from, PixelRows into, const Changes& changes);
