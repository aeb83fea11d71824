// The soundtrack that start-up set playing loops: it plays on past the end of its file.
#include "shell/assets.h"
#include "support/game_media.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

// Lets the mixer play in real time until the soundtrack has either come round to its first
// second again or stopped; which of the two happens does not depend on how long that takes.
// Returns where it is then.
double play_past_the_end() {
    thaw_mixer();
    double position = Mix_GetMusicPosition(soundtrack);
    for (int look = 0; look < 6000 && Mix_PlayingMusic() && position >= 1.0; ++look) {
        SDL_Delay(10);
        position = Mix_GetMusicPosition(soundtrack);
    }
    freeze_mixer();
    return position;
}

// Twice over, so that a soundtrack set to play a few times over would still be caught.
TEST(Soundtrack, PlaysOnFromItsStartAfterTheEndOfItsFile) {
    ASSERT_EQ(Mix_PlayingMusic(), 1) << "start-up leaves the soundtrack playing";
    double length = Mix_MusicDuration(soundtrack);
    ASSERT_GT(length, 5.0);
    for (int end = 1; end <= 2; ++end) {
        ASSERT_EQ(Mix_SetMusicPosition(length - 0.3), 0) << Mix_GetError();
        ASSERT_GT(Mix_GetMusicPosition(soundtrack), length - 1.0);
        double position = play_past_the_end();
        ASSERT_EQ(Mix_PlayingMusic(), 1) << "the soundtrack stopped at end " << end;
        EXPECT_LT(position, 1.0) << "end " << end;
    }
}

} // namespace
