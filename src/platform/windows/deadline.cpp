// The pacer's clock and sleep on Windows: the performance counter and a waitable timer.
#include "platform/deadline.h"

#include <SDL2/SDL.h>

#include <windows.h>

// MinGW's pthread library sleeps only on the wall clock, and to whole milliseconds, so the
// pacer uses Windows' own counter and timers.

int64_t monotonic_ns() {
    static LARGE_INTEGER per_second = {};
    if (per_second.QuadPart == 0) {
        QueryPerformanceFrequency(&per_second);
    }
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    int64_t f = per_second.QuadPart;
    return count.QuadPart / f * 1'000'000'000 + count.QuadPart % f * 1'000'000'000 / f;
}

// A high-resolution timer (Windows 10 1803 on) wakes within a fraction of a millisecond; an
// older Windows refuses the flag, and then a plain timer wakes on the system's timer tick,
// which SDL sets to 1 ms while its timers run. The flag's value, for headers that lack it.
static constexpr DWORD HIGH_RESOLUTION = 0x00000002;

// The one timer the pacer sleeps on, made at its first sleep; nullptr if none could be made.
static HANDLE timer = nullptr;

static HANDLE sleep_timer() {
    if (timer == nullptr) {
        timer = CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    }
    if (timer == nullptr) {
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    return timer;
}

// The timer takes a time relative to now, negative, in units of 100 ns, rounded down so that
// it wakes early rather than late. Without a timer, a plain sleep in whole milliseconds.
void sleep_until_ns(int64_t deadline_ns) {
    int64_t left_ns = deadline_ns - monotonic_ns();
    if (left_ns <= 0) {
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -(left_ns / 100);
    HANDLE sleeper = sleep_timer();
    if (sleeper != nullptr && SetWaitableTimer(sleeper, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(sleeper, INFINITE);
    } else {
        Sleep(DWORD(left_ns / 1'000'000));
    }
}

// SDL's own wait sleeps in the system until the window's events or the timeout wake it.
void sleep_until_event(int timeout_ms) {
    SDL_WaitEventTimeout(nullptr, timeout_ms);
}
