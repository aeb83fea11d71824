/*
 * Builds the distribution anew per call, so only `rng` carries state; `low` must not exceed
 * `high`.
 */
#include "shell/random.h"

int random_between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}
