// The two values that outlive a single screen. Only the round loop writes them.
#pragma once

#include <optional>

// True between a pause and the next resume within a round.
extern bool IS_PAUSED;
// The round in which the latest game was lost; empty until a game is lost.
extern std::optional<int> RECORD_NUMBER;
