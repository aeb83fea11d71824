// The pacer's contract and the event queue's handling of held keys.
#include "shell/clock.h"
#include "shell/events.h"

#include <gtest/gtest.h>

namespace {

// Every tick returns at least 1/rate second after the previous tick was called; the check
// is a lower bound only, so a busy machine cannot make it fail.
TEST(Pacer, EveryTickWaitsAtLeastItsPeriod) {
    for (int rate : {60, 30, 250}) {
        Uint64 frequency = SDL_GetPerformanceFrequency();
        Uint64 previous_call = SDL_GetPerformanceCounter();
        clock_tick(rate);
        for (int i = 0; i < 12; ++i) {
            Uint64 call = SDL_GetPerformanceCounter();
            clock_tick(rate);
            Uint64 now = SDL_GetPerformanceCounter();
            EXPECT_GE((now - previous_call) * rate, frequency) << "rate " << rate << ", tick " << i;
            previous_call = call;
        }
    }
}

TEST(Pacer, TimeSpentBetweenTicksCountsTowardsThePeriod) {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    clock_tick(20);
    SDL_Delay(60);
    Uint64 before = SDL_GetPerformanceCounter();
    clock_tick(20);
    Uint64 waited = SDL_GetPerformanceCounter() - before;
    EXPECT_LT(waited * 1000, frequency * 5) << "a frame that took longer than 1/20 s is not "
                                               "made to wait again";
}

SDL_Event key_down(SDL_Keycode key, Uint8 repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

TEST(Events, RepeatsOfAHeldKeyAreDroppedAndTheRestKeepTheirOrder) {
    std::vector<SDL_Event> batch;
    take_events(batch);
    SDL_Event pushed[] = {key_down(SDLK_ESCAPE, 0), key_down(SDLK_ESCAPE, 1),
                          key_down(SDLK_ESCAPE, 1), key_down(SDLK_a, 0)};
    for (SDL_Event& event : pushed) {
        SDL_PushEvent(&event);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    take_events(batch);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_TRUE(is_key_press(batch[0], SDLK_ESCAPE));
    EXPECT_TRUE(is_key_press(batch[1], SDLK_a));
    EXPECT_TRUE(is_close_request(batch[2]));
    take_events(batch);
    EXPECT_TRUE(batch.empty()) << "taking the events empties the queue";
}

TEST(Events, ABatchCanBeLargerThanOneChunk) {
    std::vector<SDL_Event> batch;
    take_events(batch);
    for (int i = 0; i < 150; ++i) {
        SDL_Event event = key_down(SDLK_a, 0);
        SDL_PushEvent(&event);
    }
    take_events(batch);
    EXPECT_EQ(batch.size(), 150u);
}

} // namespace
