/*
 * Checks what was drawn by comparing raw bytes of the window's surface with what should be there.
 * Text is rendered again over the same background on a scratch surface, and the HUD checks only
 * work out where their line belongs before handing over to that comparison. Everything reads
 * `screen` as it stands at the call, so the drawing under test must come first.
 */
#include "support/frames.h"

#include "platform/window.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"

#include <cstring>

SDL_Color pixel_at(SDL_Surface* surface, int x, int y) {
    Uint32 pixel = 0;
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    SDL_Color color;
    SDL_GetRGBA(pixel, surface->format, &color.r, &color.g, &color.b, &color.a);
    return color;
}

// Draws the background and the text on a scratch surface like the window, and compares
// the text's box row by row.
bool shows_text(TTF_Font* font, const std::string& text, SDL_Color color, int x, int y,
                SDL_Surface* background) {
    // Sharing the window's pixel format is what lets the rows be compared as bytes.
    SDL_Surface* expected =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, screen->format->format);
    SDL_BlitSurface(background, nullptr, expected, nullptr);
    SDL_Surface* line = render_text(font, text, color);
    SDL_Rect place = {x, y, 0, 0};
    SDL_BlitSurface(line, nullptr, expected, &place);
    // The size comes from the rendered line, because the blit overwrites `place` with the clipped
    // area.
    SDL_Rect box = {x, y, line->w, line->h};
    SDL_FreeSurface(line);
    bool same = true;
    // Rows are stepped by each surface's own pitch, which may include padding; a mismatch ends the
    // loop but still reaches the free below.
    for (int row = box.y; row < box.y + box.h && same; ++row) {
        const Uint8* a =
            static_cast<const Uint8*>(screen->pixels) + row * screen->pitch + box.x * 4;
        const Uint8* b =
            static_cast<const Uint8*>(expected->pixels) + row * expected->pitch + box.x * 4;
        same = std::memcmp(a, b, size_t(box.w) * 4) == 0;
    }
    SDL_FreeSurface(expected);
    return same;
}

bool shows_background(SDL_Rect box, SDL_Surface* background) {
    for (int row = box.y; row < box.y + box.h; ++row) {
        const Uint8* a =
            static_cast<const Uint8*>(screen->pixels) + row * screen->pitch + box.x * 4;
        const Uint8* b =
            static_cast<const Uint8*>(background->pixels) + row * background->pitch + box.x * 4;
        if (std::memcmp(a, b, size_t(box.w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

int text_width(TTF_Font* font, const std::string& text) {
    int width = 0;
    TTF_SizeUTF8(font, text.c_str(), &width, nullptr);
    return width;
}

int centred_x(TTF_Font* font, const std::string& text) {
    return WIDTH / 2 - text_width(font, text) / 2;
}

bool hud_shows_round(int round_number) {
    std::string text = "Round " + std::to_string(round_number);
    return shows_text(FONT, text, BLACK, WIDTH - text_width(FONT, text) - 10, 10, sky_image);
}

bool hud_shows_record(int record_number) {
    std::string text = "Record " + std::to_string(record_number);
    return shows_text(SMALL_FONT, text, BLACK, WIDTH - text_width(SMALL_FONT, text) - 12, 50,
                      sky_image);
}

bool hud_shows_no_record() {
    // The box ends at WIDTH - 12, the right edge of the record line, and starts at its top.
    return shows_background({WIDTH - 300, 50, 288, 30}, sky_image);
}
