// The devices' state and the blocking waits. The game links input.cpp; a test build may link
// a scripted version of these functions instead.
#pragma once

#include "platform/held_keys.h"

#include <SDL2/SDL.h>
#include <vector>

HeldKeys read_held_keys();
// The pointer's position in the game's coordinates, also when the window is scaled.
SDL_Point read_pointer();
// Sleeps until an event that a batch keeps is pending, then takes all pending events like
// take_events.
void wait_events(std::vector<SDL_Event>& batch);
// Sleeps until an event that a batch keeps is pending and leaves it for the next
// take_events (see gather_events): what take_events would drop wakes nothing. A screen that
// found nothing new calls it instead of drawing the same frame again at once.
void wait_for_event();
