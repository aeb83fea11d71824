// The pacer's clock and sleep on Linux: CLOCK_MONOTONIC and a sleep to an absolute deadline.
#include "platform/deadline.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <time.h>

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// An absolute deadline, so that time spent between the reading and the sleep, or in a signal
// handler that interrupts it, is not slept again.
void sleep_until_ns(int64_t deadline_ns) {
    timespec deadline = {time_t(deadline_ns / 1'000'000'000), long(deadline_ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// SDL's own wait sleeps in the system until the window's events or the timeout wake it.
void sleep_until_event(int timeout_ms) {
    SDL_WaitEventTimeout(nullptr, timeout_ms);
}
