// The window, its drawing surface and the few drawing operations every screen uses.
//
// Every screen draws on `screen` in the game's own WIDTH x HEIGHT coordinates, always in one
// 32-bit format with 8 bits to a colour. When the window has that size and such a format,
// `screen` is the window's own surface. Otherwise (a display too small or large for the
// game, fullscreen, a window manager's resize, a 16-bit or 30-bit screen), `screen` is a
// surface of the game's own, and presenting scales and converts it into the largest 4:3
// rectangle that fits in the window, centred between black bars.
#pragma once

#include <SDL2/SDL.h>

extern SDL_Window* window;
extern SDL_Surface* screen;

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
// game's 4:3 shape that fits, centred.
SDL_Rect picture_place(int window_width, int window_height);
// The game point under a point of a window of the given size: the game pixel whose area
// holds the window pixel's centre, or (-1, -1) over the black bars beside the picture.
SDL_Point game_point(SDL_Point in_window, int window_width, int window_height);

// The whole factor k by which `from` fills `place` exactly (k times its width and height),
// or 0 when there is none.
int whole_factor(SDL_Surface* from, SDL_Rect place);
// Draws all of `from`, a surface in the game's drawing format, into `place` of `into`, in
// any format SDL has: at a whole factor each pixel becomes a k x k block of its colour, at
// any other scale the picture is filtered bilinearly. False, with SDL's error, when it
// cannot be drawn.
bool scale_picture(SDL_Surface* from, SDL_Surface* into, SDL_Rect place);

// Sets `screen` for the open `window`: its own surface when it is WIDTH x HEIGHT, else one
// of the game's size that present_frame scales into it. False, with SDL's error (which may
// be empty), when the window's surface cannot be had. Presenting does the same again
// whenever the window's size has changed.
bool set_up_screen();
// Switches the window to desktop fullscreen, or back to the size it opened with.
void toggle_fullscreen();
// A pointer position read in the window, in the game's coordinates.
SDL_Point pointer_in_game(SDL_Point in_window);
// Closes the window and frees the game's own surface if there was one.
void close_window();

// Copies an image onto `screen` with its top-left corner at (x, y), blending by its alpha.
void draw_image(SDL_Surface* image, int x, int y);
// Copies a full-window background, prepared at start-up in `screen`'s own format, onto
// `screen`: a plain copy of its rows.
void draw_background(SDL_Surface* background);
// Shows everything drawn on `screen` in the window, all at once, scaled when the window has
// another size or format than the game's. Only the picture's rectangle is sent to the
// display, the black bars beside it once after each change of the window's size. The first frame
// presented shows the window, which start-up leaves hidden, so that it never appears empty.
void present_frame();
// Fills the triangle with the given corners on `screen`, in one opaque colour.
void fill_triangle(SDL_Point a, SDL_Point b, SDL_Point c, SDL_Color color);
