// Screens asleep, with the game's own wait and pacer on the dummy video driver. A pad whose
// right stick, triggers and left stick move all the time, but never so that it means
// anything to a screen, keys that repeat and Alt wake no waiting screen: each shows its one
// frame and nothing more. A paused round in a minimized window shows nothing at all, however
// often an event wakes it, and shows its paused frame the moment the window is restored.
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/window.h"
#include "platform/window_state.h"
#include "play/round.h"
#include "screens/menu.h"
#include "screens/task.h"
#include "shell/assets.h"
#include "shell/state.h"
#include "support/counted_display.h"
#include "support/pads.h"
#include "support/rounds.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

void push_window_event(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}

void push_key(SDL_Keycode key, Uint8 repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

void push_motion() {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&event);
}

// One step of a restless pad and keyboard: the right stick goes round, the triggers ramp,
// the left stick swings from side to side past the dead zone and trembles up and down
// inside it; a held key repeats and Alt is pressed. A batch drops all of it.
void stir(SDL_JoystickID pad, int step) {
    double angle = step * 0.3;
    pads::tilt(pad, SDL_CONTROLLER_AXIS_RIGHTX, Sint16(30000 * std::cos(angle)));
    pads::tilt(pad, SDL_CONTROLLER_AXIS_RIGHTY, Sint16(30000 * std::sin(angle)));
    pads::tilt(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Sint16(step * 997 % 32768));
    pads::tilt(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Sint16(32767 - step * 991 % 32768));
    pads::tilt(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(step % 2 == 0 ? -30000 : 30000));
    pads::tilt(pad, SDL_CONTROLLER_AXIS_LEFTY, Sint16(step % 3 * 3000 - 3000));
    if (step % 10 == 0) {
        push_key(SDLK_LEFT, 1);
        push_key(SDLK_LALT, 0);
    }
}

struct Case {
    const char* what;
    // Readies the screen's state; called before it runs.
    std::function<void()> enter;
    std::function<void()> run;
    // Frames the screen shows while stirred: its first one, or none.
    int shown;
    // Whether the stirring also gives events a batch keeps, which wake the screen.
    bool wakes;
};

Round round;

const Case cases[] = {
    {"the main menu", [] {}, [] { menu::main(); }, 1, false},
    {"the rules screen", [] {}, [] { draw_task(); }, 1, false},
    {"a message", [] {},
     [] {
         draw_message("You win!", "Get ready for round 2. Press any key to continue.",
                      next_round_image);
     },
     1, false},
    {"a paused round, minimized",
     [] {
         round = round_at_start(1);
         IS_PAUSED = true;
         push_window_event(SDL_WINDOWEVENT_MINIMIZED);
         std::vector<SDL_Event> batch;
         take_events(batch);
     },
     [] { play_round(round, random_numbers); }, 0, true},
};

// A window is shown by its first frame, which start-up leaves to the first screen and which
// the window's update does not see; the tests count the frames after it.
void show_window() {
    counted::stop = false;
    present_frame();
}

TEST(Idle, WhatABatchDropsWakesNoScreenAndAMinimizedRoundShowsNothing) {
    show_window();
    SDL_JoystickID pad = pads::attach();
    std::vector<SDL_Event> batch;
    take_events(batch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        counted::presents = 0;
        counted::stop = false;
        std::atomic<int> shown_while_stirred = -1;
        // Two seconds of stirring; a wait that woke for it would look at the pads ten times
        // a second and show a frame each time.
        std::thread stirring([&] {
            for (int step = 0; step < 400; ++step) {
                stir(pad, step);
                if (c.wakes && step % 20 == 0) {
                    push_window_event(SDL_WINDOWEVENT_MOVED);
                    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
                    push_motion();
                }
                SDL_Delay(5);
            }
            shown_while_stirred = counted::presents.load();
            // The window shown again: every screen shows its frame at once, which ends it.
            counted::stop = true;
            push_window_event(SDL_WINDOWEVENT_RESTORED);
        });
        bool stopped = false;
        try {
            c.run();
        } catch (const counted::Stop&) {
            stopped = true;
        }
        stirring.join();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(shown_while_stirred, c.shown);
        EXPECT_EQ(counted::presents, c.shown + 1);
        EXPECT_FALSE(window_minimized());
        take_events(batch);
    }
    IS_PAUSED = false;
    pads::detach(pad);
    take_events(batch);
}

// The frame shown on restore is the paused frame: the sky, the HUD, the veil and its line.
TEST(Idle, ARestoredRoundShowsItsPausedFrameAtOnce) {
    show_window();
    round = round_at_start(1);
    round.max_obstacles = 0;
    IS_PAUSED = true;
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    std::vector<SDL_Event> batch;
    take_events(batch);
    counted::presents = 0;
    std::thread restore([] {
        SDL_Delay(200);
        counted::stop = true;
        push_window_event(SDL_WINDOWEVENT_RESTORED);
    });
    EXPECT_THROW(play_round(round, random_numbers), counted::Stop);
    restore.join();
    EXPECT_EQ(counted::presents, 1);
    SDL_Surface* shown = SDL_DuplicateSurface(screen);
    draw_background(sky_image);
    draw_hud(1);
    draw_paused_frame();
    ASSERT_EQ(shown->h * shown->pitch, screen->h * screen->pitch);
    EXPECT_EQ(std::memcmp(shown->pixels, screen->pixels, size_t(shown->h * shown->pitch)), 0);
    SDL_FreeSurface(shown);
    IS_PAUSED = false;
}

} // namespace
