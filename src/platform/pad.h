// Gamepads: SDL's game controllers, opened when they are plugged in and closed when they are
// pulled out, in any screen. Any pad plays; a pad is one more way to give the inputs the
// keyboard gives, and the screens test its buttons where they test keys.
#pragma once

#include "platform/held_keys.h"

#include <SDL2/SDL.h>
#include <vector>

// How far the left stick must leave its centre, either way, to count: about a quarter of its
// travel of 32767.
inline constexpr int PAD_DEAD_ZONE = 8192;

// Part of start-up's first step: starts SDL's game controllers. SDL reads its built-in
// mappings and any the player gives in SDL_GAMECONTROLLERCONFIG; a pad connected already is
// opened by the first batch of events, like one plugged in later.
void start_pads();
// Has SDL read every pad: presses, releases, the sticks and pads plugged in or pulled out
// reach the event queue only here. take_events calls it, and so does a wait, now and then.
void look_at_pads();
// How long a wait may sleep before it looks at the pads again, in milliseconds; -1 when SDL
// has no game controllers running and there is nothing to look at.
int pad_look_interval();
// For a batch just taken: opens the pads that were plugged in and closes those pulled out,
// then drops what the screens never act on: the joystick events beneath the pads' own, a
// pull-out of a device that was not an open pad, the motion of every axis but the left
// stick's vertical one, and that one's motion unless it pushes the stick past the dead zone,
// up or down. So a pad whose stick trembles at rest adds nothing to a batch.
void sort_pad_events(std::vector<SDL_Event>& batch);
// The held directions of play: those of the arrow keys, with Left or Right added where any
// open pad holds it on its d-pad or its left stick past the dead zone.
HeldKeys held_with_pads(HeldKeys keys);
// Closes every open pad; part of releasing the media layer.
void close_pads();

inline bool is_pad_press(const SDL_Event& event) {
    return event.type == SDL_CONTROLLERBUTTONDOWN;
}
inline bool is_pad_press(const SDL_Event& event, SDL_GameControllerButton button) {
    return event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == button;
}
// A press of the d-pad's Up, or the left stick pushed up past the dead zone (in a batch that
// sort_pad_events has sorted); is_pad_down likewise downwards.
bool is_pad_up(const SDL_Event& event);
bool is_pad_down(const SDL_Event& event);
// An open pad was pulled out.
inline bool is_pad_removed(const SDL_Event& event) {
    return event.type == SDL_CONTROLLERDEVICEREMOVED;
}
