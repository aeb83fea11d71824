// The window's state as its events tell it, from one watch.
#include "platform/window_state.h"

#include "platform/window_events.h"

#include <SDL2/SDL.h>

static bool minimized = false;
static bool whole_wanted = true;
static bool news = true;

// Uncovered, shown again or given another size, the window may have lost on the display what
// it showed beside the picture, the black bars: the next frame sends the whole window.
// Any event of the window's is news the display may want a present for.
static int watch(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT) {
        news = true;
    }
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_MINIMIZED) {
        minimized = true;
    } else if (is_window_change(*event)) {
        minimized = false;
        whole_wanted = true;
    }
    return 0;
}

void watch_window_state() {
    SDL_DelEventWatch(watch, nullptr);
    SDL_AddEventWatch(watch, nullptr);
}

void stop_watching_window_state() {
    SDL_DelEventWatch(watch, nullptr);
    minimized = false;
    whole_wanted = true;
    news = true;
}

bool window_minimized() {
    return minimized;
}

bool whole_window_wanted() {
    return whole_wanted;
}

void want_whole_window(bool wanted) {
    whole_wanted = wanted;
}

bool take_window_news() {
    bool taken = news;
    news = false;
    return taken;
}
