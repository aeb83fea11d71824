// The event queue's handling of held keys, and fingers held on a touch screen.
#include "platform/events.h"
#include "platform/held_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A finger held on a touch screen steers by the half of the picture it is on, on top of the
// arrow keys held: either side, both sides with two fingers, the middle going right.
TEST(Touch, AFingerHeldSteersByTheHalfOfThePictureItIsOn) {
    struct Case {
        HeldKeys keys;
        float x;
        HeldKeys expected;
    };
    const Case cases[] = {
        {{false, false}, 0.0f, {true, false}}, {{false, false}, 0.49f, {true, false}},
        {{false, false}, 0.5f, {false, true}}, {{false, false}, 1.0f, {false, true}},
        {{false, true}, 0.1f, {true, true}},   {{true, false}, 0.9f, {true, true}},
        {{true, false}, 0.2f, {true, false}},
    };
    for (const Case& c : cases) {
        HeldKeys held = with_finger(c.keys, c.x);
        EXPECT_EQ(held.left, c.expected.left) << "x " << c.x;
        EXPECT_EQ(held.right, c.expected.right) << "x " << c.x;
    }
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
