// Where the window opens, where the picture sits in it and where a pointer lands.
#include "platform/geometry.h"

#include "shell/settings.h"

#include <algorithm>
#include <cmath>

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

// The window columns (or rows) of a place `to` long that a span of a picture `from` long
// colours at a scale that is not whole: the span grown by two pixels, then widened out to
// whole window pixels. Returns the span's start and writes its length.
static int scaled_span(int start, int length, int from, int to, int* scaled_length) {
    long first = std::max(0, start - 2);
    long end = std::min(from, start + length + 2);
    long scaled_first = first * to / from;
    long scaled_end = std::min(long(to), (end * to + from - 1) / from);
    *scaled_length = int(scaled_end - scaled_first);
    return int(scaled_first);
}

SDL_Rect part_in_place(SDL_Rect part, SDL_Point from_size, SDL_Rect place) {
    int k = from_size.x > 0 ? place.w / from_size.x : 0;
    if (k >= 1 && place.w == k * from_size.x && place.h == k * from_size.y) {
        return {place.x + part.x * k, place.y + part.y * k, part.w * k, part.h * k};
    }
    SDL_Rect area = {};
    area.x = place.x + scaled_span(part.x, part.w, from_size.x, place.w, &area.w);
    area.y = place.y + scaled_span(part.y, part.h, from_size.y, place.h, &area.h);
    return area;
}
