// The window and its surface through changes of size and fullscreen, and presenting a frame.
#include "platform/window.h"

#include "platform/changes.h"
#include "platform/display.h"
#include "platform/drawn_areas.h"
#include "platform/geometry.h"
#include "platform/scaling.h"
#include "platform/system.h"
#include "platform/window_state.h"
#include "shell/settings.h"

SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;
bool present_whole_frames = false;

// The window's surface as last taken from SDL. When it is `screen`, the game draws straight
// into the window; otherwise presenting scales `screen` into `picture`, a rectangle of it,
// converting its pixels where the window has another format.
static SDL_Surface* window_surface = nullptr;
static SDL_Rect picture = {0, 0, WIDTH, HEIGHT};
// The format `screen` has for the whole run, chosen when the window's surface is first taken:
// the window's own where it is one the game draws in, else XRGB8888. The images loaded for
// drawing are converted to it at start-up.
static Uint32 drawing_format = SDL_PIXELFORMAT_UNKNOWN;
// The window stays hidden until its first frame is ready to be shown in it.
static bool window_shown = false;
// Whether the window shows the frame last presented, all of it, so that the next frame
// need send only what it changes; a new window surface or a failed present breaks that.
static bool shown_trusted = false;
// The size the window opened with, to which it comes back from fullscreen.
static int opened_width = 0;
static int opened_height = 0;

// A surface of the game's size in the given format, copied plainly: no blending.
static SDL_Surface* game_sized_surface(Uint32 format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format);
    if (surface != nullptr) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    }
    return surface;
}

// Moves the picture off the window's surface, which SDL frees as it hands out a new one and
// as it switches the window to fullscreen or back: when `screen` is that surface, it is
// copied to a surface of the game's own. The window's surface is then taken anew when the
// next frame is shown.
static bool keep_picture_apart() {
    forget_scaling();
    shown_trusted = false;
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
    // The place follows the surface at once: a present after a failure below must never
    // scale into the place of a surface of another size.
    picture = picture_place(window_surface->w, window_surface->h);
    Uint32 format = window_surface->format->format;
    if (drawing_format == SDL_PIXELFORMAT_UNKNOWN) {
        drawing_format = is_drawing_format(format) ? format : Uint32(SDL_PIXELFORMAT_XRGB8888);
    }
    want_whole_window(true);
    if (window_surface->w == WIDTH && window_surface->h == HEIGHT && format == drawing_format) {
        if (screen != nullptr && screen != window_surface) {
            if (SDL_BlitSurface(screen, nullptr, window_surface, nullptr) != 0) {
                return false;
            }
            SDL_FreeSurface(screen);
        }
        screen = window_surface;
        return true;
    }
    if (screen == nullptr) {
        screen = game_sized_surface(drawing_format);
        forget_drawn_areas();
        if (screen == nullptr) {
            return false;
        }
    }
    return SDL_FillRect(window_surface, nullptr, SDL_MapRGB(window_surface->format, 0, 0, 0)) == 0;
}

bool set_up_screen() {
    SDL_GetWindowSize(window, &opened_width, &opened_height);
    watch_window_state();
    return fit_screen();
}

// Desktop fullscreen keeps the display's mode and gives the window the whole of it, so the
// switch is quick and the desktop stays as it was. Where the system shows the game
// fullscreen itself (a browser), the window is left as it is.
void toggle_fullscreen() {
    if (toggle_system_fullscreen()) {
        return;
    }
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
    release_scaling();
    stop_watching_window_state();
    if (screen != window_surface) {
        SDL_FreeSurface(screen);
    }
    screen = nullptr;
    window_surface = nullptr;
    forget_drawn_areas();
    shown_trusted = false;
    drawing_format = SDL_PIXELFORMAT_UNKNOWN;
    window_shown = false;
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

static PixelRows rows_of(SDL_Surface* surface) {
    return {static_cast<Uint8*>(surface->pixels), surface->pitch};
}

// Scales the whole picture and sends it: the whole window, black bars and all, with the first
// frame after the window's surface was taken and after the window was uncovered or given
// another size, else the picture's rectangle.
static bool show_whole_picture() {
    if (screen != window_surface && !scale_picture(screen, window_surface, picture)) {
        return false;
    }
    if (!window_shown) {
        window_shown = true;
        want_whole_window(false);
        show_first_frame(window, window_surface);
        shown_trusted = true;
        return true;
    }
    bool whole = whole_window_wanted();
    want_whole_window(false);
    shown_trusted = whole ? update_window(window) : update_window_parts(window, &picture, 1);
    return shown_trusted;
}

// Scales and sends only the areas in which the frame differs from the one shown: the sky
// that stays as it was is neither scaled nor sent again.
static bool show_changes(const Changes& changes, bool window_news) {
    SDL_Rect sent[MOST_CHANGES];
    for (int i = 0; i < changes.count; ++i) {
        const SDL_Rect& part = changes.areas[i];
        if (screen != window_surface &&
            !scale_picture_part(screen, window_surface, picture, part)) {
            shown_trusted = false;
            return false;
        }
        sent[i] = part_in_place(part, {WIDTH, HEIGHT}, picture);
    }
    int count = changes.count;
    if (count == 0) {
        // Nothing changed: the display shows this frame already, and a paused round sends it
        // nothing. After an event of the window's it is still given a present, of one pixel:
        // a Wayland window shows the title bar it draws for itself, which a change of focus
        // or size redraws, only with its next present.
        if (!window_news) {
            return shown_trusted;
        }
        sent[0] = {picture.x, picture.y, 1, 1};
        count = 1;
    }
    shown_trusted = update_window_parts(window, sent, count);
    return shown_trusted;
}

// `changes` is what the frame changes since the one presented before, when that is known.
static bool show_on_window(const Changes* changes) {
    bool window_news = take_window_news();
    if (!window_shown || whole_window_wanted() || !shown_trusted || changes == nullptr) {
        return show_whole_picture();
    }
    return show_changes(*changes, window_news);
}

// The window's size may have changed since the last frame: the desktop made it fullscreen,
// tiled or resized it. Then the window's surface is taken anew before the frame is shown,
// and if SDL still finds it out of date, once more.
void present_frame() {
    Changes changes = {};
    // Comparing pays even where most of the picture was drawn over when it is scaled, since
    // scaling costs far more than comparing.
    bool known = take_drawn_changes(rows_of(screen), screen != window_surface, changes);
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (window_surface == nullptr || w != window_surface->w || h != window_surface->h) {
        if (!fit_screen()) {
            return;
        }
    }
    if (!show_on_window(known ? &changes : nullptr) && fit_screen()) {
        show_on_window(nullptr);
    }
}
