// The frame pacer. The game links clock.cpp; a test build may link a pacer of its own.
#pragma once

// Waits until at least 1/rate second has passed since the previous tick returned.
void clock_tick(int rate);
