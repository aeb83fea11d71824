// Taking events from the queue, and telling the kinds apart that the screens act on.
#pragma once

#include "platform/window_events.h"

#include <SDL2/SDL.h>
#include <vector>

// Takes every pending event, oldest first, and empties the queue; the events a wait has
// taken already come first. Key presses that the media layer repeats while a key is held
// are dropped: one physical press is one press. The pads are read first; their plug events
// open and close them, and what the screens never act on of theirs is dropped (see
// sort_pad_events). F11 and Alt+Enter switch the window to fullscreen and back right here,
// in every screen; they, and every press of Alt, which begins the desktop's own chords,
// reach no screen.
void take_events(std::vector<SDL_Event>& batch);
// Takes every pending event into the next batch of take_events, with the same sorting (the
// batch then holds these first), and tells whether that batch holds any event yet. A wait
// asks this before it wakes a screen: what the batch would drop (key repeats, Alt, a pad's
// stick trembling at rest, its triggers, the joystick events beneath it) wakes nothing.
bool gather_events();

inline bool is_close_request(const SDL_Event& event) {
    return event.type == SDL_QUIT;
}
// Whether a close request comes after `event`, which must be an element of `batch`, later in
// the same batch. A screen asks this before it lets such an event start another screen or
// end itself: a close request taken with that event is never left behind.
bool close_request_follows(const std::vector<SDL_Event>& batch, const SDL_Event& event);
inline bool is_key_press(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN;
}
inline bool is_key_press(const SDL_Event& event, SDL_Keycode key) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == key;
}
inline bool is_button_press(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN;
}
