// The held keys, the pointer and the blocking waits of the real devices.
#include "platform/input.h"

#include "platform/deadline.h"
#include "platform/events.h"
#include "platform/pad.h"
#include "platform/window.h"

// The arrow keys, and every finger held on a touch screen (a phone's, a tablet's, a
// desktop's): a touch held on either half of the picture steers that way. A touchpad's
// fingers (an indirect device) point, and steer nothing.
HeldKeys read_held_keys() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    HeldKeys held = {keys[SDL_SCANCODE_LEFT] != 0, keys[SDL_SCANCODE_RIGHT] != 0};
    for (int device = 0; device < SDL_GetNumTouchDevices(); ++device) {
        SDL_TouchID touch = SDL_GetTouchDevice(device);
        if (SDL_GetTouchDeviceType(touch) != SDL_TOUCH_DEVICE_DIRECT) {
            continue;
        }
        for (int index = 0; index < SDL_GetNumTouchFingers(touch); ++index) {
            const SDL_Finger* finger = SDL_GetTouchFinger(touch, index);
            if (finger != nullptr) {
                held = with_finger(held, finger->x);
            }
        }
    }
    return held;
}

SDL_Point read_pointer() {
    SDL_Point pointer;
    SDL_GetMouseState(&pointer.x, &pointer.y);
    return pointer_in_game(pointer);
}

// The system's sleep only looks at the queue and takes nothing; the queue is then taken and
// sorted as a batch would be, and the wait sleeps on unless the batch keeps something. A pad's
// presses and pads plugged in reach the queue only when the game looks at the pads, so the
// wait sleeps for a while at a time and looks between: an event of the window ends the
// sleep at once, one of a pad at the next look.
void wait_for_event() {
    while (!gather_events()) {
        sleep_until_event(pad_look_interval());
    }
}

void wait_events(std::vector<SDL_Event>& batch) {
    wait_for_event();
    take_events(batch);
}
