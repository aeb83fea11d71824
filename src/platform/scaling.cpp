// The game's picture scaled and converted into a rectangle of another surface: whole-pixel
// blocks where the scale allows, else pixman, with SDL's copy for formats pixman lacks.
#include "platform/scaling.h"

#include "platform/geometry.h"

#include <algorithm>
#include <cstring>
#include <pixman.h>

bool is_drawing_format(Uint32 format) {
    return format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888 ||
           format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// pixman's name for a format it reads and writes as SDL lays it out, or 0 for none. Windows
// on 16-bit screens have RGB565; 30-bit deep colour is ARGB2101010, or under SDL 3 a 2101010
// format of its own that SDL 2 has no name for, known here by its masks. Such a window is
// always written by pixman: SDL 3's own copy into a 10-bit format takes it for HDR and turns
// the game's white into a dim grey.
static pixman_format_code_t pixman_format(const SDL_PixelFormat* format) {
    switch (format->format) {
    case SDL_PIXELFORMAT_XRGB8888:
        return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_ARGB8888:
        return PIXMAN_a8r8g8b8;
    case SDL_PIXELFORMAT_XBGR8888:
        return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_ABGR8888:
        return PIXMAN_a8b8g8r8;
    case SDL_PIXELFORMAT_RGB565:
        return PIXMAN_r5g6b5;
    case SDL_PIXELFORMAT_BGR565:
        return PIXMAN_b5g6r5;
    case SDL_PIXELFORMAT_XRGB1555:
        return PIXMAN_x1r5g5b5;
    case SDL_PIXELFORMAT_ARGB2101010:
        return PIXMAN_a2r10g10b10;
    default:
        break;
    }
    if (format->BitsPerPixel != 32 || format->Gmask != 0x000FFC00) {
        return pixman_format_code_t(0);
    }
    if (format->Rmask == 0x3FF00000 && format->Bmask == 0x000003FF) {
        return format->Amask != 0 ? PIXMAN_a2r10g10b10 : PIXMAN_x2r10g10b10;
    }
    if (format->Rmask == 0x000003FF && format->Bmask == 0x3FF00000) {
        return format->Amask != 0 ? PIXMAN_a2b10g10r10 : PIXMAN_x2b10g10r10;
    }
    return pixman_format_code_t(0);
}

// Whether pixman reads and writes a surface's pixels: a format it knows, in rows that start
// on whole 32-bit words.
static bool pixman_takes(SDL_Surface* surface) {
    return pixman_format(surface->format) != 0 && surface->pitch % 4 == 0;
}

// pixman's view of a surface's pixels, or nullptr where pixman cannot take it.
static pixman_image_t* pixman_image_of(SDL_Surface* surface) {
    if (!pixman_takes(surface)) {
        return nullptr;
    }
    return pixman_image_create_bits(pixman_format(surface->format), surface->w, surface->h,
                                    static_cast<uint32_t*>(surface->pixels), surface->pitch);
}

// What pixman's image over a surface depends on: its pixels and how they are laid out.
struct PixelsSeen {
    void* pixels;
    Uint32 format;
    int w;
    int h;
    int pitch;
};

// The scaling pixman last set up: its images over the two surfaces, with the scale and the
// filter set. Every frame scales `screen` into the same place of the same window surface
// until that surface is taken anew, so the images are kept from frame to frame and made again
// only when anything they depend on changes; the filter follows from the sizes and the place.
struct PixmanScaling {
    PixelsSeen from;
    PixelsSeen into;
    SDL_Rect place;
    pixman_image_t* source;
    pixman_image_t* target;
};
static PixmanScaling scaling = {};

static PixelsSeen pixels_seen(SDL_Surface* surface) {
    return {surface->pixels, surface->format->format, surface->w, surface->h, surface->pitch};
}

static bool same_pixels(PixelsSeen a, PixelsSeen b) {
    return a.pixels == b.pixels && a.format == b.format && a.w == b.w && a.h == b.h &&
           a.pitch == b.pitch;
}

void forget_scaling() {
    for (pixman_image_t* image : {scaling.source, scaling.target}) {
        if (image != nullptr) {
            pixman_image_unref(image);
        }
    }
    scaling = {};
}

// Sets up pixman to scale and convert `from` whole into `place` of `into`: nearest pixel at a
// whole factor, where it gives each pixel a block of its own colour, else bilinear, as the
// backgrounds are stretched, so that text stays readable in a smaller window and smooth in a
// larger one.
static bool prepare_scaling(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    forget_scaling();
    scaling = {pixels_seen(from), pixels_seen(into), place, pixman_image_of(from),
               pixman_image_of(into)};
    bool made = scaling.source != nullptr && scaling.target != nullptr;
    if (made && (place.w != from->w || place.h != from->h)) {
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(from->w) / place.w),
                                    pixman_double_to_fixed(double(from->h) / place.h));
        bool whole = whole_factor(from, place) > 0;
        made = pixman_image_set_transform(scaling.source, &scale) != 0 &&
               pixman_image_set_filter(scaling.source,
                                       whole ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                                       nullptr, 0) != 0;
        pixman_image_set_repeat(scaling.source, PIXMAN_REPEAT_PAD);
    }
    if (!made) {
        forget_scaling();
        SDL_SetError("pixman cannot scale %s into %s", SDL_GetPixelFormatName(from->format->format),
                     SDL_GetPixelFormatName(into->format->format));
    }
    return made;
}

