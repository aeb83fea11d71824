// The catalogue of loaded pictures and the soundtrack, and the ways an image is loaded.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <string>
#include <vector>

// How many frames each sprite list holds.
inline constexpr int VEXLO_FRAMES = 2;
inline constexpr int BIRD_FRAMES = 5;
inline constexpr int GAS_FRAMES = 4;

extern SDL_Surface* icon;
extern std::vector<SDL_Surface*> vexlo_sprites;
extern std::vector<SDL_Surface*> bird_sprites_right;
extern std::vector<SDL_Surface*> bird_sprites_left;
extern SDL_Surface* balloon_image;
extern std::vector<SDL_Surface*> gas_sprites;
extern SDL_Surface* main_menu_image;
extern SDL_Surface* lose_menu_image;
extern SDL_Surface* next_round_image;
extern SDL_Surface* sky_image;
// The pause veil: white over the whole window, blended at alpha 128.
extern SDL_Surface* veil_image;
// The soundtrack is read from its file while it plays, so its stream stays open.
extern Mix_Music* soundtrack;

// The three ways an image is loaded. Each returns nullptr and leaves SDL's error on failure.
// stored: decoded as the file gives it; an alpha channel still blends when drawn.
SDL_Surface* load_stored(const std::string& path);
// alpha: converted to `screen`'s pixel format with per-pixel alpha (needs the window).
SDL_Surface* load_alpha(const std::string& path);
// stretched: resized to exactly WIDTH x HEIGHT in `screen`'s own opaque format, so that
// drawing it is a plain copy onto it.
SDL_Surface* load_stretched(const std::string& path);

// Frees every image, sound and face that start-up loaded; part of the quit path.
void release_assets();
