// The frame pacer. The game links clock.cpp, or its system's own pacer where the display sets
// the beat (web/pacer.cpp); a test build may link a pacer of its own.
#pragma once

#include <cstdint>

// Waits until at least 1/rate second has passed since the previous tick returned.
void clock_tick(int rate);

// clock.cpp's spin margin after one more sleep: how long before the mark the next sleep is
// asked to end, given whether this one woke only after the mark.
int64_t next_spin_margin(int64_t margin_ns, bool woke_late);
