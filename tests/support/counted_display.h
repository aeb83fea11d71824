// The window's update for tests that run the game's own wait and pacer: it counts what was
// shown, and can end the screen that shows it.
#pragma once

#include <atomic>

namespace counted {

// How many frames were shown in the window, by any screen.
extern std::atomic<int> presents;
// Once set, the next frame shown throws Stop instead, out of the screen that shows it.
extern std::atomic<bool> stop;
struct Stop {};

} // namespace counted
