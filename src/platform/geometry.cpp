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
