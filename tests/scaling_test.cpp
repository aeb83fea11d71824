// Scaling the game's picture into surfaces laid out as windows may have them: pixels of any
// format, rows that do not start on whole words, places that do not fit, places with no room.
// Every target lies over a buffer of the test's own, with guard bytes before and after it,
// so that a write outside the surface's pixels shows.
#include "platform/geometry.h"
#include "platform/scaling.h"
#include "shell/settings.h"

#include <SDL2/SDL.h>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// What every byte of a target's buffer holds before the scaling: guards, padding at the
// ends of rows and the pixels alike.
constexpr Uint8 UNTOUCHED = 0xA5;

// A surface over a buffer of our own: `guard` bytes before its first row and after its last.
struct Guarded {
    std::vector<Uint8> bytes;
    size_t guard;
    SDL_Surface* surface;
};

// Guards of two rows each side: a place one row off its surface writes into them, not past
// the buffer.
Guarded guarded_surface(int w, int h, Uint32 format, int pitch) {
    Guarded g;
    g.guard = size_t(2 * pitch) + 64;
    g.bytes.assign(2 * g.guard + size_t(pitch) * h, UNTOUCHED);
    g.surface = SDL_CreateRGBSurfaceWithFormatFrom(g.bytes.data() + g.guard, w, h,
                                                   SDL_BITSPERPIXEL(format), pitch, format);
    return g;
}

void free_guarded(Guarded& g) {
    // The scaling may keep a view of the pixels; it must let go before they do.
    forget_scaling();
    SDL_FreeSurface(g.surface);
    g.surface = nullptr;
}

// The rows' length SDL would give a surface of this width: whole 32-bit words.
int natural_pitch(int w, Uint32 format) {
    return (w * int(SDL_BYTESPERPIXEL(format)) + 3) / 4 * 4;
}

// SDL 3's names for deep-colour formats that SDL 2 has none for; a window on a 30-bit
// screen under SDL 3 has one of them, known by its masks.
constexpr Uint32 SDL3_XRGB2101010 = SDL_DEFINE_PIXELFORMAT(
    SDL_PIXELTYPE_PACKED32, SDL_PACKEDORDER_XRGB, SDL_PACKEDLAYOUT_2101010, 32, 4);
constexpr Uint32 SDL3_XBGR2101010 = SDL_DEFINE_PIXELFORMAT(
    SDL_PIXELTYPE_PACKED32, SDL_PACKEDORDER_XBGR, SDL_PACKEDLAYOUT_2101010, 32, 4);

// Eight colours far apart in every format; neighbouring pixels of `stripes` never share one.
const SDL_Color palette[8] = {{250, 20, 10, 255},   {20, 230, 40, 255},  {30, 60, 240, 255},
                              {240, 220, 30, 255},  {10, 200, 210, 255}, {220, 40, 200, 255},
                              {255, 255, 255, 255}, {0, 0, 0, 255}};

SDL_Color stripe_colour(int x, int y) {
    return palette[(x + 3 * y) % 8];
}

// A picture in the game's drawing format in which every pixel differs from the four beside
// it: any blend of neighbours shows as a wrong colour.
SDL_Surface* stripes(int w, int h) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SDL_Rect pixel = {x, y, 1, 1};
            SDL_Color c = stripe_colour(x, y);
            SDL_FillRect(picture, &pixel, SDL_MapRGB(picture->format, c.r, c.g, c.b));
        }
    }
    return picture;
}

Uint32 raw_pixel(SDL_Surface* surface, int x, int y) {
    Uint32 raw = 0;
    int bytes = surface->format->BytesPerPixel;
    std::memcpy(&raw, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes,
                size_t(bytes));
    return raw;
}

// Whether one channel of a pixel holds the 8-bit value `wanted` as a channel of its width
// holds it: the top bits of a narrower channel, all 8 as the top of a wider one. SDL's own
// reading has no case for 10-bit channels, so this reads the masks itself.
bool channel_holds(Uint32 raw, Uint32 mask, Uint8 wanted) {
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    Uint32 value = (raw & mask) >> shift;
    return bits >= 8 ? value >> (bits - 8) == wanted : value == Uint32(wanted >> (8 - bits));
}

bool holds_colour(SDL_PixelFormat* format, Uint32 raw, SDL_Color c) {
    return channel_holds(raw, format->Rmask, c.r) && channel_holds(raw, format->Gmask, c.g) &&
           channel_holds(raw, format->Bmask, c.b);
}

