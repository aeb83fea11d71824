// What every benchmark program does first: it runs the game's own start-up from the source
// tree, where assets/ lies, with SDL's dummy audio driver, and with the dummy video driver
// unless it wants the real display.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

inline bool enter_source_tree(bool dummy_video) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (dummy_video) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    if (chdir(PLUMADRIFT_SOURCE_DIR) != 0) {
        std::perror(PLUMADRIFT_SOURCE_DIR);
        return false;
    }
    return true;
}

// Nearest rank: the smallest value with at least p percent of the values at or below it.
inline double percentile(const std::vector<double>& sorted, double p) {
    size_t rank = size_t(std::ceil(p / 100 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
