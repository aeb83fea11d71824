// The batch of events: taken from the queue, sorted, and the window's own chords acted on.
#include "platform/events.h"

#include "platform/pad.h"
#include "platform/window.h"

#include <algorithm>

static bool is_fullscreen_chord(const SDL_Event& event) {
    SDL_Keycode key = event.key.keysym.sym;
    return event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
           (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) &&
                                (event.key.keysym.mod & KMOD_ALT) != 0));
}

static bool is_window_command(const SDL_Event& event) {
    SDL_Keycode key = event.key.keysym.sym;
    return event.type == SDL_KEYDOWN &&
           (is_fullscreen_chord(event) || key == SDLK_LALT || key == SDLK_RALT);
}

// What a wait has taken already for the next batch, sorted, in order of arrival.
static std::vector<SDL_Event> gathered;
// The events taken from the queue in one go, before they are sorted.
static std::vector<SDL_Event> fresh;
// Every event passes here once, whether a screen takes it or a wait does: this is where a
// batch is told what it keeps.
bool gather_events() {
    fresh.clear();
    look_at_pads();
    SDL_PumpEvents();
    SDL_Event chunk[64];
    int taken;
    while ((taken = SDL_PeepEvents(chunk, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        fresh.insert(fresh.end(), chunk, chunk + taken);
    }
    for (const SDL_Event& event : fresh) {
        if (is_fullscreen_chord(event)) {
            toggle_fullscreen();
        }
    }
    std::erase_if(fresh, [](const SDL_Event& event) {
        return (event.type == SDL_KEYDOWN && event.key.repeat != 0) || is_window_command(event);
    });
    sort_pad_events(fresh);
    gathered.insert(gathered.end(), fresh.begin(), fresh.end());
    return !gathered.empty();
}

void take_events(std::vector<SDL_Event>& batch) {
    gather_events();
    batch.swap(gathered);
    gathered.clear();
}

bool close_request_follows(const std::vector<SDL_Event>& batch, const SDL_Event& event) {
    const SDL_Event* end = batch.data() + batch.size();
    return std::any_of(&event + 1, end,
                       [](const SDL_Event& later) { return is_close_request(later); });
}
