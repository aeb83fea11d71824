// The window, its drawing surface `screen`, and presenting a frame.
//
// Every screen draws on `screen` in the game's own WIDTH x HEIGHT coordinates, always in one
// 32-bit format with 8 bits to a colour, and only through draw.h, which notes where a frame
// can differ from the one before (drawn_areas.h). When the window has that size and such a format,
// `screen` is the window's own surface. Otherwise (a display too small or large for the
// game, fullscreen, a window manager's resize, a 16-bit or 30-bit screen), `screen` is a
// surface of the game's own, and presenting scales and converts it into the largest 4:3
// rectangle that fits in the window, centred between black bars.
#pragma once

#include <SDL2/SDL.h>

extern SDL_Window* window;
extern SDL_Surface* screen;

// Sets `screen` for the open `window`: its own surface when it is WIDTH x HEIGHT, else one
// of the game's size that present_frame scales into it. False, with SDL's error (which may
// be empty), when the window's surface cannot be had. Presenting does the same again
// whenever the window's size has changed.
bool set_up_screen();
// Switches the window to desktop fullscreen, or back to the size it opened with; or asks the
// system to show the game fullscreen, where it does that itself (toggle_system_fullscreen).
void toggle_fullscreen();
// A pointer position read in the window, in the game's coordinates.
SDL_Point pointer_in_game(SDL_Point in_window);
// Closes the window and frees the game's own surface if there was one.
void close_window();

// Shows everything drawn on `screen` in the window, all at once, scaled when the window has
// another size or format than the game's. Only the areas of the picture that differ from the
// frame presented before are scaled and sent to the display; the whole window, black bars and
// all, after each change of the window's size, after it was uncovered, shown or restored, and
// with a new window surface. The first frame presented shows the window, which start-up
// leaves hidden, so that it never appears empty.
void present_frame();
// For the benchmarks' comparison only: when set, every background is copied whole and every
// frame scaled and sent whole, as before the drawing was recorded.
extern bool present_whole_frames;
