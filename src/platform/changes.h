// Which areas of the game's picture differ from the frame presented before it: pixels and
// the tiles drawn over in, rectangles out, with no window involved.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

// The picture is looked at in tiles of this many pixels across and rows down; a tile in
// which any pixel differs counts as changed whole.
inline constexpr int CHANGE_TILE_W = 32;
inline constexpr int CHANGE_TILE_H = 16;
// The most rectangles a frame's changes are merged into.
inline constexpr int MOST_CHANGES = 16;

// What a tile's mark says: drawn over in the frame being made, drawn over in the frame
// presented before it, or both.
inline constexpr Uint8 DRAWN_NOW = 1;
inline constexpr Uint8 DRAWN_BEFORE = 2;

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

// The marks of the tiles of a `width` x `height` picture, row of tiles after row of tiles.
struct TileMarks {
    int width;
    int height;
    int columns;
    int rows;
    std::vector<Uint8> marks;
};

// Clears the marks for a picture of the given size.
void start_marks(TileMarks& tiles, int width, int height);
// Marks every tile that `area` touches, clipped to the picture, as DRAWN_NOW.
void mark_area(TileMarks& tiles, SDL_Rect area);
// A new frame begins: what was DRAWN_NOW becomes DRAWN_BEFORE, and nothing is DRAWN_NOW.
void age_marks(TileMarks& tiles);
// Copies the tiles marked with any of the bits of `mark` from `from` into `into`.
void copy_marked_tiles(const TileMarks& tiles, Uint8 mark, PixelRows from, PixelRows into);
// The areas in which `now` differs from the frame before it, where that frame is known as
// `kept` in the DRAWN_BEFORE tiles and as `background` everywhere else, and `now` can differ
// from `background` only in the DRAWN_NOW tiles: so only marked tiles are compared. The
// changed tiles, neighbouring ones taken together, are merged into at most MOST_CHANGES
// rectangles. Then `now`'s DRAWN_NOW tiles are copied into `kept` for the next frame, each
// right after it was compared.
Changes drawn_changes(const TileMarks& tiles, PixelRows now, PixelRows kept, PixelRows background);
