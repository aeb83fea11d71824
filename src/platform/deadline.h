// The system's monotonic clock and a sleep to a point on it, for the frame pacer, and the
// waits' sleep until an event: each system's build links its own version (linux/, windows/,
// portable/, web/deadline.cpp).
#pragma once

#include <cstdint>

// Nanoseconds on a clock that only moves forward, from an arbitrary start.
int64_t monotonic_ns();

// Sleeps until monotonic_ns() reaches `deadline_ns`, give or take how closely the system wakes
// a sleeper; at once when it already has. The pacer spins away whatever time is left.
void sleep_until_ns(int64_t deadline_ns);

// Sleeps until an event may have reached SDL's queue, or for `timeout_ms` milliseconds at
// most (-1: no limit); at once when one is pending already. It takes nothing from the queue.
void sleep_until_event(int timeout_ms);
