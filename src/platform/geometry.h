// Where the window opens, where the game's picture sits in it and where a pointer lands: pure
// functions of sizes, the same on every system.
#pragma once

#include <SDL2/SDL.h>

// Rows kept free above the window for a title bar when judging whether a display holds it.
// Title bars of common desktops are 24 to 38 rows high; SDL cannot tell their height
// before the window is shown.
inline constexpr int TITLE_BAR_ROOM = 40;

// The largest whole multiple of the game's size that a window opens at on a large display.
inline constexpr int LARGEST_WINDOW_FACTOR = 3;

// Where the window opens and how large, in a display's usable area. When the area holds
// twice or three times WIDTH x HEIGHT with TITLE_BAR_ROOM above: the largest of those,
// centred across the area and, with its title bar, down it. When it holds WIDTH x HEIGHT
// and room, or its size is unknown (empty): WIDTH x HEIGHT at SDL_WINDOWPOS_UNDEFINED.
// Otherwise the largest size of the same 4:3 shape that fits, centred the same way.
SDL_Rect window_place(SDL_Rect usable);
// Where a window of the given size shows the game's picture: the largest rectangle of the
// game's 4:3 shape that fits, centred. Empty in a window smaller than 4 x 3.
SDL_Rect picture_place(int window_width, int window_height);
// The game point under a point of a window of the given size: the game pixel whose area
// holds the window pixel's centre, or (-1, -1) over the black bars beside the picture.
SDL_Point game_point(SDL_Point in_window, int window_width, int window_height);
// The pixels of `place` that a part of a picture of `from_size` colours when the picture is
// scaled into place: each game pixel's block at a whole factor, else the part grown by two
// game pixels on every side (the bilinear filter reads one beyond a pixel, the other covers
// the scale's rounding), in window coordinates and within `place`.
SDL_Rect part_in_place(SDL_Rect part, SDL_Point from_size, SDL_Rect place);
