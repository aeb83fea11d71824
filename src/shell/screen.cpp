#include "shell/screen.h"

#include "shell/display.h"
#include "shell/events.h"
#include "shell/settings.h"
#include "shell/x11_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pixman.h>

SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;

// The window's surface as last taken from SDL. When it is `screen`, the game draws straight
// into the window; otherwise presenting scales `screen` into `picture`, a rectangle of it,
// converting its pixels where the window has another format.
static SDL_Surface* window_surface = nullptr;
static SDL_Rect picture = {0, 0, WIDTH, HEIGHT};
// The format `screen` has for the whole run, chosen when the window's surface is first taken:
// the window's own where it is one the game draws in, else XRGB8888. The images loaded for
// drawing are converted to it at start-up.
static Uint32 drawing_format = SDL_PIXELFORMAT_UNKNOWN;
// Whether the whole window, black bars and all, has been sent to the display since its
// surface was last taken; after that only the picture's rectangle is sent.
static bool whole_window_sent = false;
// The window stays hidden until its first frame is ready to be shown in it.
static bool window_shown = false;
// The size the window opened with, to which it comes back from fullscreen.
static int opened_width = 0;
static int opened_height = 0;

// A window of `factor` times the game's size, centred across the usable area and, with its
// title bar, down it. Window managers put the frame's top-left corner where the window asks
// to be, so the title bar and the window are centred as one block.
static SDL_Rect centred(SDL_Rect usable, int w, int h) {
    int room_below_title = usable.h - TITLE_BAR_ROOM;
    return {usable.x + (usable.w - w) / 2, usable.y + (room_below_title - h) / 2, w, h};
}

SDL_Rect window_place(SDL_Rect usable) {
    const SDL_Rect plain = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT};
    if (usable.w <= 0 || usable.h <= 0) {
        return plain;
    }
    int room_below_title = usable.h - TITLE_BAR_ROOM;
    for (int factor = LARGEST_WINDOW_FACTOR; factor >= 2; --factor) {
        if (usable.w >= factor * WIDTH && room_below_title >= factor * HEIGHT) {
            return centred(usable, factor * WIDTH, factor * HEIGHT);
        }
    }
    // A 4:3 size is 4k x 3k; the game's own is k = WIDTH / 4.
    int k = std::min({usable.w / 4, room_below_title / 3, WIDTH / 4});
    if (k == WIDTH / 4 || k < 1) {
        return plain;
    }
    return centred(usable, 4 * k, 3 * k);
}

SDL_Rect picture_place(int window_width, int window_height) {
    // A 4:3 size is 4k x 3k, as in window_place.
    int k = std::min(window_width / 4, window_height / 3);
    return {(window_width - 4 * k) / 2, (window_height - 3 * k) / 2, 4 * k, 3 * k};
}

SDL_Point game_point(SDL_Point in_window, int window_width, int window_height) {
    SDL_Rect place = picture_place(window_width, window_height);
    if (!SDL_PointInRect(&in_window, &place)) {
        return {-1, -1};
    }
    return {int(std::floor((in_window.x - place.x + 0.5) * WIDTH / place.w)),
            int(std::floor((in_window.y - place.y + 0.5) * HEIGHT / place.h))};
}

// The formats the game draws in and blends its images in: 32 bits a pixel, 8 to a colour.
static bool drawable(Uint32 format) {
    return format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888 ||
           format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// A surface of the game's size in the given format, copied plainly: no blending.
static SDL_Surface* game_sized_surface(Uint32 format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format);
    if (surface != nullptr) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    }
    return surface;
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

static void drop_scaling() {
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
    drop_scaling();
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
        drop_scaling();
        SDL_SetError("pixman cannot scale %s into %s", SDL_GetPixelFormatName(from->format->format),
                     SDL_GetPixelFormatName(into->format->format));
    }
    return made;
}

// Scales and converts `from` whole into `place` of `into` with pixman, set up anew only when
// the surfaces or the place differ from the frame before.
static bool pixman_scale(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    bool same = scaling.source != nullptr && same_pixels(scaling.from, pixels_seen(from)) &&
                same_pixels(scaling.into, pixels_seen(into)) &&
                SDL_RectEquals(&scaling.place, &place);
    if (!same && !prepare_scaling(from, into, place)) {
        return false;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, scaling.source, nullptr, scaling.target, 0, 0, 0, 0,
                             place.x, place.y, place.w, place.h);
    return true;
}

