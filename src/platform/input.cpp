// The held keys, the pointer and the blocking waits of the real devices.
#include "platform/input.h"

#include "platform/events.h"
#include "platform/pad.h"
#include "platform/window.h"

HeldKeys read_held_keys() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return {keys[SDL_SCANCODE_LEFT] != 0, keys[SDL_SCANCODE_RIGHT] != 0};
}

SDL_Point read_pointer() {
    SDL_Point pointer;
    SDL_GetMouseState(&pointer.x, &pointer.y);
    return pointer_in_game(pointer);
}

// SDL's wait only looks at the queue and takes nothing; the queue is then taken and sorted
// as a batch would be, and the wait sleeps on unless the batch keeps something. A pad's
// presses and pads plugged in reach the queue only when the game looks at the pads, so the
// wait sleeps for a while at a time and looks between: an event of the window ends the
// sleep at once, one of a pad at the next look.
void wait_for_event() {
    while (!gather_events()) {
        SDL_WaitEventTimeout(nullptr, pad_look_interval());
    }
}

void wait_events(std::vector<SDL_Event>& batch) {
    wait_for_event();
    take_events(batch);
}
