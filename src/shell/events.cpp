/*
 * Pumps SDL once, drains its queue into the caller's batch, then filters out key repeats.
 */
#include "shell/events.h"

#include <algorithm>

void take_events(std::vector<SDL_Event>& batch) {
    batch.clear();
    SDL_PumpEvents();
    SDL_Event chunk[64];
    int taken;
    // With 150 events pending, the rounds take 64, 64 and 22; zero or an error ends the loop.
    while ((taken = SDL_PeepEvents(chunk, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        batch.insert(batch.end(), chunk, chunk + taken);
    }
    std::erase_if(batch, [](const SDL_Event& event) {
        return event.type == SDL_KEYDOWN && event.key.repeat != 0;
    });
}