// Each pixel of `from` as a k x k block of `place` in `into`, both of one 32-bit format: each
// row is written expanded once, then copied k - 1 times below itself.
static void expand_whole(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, int k) {
    size_t row_bytes = size_t(place.w) * 4;
    for (int row = 0; row < from->h; ++row) {
        const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                           row * from->pitch);
        Uint8* first =
            static_cast<Uint8*>(into->pixels) + (place.y + row * k) * into->pitch + place.x * 4;
        Uint32* out = reinterpret_cast<Uint32*>(first);
        if (k == 1) {
            std::memcpy(out, in, row_bytes);
        } else if (k == 2) {
            for (int x = 0; x < from->w; ++x) {
                out[2 * x] = out[2 * x + 1] = in[x];
            }
        } else if (k == 3) {
            for (int x = 0; x < from->w; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            }
        } else {
            for (int x = 0; x < from->w; ++x) {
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

int whole_factor(SDL_Surface* from, SDL_Rect place) {
    int k = place.w / from->w;
    return k >= 1 && place.w == k * from->w && place.h == k * from->h ? k : 0;
}

bool scale_picture(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    int k = whole_factor(from, place);
    if (k > 0 && from->format->format == into->format->format && from->format->BytesPerPixel == 4) {
        expand_whole(from, into, place, k);
        return true;
    }
    if (pixman_takes(into)) {
        return pixman_scale(from, into, place);
    }
    // A format pixman does not write: scaled in the game's format first, then converted by
    // SDL's copy.
    SDL_Surface* scaled = scaled_apart_for(from, place);
    SDL_Rect target = place;
    return scaled != nullptr && pixman_scale(from, scaled, {0, 0, place.w, place.h}) &&
           SDL_BlitSurface(scaled, nullptr, into, &target) == 0;
}

// Moves the picture off the window's surface, which SDL frees as it hands out a new one and
// as it switches the window to fullscreen or back: when `screen` is that surface, it is
// copied to a surface of the game's own. The window's surface is then taken anew when the
// next frame is shown.
static bool keep_picture_apart() {
    drop_scaling();
    if (screen != nullptr && screen == window_surface) {
        SDL_Surface* own = game_sized_surface(screen->format->format);
        if (own == nullptr) {
            return false;
        }
        if (SDL_BlitSurface(screen, nullptr, own, nullptr) != 0) {
            SDL_FreeSurface(own);
            return false;
        }
        screen = own;
    }
    window_surface = nullptr;
    return true;
}

// Takes the window's surface anew, as SDL wants after every change of the window's size,
// and puts `screen` where frames are drawn for that size. The picture on `screen` is kept,
// so that a screen which is waiting can show it again: a change of size only marks the old
// surface out of date, so its pixels are still there to be moved off it.
static bool fit_screen() {
    if (!keep_picture_apart()) {
        return false;
    }
    window_surface = SDL_GetWindowSurface(window);
    if (window_surface == nullptr) {
        return false;
    }
    Uint32 format = window_surface->format->format;
    if (drawing_format == SDL_PIXELFORMAT_UNKNOWN) {
        drawing_format = drawable(format) ? format : Uint32(SDL_PIXELFORMAT_XRGB8888);
    }
    whole_window_sent = false;
    if (window_surface->w == WIDTH && window_surface->h == HEIGHT && format == drawing_format) {
        if (screen != nullptr && screen != window_surface) {
            if (SDL_BlitSurface(screen, nullptr, window_surface, nullptr) != 0) {
                return false;
            }
            SDL_FreeSurface(screen);
        }
        screen = window_surface;
        picture = {0, 0, WIDTH, HEIGHT};
        return true;
    }
    if (screen == nullptr) {
        screen = game_sized_surface(drawing_format);
        if (screen == nullptr) {
            return false;
        }
    }
    picture = picture_place(window_surface->w, window_surface->h);
    return SDL_FillRect(window_surface, nullptr, SDL_MapRGB(window_surface->format, 0, 0, 0)) == 0;
}

// Uncovered, shown again or given another size, the window may have lost on the display
// what it showed beside the picture, the black bars: the next frame sends the whole window.
// A watch sees the event as it is queued, whichever screen later takes it.
static int watch_window(void*, SDL_Event* event) {
    if (is_window_change(*event)) {
        whole_window_sent = false;
    }
    return 0;
}

bool set_up_screen() {
    SDL_GetWindowSize(window, &opened_width, &opened_height);
    SDL_DelEventWatch(watch_window, nullptr);
    SDL_AddEventWatch(watch_window, nullptr);
    return fit_screen();
}

// Desktop fullscreen keeps the display's mode and gives the window the whole of it, so the
// switch is quick and the desktop stays as it was.
void toggle_fullscreen() {
    if (!keep_picture_apart()) {
        return;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, opened_width, opened_height);
    } else {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

SDL_Point pointer_in_game(SDL_Point in_window) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return game_point(in_window, w, h);
}

void close_window() {
    drop_scaling();
    drop_scaled_apart();
    SDL_DelEventWatch(watch_window, nullptr);
    if (screen != window_surface) {
        SDL_FreeSurface(screen);
    }
    screen = nullptr;
    window_surface = nullptr;
    drawing_format = SDL_PIXELFORMAT_UNKNOWN;
    window_shown = false;
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

void draw_image(SDL_Surface* image, int x, int y) {
    SDL_Rect place = {x, y, 0, 0};
    SDL_BlitSurface(image, nullptr, screen, &place);
}

// SDL's own copy of an opaque image writes past the cache, so the sprites and text blended
// over the background right after would read the window's pixels back from memory; copying
// row by row with ordinary stores leaves them in cache and makes the rest of the frame about
// twice as fast.
void draw_background(SDL_Surface* background) {
    if (background->format->format != screen->format->format || background->w != screen->w ||
        background->h != screen->h) {
        draw_image(background, 0, 0);
        return;
    }
    size_t row_bytes = size_t(background->w) * background->format->BytesPerPixel;
    for (int row = 0; row < background->h; ++row) {
        std::memcpy(static_cast<Uint8*>(screen->pixels) + row * screen->pitch,
                    static_cast<const Uint8*>(background->pixels) + row * background->pitch,
                    row_bytes);
    }
}

// The first frame after the window's surface was taken sends the whole of it, black bars
// and all; the frames after it only the picture, the rest being unchanged.
static bool show_on_window() {
    if (screen != window_surface && !scale_picture(screen, window_surface, picture)) {
        return false;
    }
    if (!window_shown) {
        window_shown = true;
        whole_window_sent = true;
        show_window_with_frame(window, window_surface);
        return true;
    }
    if (!whole_window_sent) {
        whole_window_sent = true;
        return update_window(window);
    }
    return update_window_part(window, picture);
}

// The window's size may have changed since the last frame: the desktop made it fullscreen,
// tiled or resized it. Then the window's surface is taken anew before the frame is shown,
// and if SDL still finds it out of date, once more.
void present_frame() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (window_surface == nullptr || w != window_surface->w || h != window_surface->h) {
        if (!fit_screen()) {
            return;
        }
    }
    if (!show_on_window() && fit_screen()) {
        show_on_window();
    }
}

// Where the edge from p to q crosses the row centre y + 0.5, or nothing if it does not.
static bool edge_crossing(SDL_Point p, SDL_Point q, double y, double* x) {
    if ((p.y <= y) == (q.y <= y)) {
        return false;
    }
    *x = p.x + (y - p.y) * (q.x - p.x) / double(q.y - p.y);
    return true;
}

// Scanline fill: each row whose middle line crosses the triangle is painted across every
// column that the stretch of that line inside the triangle passes through. So the menu's
// triangle, with its point at x = 540 and its upright edge at x = 555, comes out 15 columns
// wide, 540 to 554, and 20 rows high, from its top corner's row to the row above its bottom
// corner.
void fill_triangle(SDL_Point a, SDL_Point b, SDL_Point c, SDL_Color color) {
    Uint32 pixel = SDL_MapRGB(screen->format, color.r, color.g, color.b);
    int top = std::min({a.y, b.y, c.y});
    int bottom = std::max({a.y, b.y, c.y});
    const SDL_Point corners[3] = {a, b, c};
    for (int row = top; row <= bottom; ++row) {
        double centre = row + 0.5;
        double xs[3];
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            double x;
            if (edge_crossing(corners[i], corners[(i + 1) % 3], centre, &x)) {
                xs[found++] = x;
            }
        }
        if (found < 2) {
            continue;
        }
        double left = std::min(xs[0], xs[1]);
        double right = std::max(xs[0], xs[1]);
        if (right <= left) {
            continue;
        }
        int first = int(std::floor(left));
        int last = int(std::ceil(right)) - 1;
        SDL_Rect span = {first, row, last - first + 1, 1};
        SDL_FillRect(screen, &span, pixel);
    }
}
