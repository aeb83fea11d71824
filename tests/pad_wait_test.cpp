// The game's own wait with a pad plugged in. A pad's press reaches the event queue only when
// the game looks at the pads, not when SDL reads the window's events, so the wait must look
// at them while it sleeps. Here on the dummy video driver.
#include "platform/events.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "support/pads.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(PadWait, APressOnAnOpenPadEndsTheWait) {
    std::vector<SDL_Event> batch;
    take_events(batch);
    SDL_JoystickID pad = pads::attach();
    take_events(batch);
    for (SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_START}) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(button));
        pads::hold(pad, button);
        // Should the wait not end by itself, an event of the test's own ends it after 3 s.
        std::atomic<bool> ended = false;
        std::thread watchdog([&ended] {
            for (int i = 0; i < 300 && !ended; ++i) {
                SDL_Delay(10);
            }
            if (!ended) {
                SDL_Event event{};
                event.type = SDL_USEREVENT;
                SDL_PushEvent(&event);
            }
        });
        wait_for_event();
        ended = true;
        watchdog.join();
        take_events(batch);
        EXPECT_TRUE(std::any_of(batch.begin(), batch.end(),
                                [button](const SDL_Event& e) { return is_pad_press(e, button); }));
        EXPECT_TRUE(std::none_of(batch.begin(), batch.end(),
                                 [](const SDL_Event& e) { return e.type == SDL_USEREVENT; }));
        pads::let_go(pad, button);
        take_events(batch);
    }
    pads::detach(pad);
    take_events(batch);
}

} // namespace
