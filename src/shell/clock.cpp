#include "shell/clock.h"

#include <SDL2/SDL.h>
#include <thread>

static Uint64 last_tick = 0;

// Sleeps while more than a couple of milliseconds remain, since a sleep may overshoot by
// about a millisecond, then yields until the high-resolution counter reaches the mark.
void clock_tick(int rate) {
    Uint64 now = SDL_GetPerformanceCounter();
    if (last_tick != 0) {
        Uint64 frequency = SDL_GetPerformanceFrequency();
        Uint64 due = last_tick + (frequency + rate - 1) / rate;
        Uint64 coarse = frequency / 500; // 2 ms
        while (now < due) {
            Uint64 left = due - now;
            if (left > coarse) {
                std::this_thread::sleep_for(
                    std::chrono::microseconds((left - coarse) * 1000000 / frequency));
            } else {
                std::this_thread::yield();
            }
            now = SDL_GetPerformanceCounter();
        }
    }
    last_tick = now;
}