// How many bytes of the buffer outside the pixels of `place` are no longer as they were:
// guards, the padding at the ends of rows, and the surface around the place.
int bytes_touched_outside(const Guarded& g, SDL_Rect place) {
    int pitch = g.surface->pitch;
    int bytes = g.surface->format->BytesPerPixel;
    int touched = 0;
    for (size_t i = 0; i < g.bytes.size(); ++i) {
        bool in_place = false;
        if (i >= g.guard && i < g.guard + size_t(pitch) * g.surface->h) {
            int row = int(i - g.guard) / pitch;
            int column = int(i - g.guard) % pitch;
            in_place = row >= place.y && row < place.y + place.h && column >= place.x * bytes &&
                       column < (place.x + place.w) * bytes;
        }
        touched += !in_place && g.bytes[i] != UNTOUCHED;
    }
    return touched;
}

// A window's surface may have any format SDL has, and rows padded to any length: at twice
// and three times the game's size each game pixel must still become a block of exactly its
// own colour, as the format holds it, and nothing around the picture's place may change.
// Formats pixman writes are drawn by it, with the nearest pixel; the game's own 32-bit
// format by copying pixels; others, and rows that do not start on whole words (a copy by
// whole words there would read and write them misaligned), by pixman and SDL's copy.
TEST(ScalePicture, AWholeFactorGivesSharpBlocksOfTheTrueColourInEveryLayout) {
    struct Case {
        const char* what;
        Uint32 format;
        int padding;
    };
    const Case cases[] = {
        {"the game's own XRGB8888", SDL_PIXELFORMAT_XRGB8888, 0},
        {"XRGB8888 in rows two bytes off whole words", SDL_PIXELFORMAT_XRGB8888, 2},
        {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, 0},
        {"XBGR8888", SDL_PIXELFORMAT_XBGR8888, 0},
        {"a 16-bit screen's RGB565", SDL_PIXELFORMAT_RGB565, 0},
        {"RGB565 in rows two bytes off whole words", SDL_PIXELFORMAT_RGB565, 2},
        {"BGR565", SDL_PIXELFORMAT_BGR565, 0},
        {"XRGB1555", SDL_PIXELFORMAT_XRGB1555, 0},
        // No 30-bit case in rows off whole words: a row of 32-bit pixels always starts on a
        // whole word in a window's surface, and the only way left for one that did not, SDL's
        // own copy, takes a 10-bit format for HDR under SDL 3 and dims it.
        {"a 30-bit screen's ARGB2101010", SDL_PIXELFORMAT_ARGB2101010, 0},
        {"SDL 3's XRGB2101010", SDL3_XRGB2101010, 0},
        {"SDL 3's XBGR2101010", SDL3_XBGR2101010, 0},
        {"RGB24, which pixman does not write", SDL_PIXELFORMAT_RGB24, 0},
    };
    const int w = 16;
    const int h = 12;
    SDL_Surface* from = stripes(w, h);
    ASSERT_NE(from, nullptr) << SDL_GetError();
    for (const Case& c : cases) {
        for (int k : {2, 3}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(k) + "x");
            // The place off the surface's corner, so that rows and columns around it show
            // any write outside it.
            SDL_Rect place = {3, 2, k * w, k * h};
            int target_w = place.w + 5;
            int target_h = place.h + 4;
            Guarded g = guarded_surface(target_w, target_h, c.format,
                                        natural_pitch(target_w, c.format) + c.padding);
            ASSERT_NE(g.surface, nullptr) << SDL_GetError();
            ASSERT_TRUE(scale_picture(from, g.surface, place)) << SDL_GetError();
            int wrong = 0;
            std::string first_wrong;
            for (int y = 0; y < place.h; ++y) {
                for (int x = 0; x < place.w; ++x) {
                    Uint32 raw = raw_pixel(g.surface, place.x + x, place.y + y);
                    Uint32 block = raw_pixel(g.surface, place.x + x / k * k, place.y + y / k * k);
                    SDL_Color wanted = stripe_colour(x / k, y / k);
                    if (raw != block || !holds_colour(g.surface->format, raw, wanted)) {
                        if (wrong++ == 0) {
                            first_wrong = std::to_string(x) + "," + std::to_string(y);
                        }
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels off their block's colour, the first at " << first_wrong;
            EXPECT_EQ(bytes_touched_outside(g, place), 0);
            free_guarded(g);
        }
    }
    SDL_FreeSurface(from);
}

// Places the picture cannot be drawn into, and places with no room for it: nothing of the
// surface nor of the bytes around it changes. A place partly outside the surface is refused
// with SDL's error, as the whole-pixel copy would write past the surface where the picture
// still had the place of a window twice its size. A window smaller than 4x3 has an empty
// place, where there is nothing to draw and nothing to scale by.
TEST(ScalePicture, APlaceOutsideTheSurfaceIsRefusedAndAnEmptyOneDrawsNothing) {
    struct Case {
        const char* what;
        Uint32 format;
        int width, height;
        SDL_Rect place;
        bool accepted;
    };
    const SDL_Rect tiny = picture_place(3, 2);
    const Case cases[] = {
        {"one column right of its own size",
         SDL_PIXELFORMAT_XRGB8888,
         WIDTH,
         HEIGHT,
         {1, 0, WIDTH, HEIGHT},
         false},
        {"one column left", SDL_PIXELFORMAT_XRGB8888, WIDTH, HEIGHT, {-1, 0, WIDTH, HEIGHT}, false},
        {"one row down", SDL_PIXELFORMAT_XRGB8888, WIDTH, HEIGHT, {0, 1, WIDTH, HEIGHT}, false},
        {"one row up", SDL_PIXELFORMAT_XRGB8888, WIDTH, HEIGHT, {0, -1, WIDTH, HEIGHT}, false},
        {"a smaller picture past the right edge",
         SDL_PIXELFORMAT_XRGB8888,
         WIDTH,
         HEIGHT,
         {400, 0, 968, 726},
         false},
        {"twice the picture in a 16-bit surface of its size",
         SDL_PIXELFORMAT_RGB565,
         WIDTH,
         HEIGHT,
         {0, 0, 2 * WIDTH, 2 * HEIGHT},
         false},
        {"twice the picture in a surface of its size",
         SDL_PIXELFORMAT_XRGB8888,
         WIDTH,
         HEIGHT,
         {0, 0, 2 * WIDTH, 2 * HEIGHT},
         false},
        {"a 3x2 window's place", SDL_PIXELFORMAT_XRGB8888, 3, 2, tiny, true},
        {"a 3x2 16-bit window's place", SDL_PIXELFORMAT_RGB565, 3, 2, tiny, true},
        {"a 3x2 RGB24 window's place", SDL_PIXELFORMAT_RGB24, 3, 2, tiny, true},
    };
    ASSERT_TRUE(tiny.w == 0 && tiny.h == 0);
    SDL_Surface* from = stripes(WIDTH, HEIGHT);
    ASSERT_NE(from, nullptr) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guarded g = guarded_surface(c.width, c.height, c.format, natural_pitch(c.width, c.format));
        ASSERT_NE(g.surface, nullptr) << SDL_GetError();
        SDL_ClearError();
        EXPECT_EQ(scale_picture(from, g.surface, c.place), c.accepted);
        if (!c.accepted) {
            EXPECT_STRNE(SDL_GetError(), "") << "refused without a reason";
        }
        EXPECT_EQ(bytes_touched_outside(g, {0, 0, 0, 0}), 0);
        free_guarded(g);
    }
    SDL_FreeSurface(from);
}

// A picture of random pixels, alpha included, in one of the drawing formats.
SDL_Surface* noise(int w, int h, Uint32 format, unsigned seed) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (picture == nullptr) {
        return nullptr;
    }
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        Uint32* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w; ++x) {
            row[x] = Uint32(random());
        }
    }
    return picture;
}

