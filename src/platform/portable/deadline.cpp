// The pacer's clock and sleep where the system needs nothing of its own: SDL's performance
// counter and its millisecond delay.
#include "platform/deadline.h"

#include <SDL2/SDL.h>

int64_t monotonic_ns() {
    int64_t count = int64_t(SDL_GetPerformanceCounter());
    int64_t per_second = int64_t(SDL_GetPerformanceFrequency());
    return count / per_second * 1'000'000'000 + count % per_second * 1'000'000'000 / per_second;
}

// Whole milliseconds only, rounded down: the delay may wake late by as much again.
void sleep_until_ns(int64_t deadline_ns) {
    int64_t left_ns = deadline_ns - monotonic_ns();
    if (left_ns >= 1'000'000) {
        SDL_Delay(Uint32(left_ns / 1'000'000));
    }
}

// SDL's own wait sleeps in the system until the window's events or the timeout wake it.
void sleep_until_event(int timeout_ms) {
    SDL_WaitEventTimeout(nullptr, timeout_ms);
}
