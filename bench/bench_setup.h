// What every benchmark program does first: it runs the game's own start-up from the source
// tree, where assets/ lies, with SDL's dummy audio driver, and with the dummy video driver
// unless it wants the real display.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
