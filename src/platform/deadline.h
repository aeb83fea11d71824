// The system's monotonic clock and a sleep to a point on it, for the frame pacer: each
// system's build links its own version (linux/, windows/, portable/deadline.cpp).
#pragma once

#include <cstdint>

// Nanoseconds on a clock that only moves forward, from an arbitrary start.
int64_t monotonic_ns();

// Sleeps until monotonic_ns() reaches `deadline_ns`, give or take how closely the system wakes
// a sleeper; at once when it already has. The pacer spins away whatever time is left.
void sleep_until_ns(int64_t deadline_ns);
