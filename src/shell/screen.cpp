#include "shell/screen.h"

#include "shell/display.h"
#include "shell/settings.h"
#include "shell/x11_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pixman.h>

SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;

// The window's surface as last taken from SDL. When it is `screen`, the game draws straight
// into the window; otherwise presenting scales `screen` into `picture`, a rectangle of it.
static SDL_Surface* window_surface = nullptr;
static SDL_Rect picture = {0, 0, WIDTH, HEIGHT};
// When the picture is scaled, pixman's images over `screen` and over the window's surface,
// with the scale set; pixman draws the same pixels as SDL's linear stretch in 0.6 to 0.8 of
// its time (bench/README.md).
static pixman_image_t* scaled_from = nullptr;
static pixman_image_t* scaled_into = nullptr;
// The window stays hidden until its first frame is ready to be shown in it.
static bool window_shown = false;
// The size the window opened with, to which it comes back from fullscreen.
static int opened_width = 0;
static int opened_height = 0;

SDL_Rect window_place(SDL_Rect usable) {
    int room_below_title = usable.h - TITLE_BAR_ROOM;
    // A 4:3 size is 4k x 3k; the game's own is k = WIDTH / 4.
    int k = std::min({usable.w / 4, room_below_title / 3, WIDTH / 4});
    if (usable.w <= 0 || usable.h <= 0 || k == WIDTH / 4 || k < 1) {
        return {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT};
    }
    int w = 4 * k;
    int h = 3 * k;
    // Window managers put the frame's top-left corner where the window asks to be, so the
    // title bar and the window are centred as one block.
    return {usable.x + (usable.w - w) / 2, usable.y + (room_below_title - h) / 2, w, h};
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

// A surface of the game's size in the given format, copied plainly: no blending.
static SDL_Surface* game_sized_surface(Uint32 format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format);
    if (surface != nullptr) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    }
    return surface;
}

static pixman_format_code_t pixman_format(Uint32 format) {
    switch (format) {
    case SDL_PIXELFORMAT_XRGB8888:
        return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_ARGB8888:
        return PIXMAN_a8r8g8b8;
    case SDL_PIXELFORMAT_XBGR8888:
        return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_ABGR8888:
        return PIXMAN_a8b8g8r8;
    default:
        return pixman_format_code_t(0);
    }
}

static pixman_image_t* pixman_image_of(SDL_Surface* surface) {
    return pixman_image_create_bits(pixman_format(surface->format->format), surface->w, surface->h,
                                    static_cast<uint32_t*>(surface->pixels), surface->pitch);
}

static void drop_scaling() {
    for (pixman_image_t** image : {&scaled_from, &scaled_into}) {
        if (*image != nullptr) {
            pixman_image_unref(*image);
            *image = nullptr;
        }
    }
}

// Bilinear, as the backgrounds are stretched: text stays readable in a smaller window (three
// quarters of the game's size on a 768-row screen) and smooth in a larger one. Formats that
// pixman does not take here are left to SDL's linear stretch, which draws the same.
static void prepare_scaling() {
    if (pixman_format(screen->format->format) == 0 ||
        screen->format->format != window_surface->format->format) {
        return;
    }
    scaled_from = pixman_image_of(screen);
    scaled_into = pixman_image_of(window_surface);
    if (scaled_from == nullptr || scaled_into == nullptr) {
        drop_scaling();
        return;
    }
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(WIDTH) / picture.w),
                                pixman_double_to_fixed(double(HEIGHT) / picture.h));
    pixman_image_set_transform(scaled_from, &scale);
    pixman_image_set_filter(scaled_from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(scaled_from, PIXMAN_REPEAT_PAD);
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
        SDL_BlitSurface(screen, nullptr, own, nullptr);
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
    if (window_surface->w == WIDTH && window_surface->h == HEIGHT) {
        if (screen != nullptr && screen != window_surface) {
            SDL_BlitSurface(screen, nullptr, window_surface, nullptr);
            SDL_FreeSurface(screen);
        }
        screen = window_surface;
        picture = {0, 0, WIDTH, HEIGHT};
        return true;
    }
    if (screen == nullptr) {
        screen = game_sized_surface(window_surface->format->format);
        if (screen == nullptr) {
            return false;
        }
    }
    picture = picture_place(window_surface->w, window_surface->h);
    SDL_FillRect(window_surface, nullptr, SDL_MapRGB(window_surface->format, 0, 0, 0));
    prepare_scaling();
    return true;
}

bool set_up_screen() {
    SDL_GetWindowSize(window, &opened_width, &opened_height);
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
    if (screen != window_surface) {
        SDL_FreeSurface(screen);
    }
    screen = nullptr;
    window_surface = nullptr;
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

static bool show_on_window() {
    if (scaled_from != nullptr) {
        pixman_image_composite32(PIXMAN_OP_SRC, scaled_from, nullptr, scaled_into, 0, 0, 0, 0,
                                 picture.x, picture.y, picture.w, picture.h);
    } else if (screen != window_surface) {
        SDL_SoftStretchLinear(screen, nullptr, window_surface, &picture);
    }
    if (!window_shown) {
        window_shown = true;
        show_window_with_frame(window, window_surface);
        return true;
    }
    return update_window(window);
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
