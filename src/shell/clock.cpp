#include "shell/clock.h"

#include <cerrno>
#include <cstdint>
#include <time.h>

// How long before the mark the sleep is asked to end; the rest is spun on the clock. On this
// machine (a 2-core VM, kvm-clock, the default 50 us timer slack) a sleep to an absolute
// deadline wakes 0.09 to 0.13 ms late at the median and 0.11 to 0.3 ms late at the 90th
// percentile (`bench_states overshoot`, measured while the machine was busy); the longer
// delays beyond come from other work holding both cores, and no spin short of the whole
// frame would cover them. With a margin of 0.1 ms the median frame ended 0.03 ms late; with
// 0.15 ms it ends on the mark, and the spin is what is left of the 0.15 ms after the
// overshoot, about 0.05 ms a frame.
static constexpr int64_t spin_margin_ns = 150'000;

static int64_t last_tick_ns = 0;

static int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps to an absolute deadline on the monotonic clock, so that time spent between the
// reading and the sleep is not slept again, then spins until the mark has passed.
void clock_tick(int rate) {
    int64_t now = monotonic_ns();
    if (last_tick_ns != 0) {
        int64_t due = last_tick_ns + (1'000'000'000 + rate - 1) / rate;
        int64_t wake = due - spin_margin_ns;
        if (now < wake) {
            timespec deadline = {time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
            }
        }
        do {
            now = monotonic_ns();
        } while (now < due);
    }
    last_tick_ns = now;
}
