// The drawing operations the screens use on `screen`: images, backgrounds, the triangle.
#include "platform/draw.h"

#include "platform/drawn_areas.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void draw_image(SDL_Surface* image, int x, int y) {
    // Drawn already where the frame shown is followed and drew the same here.
    if (note_image(image, x, y)) {
        return;
    }
    SDL_Rect place = {x, y, 0, 0};
    SDL_BlitSurface(image, nullptr, screen, &place);
    note_drawn(place);
}

// SDL's own copy of an opaque image writes past the cache, so the sprites and text blended
// over the background right after would read the window's pixels back from memory; copying
// row by row with ordinary stores leaves them in cache and makes the rest of the frame about
// twice as fast. Over a frame drawn on the same background, only the tiles that frame drew
// over are copied: everywhere else `screen` holds the background already.
void draw_background(SDL_Surface* background) {
    if (background->format->format != screen->format->format || background->w != screen->w ||
        background->h != screen->h) {
        draw_image(background, 0, 0);
        return;
    }
    PixelRows from = {static_cast<Uint8*>(background->pixels), background->pitch};
    PixelRows into = {static_cast<Uint8*>(screen->pixels), screen->pitch};
    // Whole frames need no record of what changes.
    const TileMarks* drawn_before = nullptr;
    if (present_whole_frames) {
        note_drawn({0, 0, background->w, background->h});
    } else {
        drawn_before = note_background(background, screen);
    }
    if (drawn_record.state == DrawnState::following) {
        // `screen` holds the frame shown, which this frame follows.
        return;
    }
    if (drawn_before != nullptr) {
        copy_marked_tiles(*drawn_before, DRAWN_BEFORE, from, into);
        return;
    }
    size_t row_bytes = size_t(background->w) * background->format->BytesPerPixel;
    for (int row = 0; row < background->h; ++row) {
        std::memcpy(into.pixels + row * into.pitch, from.pixels + row * from.pitch, row_bytes);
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
    note_unlogged_drawing();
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
        note_drawn(span);
    }
}
