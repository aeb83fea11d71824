#include "shell/input.h"

#include "shell/events.h"
#include "shell/screen.h"

HeldKeys read_held_keys() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return {keys[SDL_SCANCODE_LEFT] != 0, keys[SDL_SCANCODE_RIGHT] != 0};
}

SDL_Point read_pointer() {
    SDL_Point pointer;
    SDL_GetMouseState(&pointer.x, &pointer.y);
    return pointer_in_game(pointer);
}

// Without an event to fill in, SDL only looks at the queue and takes nothing.
void wait_for_event() {
    SDL_WaitEvent(nullptr);
}

void wait_events(std::vector<SDL_Event>& batch) {
    wait_for_event();
    take_events(batch);
}
