// The frame pacer on the monotonic clock: a sleep to a deadline, then a short spin.
#include "platform/clock.h"

#include "platform/deadline.h"

#include <algorithm>

// How long before the mark the sleep is asked to end; the rest is spun on the clock. A
// sleep to an absolute deadline wakes late by an amount that depends on the machine: the
// kernel's timer slack (50 us by default) and the wake-up itself, which on the 2-core VM
// this game is built on come to 0.09 to 0.18 ms at the median and 0.16 to 0.21 ms at the
// 90th percentile, from one run to another (`bench_states overshoot`). A margin fixed at one
// machine's figure spins for nothing on another, or lets most frames end late, so the
// margin follows this machine's own wakes: it starts at 0.15 ms, the median measured on the
// VM, and settles where one sleep in four overshoots it. Then three frames in four end on
// the mark and the late ones by little, the spin is about what separates a typical wake
// from a late one, and a spell of late wakes raises it within a few frames. Settling where
// one in ten overshoots held the 90th percentile of the intervals on the mark too, but
// spun about 0.01 to 0.02 ms a frame longer on the VM.
static int64_t spin_margin_ns = 150'000;

static int64_t last_tick_ns = 0;

int64_t next_spin_margin(int64_t margin_ns, bool woke_late) {
    // Three steps up for a late wake against one down for a wake in time: the margin stands
    // still where one wake in four is late.
    constexpr int64_t step_ns = 2'000;
    margin_ns += woke_late ? 3 * step_ns : -step_ns;
    // Never less than a wake-up can take; never a spin that would cost a busy machine more
    // than a few percent of a core.
    return std::clamp<int64_t>(margin_ns, 20'000, 1'000'000);
}

// Sleeps to a deadline on the monotonic clock, then spins until the mark has passed.
void clock_tick(int rate) {
    int64_t now = monotonic_ns();
    if (last_tick_ns != 0) {
        int64_t due = last_tick_ns + (1'000'000'000 + rate - 1) / rate;
        int64_t wake = due - spin_margin_ns;
        if (now < wake) {
            sleep_until_ns(wake);
            now = monotonic_ns();
            spin_margin_ns = next_spin_margin(spin_margin_ns, now > due);
        }
        while (now < due) {
            now = monotonic_ns();
        }
    }
    last_tick_ns = now;
}
