// The devices' state and the blocking waits. The game links input.cpp; a test build may link
// a scripted version of these functions instead.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

// Which of the two arrow keys are held right now.
struct HeldKeys {
    bool left;
    bool right;
};

HeldKeys read_held_keys();
// The pointer's position in the game's coordinates, also when the window is scaled.
SDL_Point read_pointer();
// Sleeps until at least one event is pending, then takes all pending events like
// take_events. The batch may still come out empty when it held only key repeats.
void wait_events(std::vector<SDL_Event>& batch);
// Sleeps until at least one event is pending and leaves it in the queue, for the next
// take_events. A screen that found nothing new calls it instead of drawing the same frame
// again at once.
void wait_for_event();
