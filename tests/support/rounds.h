// A round as the round set-up leaves it, for tests of the stages.
#pragma once

#include "play/round.h"

inline Round round_at_start(int round_number) {
    Round round{};
    set_up_round(round, round_number);
    return round;
}