// Scales and converts `from` into `area` of `place` of `into` with pixman, `area` being in
// the place's own coordinates: the same transform as for the whole place, only clipped, so
// that every pixel drawn is the one a whole scaling draws. Set up anew only when the
// surfaces or the place differ from the frame before.
static bool pixman_scale(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect area) {
    bool same = scaling.source != nullptr && same_pixels(scaling.from, pixels_seen(from)) &&
                same_pixels(scaling.into, pixels_seen(into)) &&
                SDL_RectEquals(&scaling.place, &place);
    if (!same && !prepare_scaling(from, into, place)) {
        return false;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, scaling.source, nullptr, scaling.target, area.x, area.y,
                             0, 0, place.x + area.x, place.y + area.y, area.w, area.h);
    return true;
}

// Each pixel of `part` of `from` as a k x k block of `place` in `into`, both of one 32-bit
// format: each row is written expanded once, then copied k - 1 times below itself. The
// pixels are read and written as whole 32-bit words, so both surfaces' rows must start on
// whole words (pitches that are multiples of 4, see can_expand), and `place` must lie within
// `into` and `part` within `from`: nothing here clips.
static void expand_whole(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, int k,
                         SDL_Rect part) {
    size_t row_bytes = size_t(part.w) * size_t(k) * 4;
    for (int row = part.y; row < part.y + part.h; ++row) {
        const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                           row * from->pitch) +
                           part.x;
        Uint8* first = static_cast<Uint8*>(into->pixels) + (place.y + row * k) * into->pitch +
                       (place.x + part.x * k) * 4;
        Uint32* out = reinterpret_cast<Uint32*>(first);
        if (k == 1) {
            std::memcpy(out, in, row_bytes);
        } else if (k == 2) {
            for (int x = 0; x < part.w; ++x) {
                out[2 * x] = out[2 * x + 1] = in[x];
            }
        } else if (k == 3) {
            for (int x = 0; x < part.w; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            }
        } else {
            for (int x = 0; x < part.w; ++x) {
                std::fill_n(out + k * x, k, in[x]);
            }
        }
        for (int copy = 1; copy < k; ++copy) {
            std::memcpy(first + copy * into->pitch, first, row_bytes);
        }
    }
}

// The picture scaled in `from`'s format at the size of `place`, for a window whose format
// pixman does not write; kept from frame to frame, and made again when the size changes.
static SDL_Surface* scaled_apart = nullptr;

static void drop_scaled_apart() {
    SDL_FreeSurface(scaled_apart);
    scaled_apart = nullptr;
}

static SDL_Surface* scaled_apart_for(SDL_Surface* from, SDL_Rect place) {
    if (scaled_apart != nullptr && (scaled_apart->w != place.w || scaled_apart->h != place.h ||
                                    scaled_apart->format->format != from->format->format)) {
        drop_scaled_apart();
    }
    if (scaled_apart == nullptr) {
        scaled_apart =
            SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, from->format->format);
        if (scaled_apart != nullptr) {
            SDL_SetSurfaceBlendMode(scaled_apart, SDL_BLENDMODE_NONE);
        }
    }
    return scaled_apart;
}

void release_scaling() {
    forget_scaling();
    drop_scaled_apart();
}

int whole_factor(SDL_Surface* from, SDL_Rect place) {
    int k = place.w / from->w;
    return k >= 1 && place.w == k * from->w && place.h == k * from->h ? k : 0;
}

// Whether expand_whole may draw `from` into `into`: one 32-bit format, rows on whole words.
static bool can_expand(SDL_Surface* from, SDL_Surface* into) {
    return from->format->format == into->format->format && from->format->BytesPerPixel == 4 &&
           from->pitch % 4 == 0 && into->pitch % 4 == 0;
}

static bool lies_within(SDL_Rect place, SDL_Surface* surface) {
    return place.x >= 0 && place.y >= 0 && place.x + place.w <= surface->w &&
           place.y + place.h <= surface->h;
}

bool scale_picture(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    return scale_picture_part(from, into, place, {0, 0, from->w, from->h});
}

bool scale_picture_part(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect part) {
    if (place.w <= 0 || place.h <= 0) {
        return true;
    }
    if (!lies_within(place, into)) {
        return SDL_SetError("the picture's place %dx%d at %d,%d lies outside a %dx%d surface",
                            place.w, place.h, place.x, place.y, into->w, into->h) == 0;
    }
    SDL_Rect whole = {0, 0, from->w, from->h};
    if (!SDL_IntersectRect(&part, &whole, &part)) {
        return true;
    }
    int k = whole_factor(from, place);
    if (k > 0 && can_expand(from, into)) {
        expand_whole(from, into, place, k, part);
        return true;
    }
    SDL_Rect area = part_in_place(part, {from->w, from->h}, place);
    area.x -= place.x;
    area.y -= place.y;
    if (pixman_takes(into)) {
        return pixman_scale(from, into, place, area);
    }
    // A format pixman does not write, or rows that do not start on whole words: scaled in the
    // game's format first, then converted by SDL's copy.
    SDL_Surface* scaled = scaled_apart_for(from, place);
    SDL_Rect target = {place.x + area.x, place.y + area.y, area.w, area.h};
    return scaled != nullptr && pixman_scale(from, scaled, {0, 0, place.w, place.h}, area) &&
           SDL_BlitSurface(scaled, &area, into, &target) == 0;
}