// A surface of a drawing format with every byte at UNTOUCHED.
SDL_Surface* untouched_surface(int w, int h, Uint32 format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (surface != nullptr) {
        std::memset(surface->pixels, UNTOUCHED, size_t(surface->pitch) * surface->h);
    }
    return surface;
}

// The bits of a pixel that mean something in the target: its colours, and its alpha where it
// has one (an X format's fourth byte is anybody's).
Uint32 meant_bits(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->Rmask | f->Gmask | f->Bmask | f->Amask;
}

// How many pixels of `area` differ between two surfaces of one size and format, in the bits
// that mean something; `first` names the first.
int differing_pixels(SDL_Surface* a, SDL_Surface* b, SDL_Rect area, std::string& first) {
    Uint32 mask = meant_bits(a);
    int differing = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            Uint32 pa = raw_pixel(a, x, y) & mask;
            Uint32 pb = raw_pixel(b, x, y) & mask;
            if (pa != pb && differing++ == 0) {
                char text[80];
                std::snprintf(text, sizeof text, "%d,%d: %08X against %08X", x, y, pa, pb);
                first = text;
            }
        }
    }
    return differing;
}

// The present scales only the areas that changed. Fullscreen on a 3840x2160 screen (9/4, the
// bilinear filter) a part scaled alone must draw exactly the pixels the whole scaling draws in
// its area and nothing outside it: at the picture's edges and corners (where the edge pixels
// repeat), for parts at odd offsets, and for a tile at every tile's position.
TEST(ScalePicture, APartAtNineQuartersDrawsWhatTheWholeDrawsThere) {
    struct Case {
        const char* what;
        SDL_Rect part;
    };
    const Case cases[] = {
        {"the top left tile", {0, 0, 32, 16}},
        {"the top right tile", {WIDTH - 32, 0, 32, 16}},
        {"the bottom left tile", {0, HEIGHT - 16, 32, 16}},
        {"the bottom right tile", {WIDTH - 32, HEIGHT - 16, 32, 16}},
        {"a tile in the middle", {640, 480, 32, 16}},
        {"one pixel at an odd place", {33, 17, 1, 1}},
        {"one pixel in the corner", {WIDTH - 1, HEIGHT - 1, 1, 1}},
        {"an odd rectangle", {5, 3, 7, 9}},
        {"the left column", {0, 0, 1, HEIGHT}},
        {"the right columns", {WIDTH - 3, 100, 3, 501}},
        {"the bottom row", {0, HEIGHT - 1, WIDTH, 1}},
        {"a wide band of tiles", {96, 320, 1024, 48}},
        {"the whole picture", {0, 0, WIDTH, HEIGHT}},
    };
    const SDL_Point window = {3840, 2160};
    const SDL_Rect place = picture_place(window.x, window.y);
    for (Uint32 into_format :
         {Uint32(SDL_PIXELFORMAT_XRGB8888), Uint32(SDL_PIXELFORMAT_ABGR8888)}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(into_format));
        SDL_Surface* from = noise(WIDTH, HEIGHT, SDL_PIXELFORMAT_XRGB8888, 11);
        SDL_Surface* whole = untouched_surface(window.x, window.y, into_format);
        SDL_Surface* parts = untouched_surface(window.x, window.y, into_format);
        ASSERT_TRUE(from != nullptr && whole != nullptr && parts != nullptr) << SDL_GetError();
        ASSERT_TRUE(scale_picture(from, whole, place)) << SDL_GetError();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::memset(parts->pixels, UNTOUCHED, size_t(parts->pitch) * parts->h);
            ASSERT_TRUE(scale_picture_part(from, parts, place, c.part)) << SDL_GetError();
            SDL_Rect area = part_in_place(c.part, {WIDTH, HEIGHT}, place);
            std::string first;
            EXPECT_EQ(differing_pixels(parts, whole, area, first), 0) << "the first at " << first;
            // Outside the area nothing changed: every byte there is still UNTOUCHED.
            int outside = 0;
            for (int y = 0; y < parts->h; ++y) {
                for (int x = 0; x < parts->w; ++x) {
                    SDL_Point p = {x, y};
                    outside += !SDL_PointInRect(&p, &area) && raw_pixel(parts, x, y) != 0xA5A5A5A5;
                }
            }
            EXPECT_EQ(outside, 0) << "pixels written outside the part's area";
        }
        // Every tile position on its own, each compared as it is drawn.
        std::memset(parts->pixels, UNTOUCHED, size_t(parts->pitch) * parts->h);
        int wrong_tiles = 0;
        std::string first_tile;
        for (int y = 0; y < HEIGHT; y += 16) {
            for (int x = 0; x < WIDTH; x += 32) {
                SDL_Rect tile = {x, y, 32, 16};
                ASSERT_TRUE(scale_picture_part(from, parts, place, tile)) << SDL_GetError();
                std::string first;
                if (differing_pixels(parts, whole, part_in_place(tile, {WIDTH, HEIGHT}, place),
                                     first) != 0 &&
                    wrong_tiles++ == 0) {
                    first_tile = std::to_string(x) + "," + std::to_string(y) + ", " + first;
                }
            }
        }
        EXPECT_EQ(wrong_tiles, 0) << "the first tile at " << first_tile;
        forget_scaling();
        SDL_FreeSurface(from);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(parts);
    }
}

} // namespace
