// The two text faces and the drawing of one line of text.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <string>

extern TTF_Font* FONT;
extern TTF_Font* SMALL_FONT;

// The face file lies beside the executable, wherever the game is installed.
std::string face_file_path();
// Opens a face at one of the game's size values (50 for FONT, 30 for SMALL_FONT).
TTF_Font* open_face(const std::string& path, int size);

// Closes a face, forgetting the lines kept from it first: a face opened later may be given
// its address.
void close_face(TTF_Font* face);

// One line antialiased in one colour on a transparent background, as the faces keep it: the
// lines rendered lately are kept, and a line asked for again is the kept one. The caller
// draws it at once and never frees it: it lasts until its face is closed or a dozen other
// lines are rendered after it.
SDL_Surface* kept_line(TTF_Font* font, const std::string& text, SDL_Color color);
// The same line as an image of the caller's own, which it frees with SDL_FreeSurface.
SDL_Surface* render_text(TTF_Font* font, const std::string& text, SDL_Color color);
// Whether a rendered line has at least one pixel that is not fully transparent.
bool has_ink(SDL_Surface* line);
// Renders a line and draws it centred horizontally in the window with its top at y.
void draw_text_centred(TTF_Font* font, const std::string& text, SDL_Color color, int y);
// Draws a screen's title in FONT and BLACK, centred, ending where the window's middle row
// begins; returns its top, from which the screen's other lines are placed.
int draw_title(const std::string& text);
