// Virtual pads for the tests. SDL's game controllers take a virtual joystick of the game
// controller type for a pad with the standard mapping, which the tests also give it
// themselves: its button n is the controller's button n and its axis n the controller's
// axis n. A test sets a pad's buttons and sticks here; the game reads them when it next looks
// at the pads, as it reads a real pad.
#pragma once

#include <SDL2/SDL.h>

namespace pads {

// Plugs in a new pad, at rest; SDL queues its plug event at once. Returns its id.
SDL_JoystickID attach();
// Plugs in a joystick that is no game controller, with two buttons and no mapping.
SDL_JoystickID attach_joystick();
// Pulls a pad or joystick out; SDL queues its pull-out event at once.
void detach(SDL_JoystickID pad);
// Pulls out every pad and joystick still plugged in.
void detach_all();

// The button goes down, or up, and stays so.
void hold(SDL_JoystickID pad, SDL_GameControllerButton button);
void let_go(SDL_JoystickID pad, SDL_GameControllerButton button);
// A press and its release: SDL reads the press at once and queues it, and the release waits
// for the game's next look at the pads.
void tap(SDL_JoystickID pad, SDL_GameControllerButton button);
// Sets an axis, from -32768 to 32767 (sticks: left or up is negative).
void tilt(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value);

} // namespace pads
