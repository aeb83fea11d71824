/*
 * Keeps the loaded images and the soundtrack in globals that start null or empty, decodes image
 * files into surfaces, and frees everything at the end. The alpha and stretched loaders read the
 * pixel format of `screen`, so it must exist before they run. Each loader hands its surface to the
 * caller and frees the intermediate ones, on failure too.
 */
#include "shell/assets.h"

#include "platform/drawn_areas.h"
#include "platform/window.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "shell/sounds.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

SDL_Surface* icon = nullptr;
std::vector<SDL_Surface*> vexlo_sprites;
std::vector<SDL_Surface*> bird_sprites_right;
std::vector<SDL_Surface*> bird_sprites_left;
SDL_Surface* balloon_image = nullptr;
std::vector<SDL_Surface*> gas_sprites;
SDL_Surface* main_menu_image = nullptr;
SDL_Surface* lose_menu_image = nullptr;
SDL_Surface* next_round_image = nullptr;
SDL_Surface* sky_image = nullptr;
SDL_Surface* veil_image = nullptr;

Mix_Music* soundtrack = nullptr;

// `screen`'s format with an alpha channel in the bits it leaves unused.
static Uint32 alpha_format() {
    Uint32 format = screen->format->format;
    if (SDL_ISPIXELFORMAT_ALPHA(format)) {
        return format;
    }
    // An opaque format gains alpha without moving its colours: BGR888 becomes ABGR8888, and RGB888
    // becomes ARGB8888, which is also the fallback for the rest.
    return format == SDL_PIXELFORMAT_BGR888 ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

SDL_Surface* load_stored(const std::string& path) {
    return IMG_Load(path.c_str());
}

SDL_Surface* load_alpha(const std::string& path) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, alpha_format(), 0);
    SDL_FreeSurface(decoded);
    if (converted != nullptr) {
        // Set explicitly, so that blending does not depend on the mode the decoded surface had.
        SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_BLEND);
    }
    return converted;
}

// Bilinear resampling keeps stretched backgrounds smooth at any aspect ratio; an image that
// already has the window's size needs only its conversion.
SDL_Surface* load_stretched(const std::string& path) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        return nullptr;
    }
    Uint32 format = screen->format->format;
    if (decoded->w == WIDTH && decoded->h == HEIGHT) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, format, 0);
        SDL_FreeSurface(decoded);
        return converted;
    }
    // SDL_SoftStretchLinear needs two 32-bit surfaces of one format, so both sides are RGB888
    // here, whatever the file held.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(decoded);
    SDL_Surface* sized =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    // A failed conversion or allocation ends the chain before the stretch sees a null surface; the
    // frees below accept null.
    bool stretched = opaque != nullptr && sized != nullptr &&
                     SDL_SoftStretchLinear(opaque, nullptr, sized, nullptr) == 0;
    SDL_FreeSurface(opaque);
    if (!stretched) {
        SDL_FreeSurface(sized);
        return nullptr;
    }
    if (format == SDL_PIXELFORMAT_RGB888) {
        return sized;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(sized, format, 0);
    SDL_FreeSurface(sized);
    return converted;
}

static void free_images(std::vector<SDL_Surface*>& images) {
    for (SDL_Surface* image : images) {
        SDL_FreeSurface(image);
    }
    images.clear();
}

// Every pointer is reset and every list emptied, so a second call finds nothing left to free. It
// never reads `screen`, which the quit path has already given up with the window.
void release_assets() {
    // The record of the drawing knows a background, and the images that last, by their
    // address, which a new image may be given once this one is freed: it forgets them first.
    forget_lasting_images();
    for (SDL_Surface** image : {&icon, &balloon_image, &main_menu_image, &lose_menu_image,
                                &next_round_image, &sky_image, &veil_image}) {
        SDL_FreeSurface(*image);
        *image = nullptr;
    }
    free_images(vexlo_sprites);
    free_images(bird_sprites_right);
    free_images(bird_sprites_left);
    free_images(gas_sprites);
    for (Mix_Chunk** sound : {&menu_sound, &win_sound, &lose_sound}) {
        Mix_FreeChunk(*sound);
        *sound = nullptr;
    }
    Mix_FreeMusic(soundtrack);
    soundtrack = nullptr;
    for (TTF_Font** face : {&FONT, &SMALL_FONT}) {
        // A face that was never opened is skipped, so close_face is not asked to close null.
        if (*face != nullptr) {
            close_face(*face);
            *face = nullptr;
        }
    }
}
