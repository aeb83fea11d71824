// Scripted devices for whole-game tests: the test holds keys, places the pointer and is
// called back at every frame tick and whenever a screen would wait for input.
#pragma once

#include "platform/input.h"
#include "shell/random.h"

#include <SDL2/SDL.h>
#include <deque>
#include <functional>
#include <vector>

namespace script {

// What the game reads as held keys and as the pointer position.
extern HeldKeys held;
extern SDL_Point pointer;
// Every rate the pacer was asked for, one entry per tick: one per presented frame of play.
extern std::vector<int> ticks;
// How many frames were shown in the window, by any screen.
extern int presents;
// What each frame sent to the display, in order: the rectangle sent, or the whole window's
// for a frame that sent all of it.
extern std::vector<SDL_Rect> sent;
// How many of the next presents fail, as a display that has gone away fails them: they show
// nothing, send nothing and return false.
extern int failing_presents;
// Called at each tick, after it is recorded; may push events or change the held keys.
extern std::function<void(int tick)> on_tick;
// Called when a screen would sleep (wait_events or wait_for_event) as nothing that a batch
// keeps is pending, and called again while that stays so: a call may give input that the
// batch drops, but in the end it must give some that it keeps, or the test fails. A test
// that drives a screen which never returns on its own may end it by throwing from here.
extern std::function<void()> on_wait;

// A range [low, high] that play asked the random source for.
struct Draw {
    int low;
    int high;
};
// An answer of the scripted random source: one end of the range asked for.
enum class End { low, high };
// Every range asked for, in order.
extern std::vector<Draw> draws;
// The answers to the next draws, the first in front. Once they run out, the random source
// draws from its Rng again.
extern std::deque<End> answers;

// Puts everything back: no keys, pointer at (0, 0), no ticks, presents, sent rectangles, draws
// or answers, no callbacks, empty queue and nothing taken by a wait, the window not minimized.
void reset();

void push_key(SDL_Keycode key);
// A key press with modifiers held, such as Alt.
void push_key_with(SDL_Keycode key, Uint16 modifiers);
void push_key_release(SDL_Keycode key);
void push_click(int button = SDL_BUTTON_LEFT);
void push_close_request();
void push_motion();
// One of the window's own events: exposed, resized, focus lost and so on.
void push_window_event(Uint8 what);

} // namespace script
