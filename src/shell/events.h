// Taking events from the queue, and telling the kinds apart that the screens act on.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

// Takes every pending event, oldest first, and empties the queue. Key presses that the
// media layer repeats while a key is held are dropped: one physical press is one press. The
// pads are read first; their plug events open and close them, and what the screens never
// act on of theirs is dropped (see sort_pad_events).
void take_events(std::vector<SDL_Event>& batch);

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
