// Looking at what the game drew on the window's surface.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <string>

// The colour of one pixel of a surface, with its alpha.
SDL_Color pixel_at(SDL_Surface* surface, int x, int y);
// True when the window shows `text` in `font` and `color` with its top-left corner at
// (x, y), over `background` as it lies at (0, 0): the text's whole box matches exactly.
bool shows_text(TTF_Font* font, const std::string& text, SDL_Color color, int x, int y,
                SDL_Surface* background);
// True when the given box of the window shows `background` untouched.
bool shows_background(SDL_Rect box, SDL_Surface* background);
// The width of a line as rendered.
int text_width(TTF_Font* font, const std::string& text);
// The left edge of a line centred horizontally in the window.
int centred_x(TTF_Font* font, const std::string& text);
// The HUD's round line and record line, as the round loop places them.
bool hud_shows_round(int round_number);
bool hud_shows_record(int record_number);
bool hud_shows_no_record();
