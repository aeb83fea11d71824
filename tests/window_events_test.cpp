// What the desktop does to the window: fullscreen by F11 and Alt+Enter, focus taken away in
// the middle of a round, and the message screen uncovered or resized while it waits.
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/window.h"
#include "play/round.h"
#include "shell/assets.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/state.h"
#include "support/frames.h"
#include "support/game_media.h"
#include "support/rounds.h"
#include "support/script.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class WindowEvents : public testing::Test {
  protected:
    void SetUp() override {
        script::reset();
        stop_sounds();
        IS_PAUSED = false;
        random_numbers.seed(77);
        // A window is shown by its first frame; only a shown window can be fullscreen.
        present_frame();
    }
    // Every test leaves the window as the game opened it, drawn into directly.
    void TearDown() override {
        if (fullscreen()) {
            toggle_fullscreen();
        }
        SDL_SetWindowSize(window, WIDTH, HEIGHT);
        present_frame();
        script::reset();
        IS_PAUSED = false;
    }

    static std::vector<SDL_Event> take(const std::function<void()>& push) {
        push();
        std::vector<SDL_Event> batch;
        take_events(batch);
        return batch;
    }
    static bool fullscreen() { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
    static bool holds_key_press(const std::vector<SDL_Event>& batch) {
        return std::any_of(batch.begin(), batch.end(),
                           [](const SDL_Event& event) { return is_key_press(event); });
    }
};

struct Chord {
    const char* name;
    std::function<void()> press;
};

const Chord chords[] = {
    {"F11", [] { script::push_key(SDLK_F11); }},
    {"left Alt+Enter",
     [] {
         script::push_key_with(SDLK_LALT, KMOD_LALT);
         script::push_key_with(SDLK_RETURN, KMOD_LALT);
     }},
    {"right Alt+keypad Enter",
     [] {
         script::push_key_with(SDLK_RALT, KMOD_RALT);
         script::push_key_with(SDLK_KP_ENTER, KMOD_RALT);
     }},
};

// SDL gives a window the display's size when it goes fullscreen on the dummy driver, except in
// its Windows build, which leaves that to the messages of Windows' own video driver: there the
// window keeps its size, and nothing is scaled.
bool fullscreen_takes_the_display() {
    return SDL_strcmp(SDL_GetPlatform(), "Windows") != 0;
}

TEST_F(WindowEvents, FullscreenChordsSwitchTheWindowAndReachNoScreen) {
    for (const Chord& chord : chords) {
        SCOPED_TRACE(chord.name);
        EXPECT_FALSE(holds_key_press(take(chord.press)));
        EXPECT_TRUE(fullscreen());
        present_frame();
        if (fullscreen_takes_the_display()) {
            EXPECT_NE(screen, SDL_GetWindowSurface(window)) << "a fullscreen window is scaled into";
        }

        EXPECT_FALSE(holds_key_press(take(chord.press)));
        EXPECT_FALSE(fullscreen());
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_TRUE(w == WIDTH && h == HEIGHT) << "back at " << w << "x" << h;
        present_frame();
        EXPECT_EQ(screen, SDL_GetWindowSurface(window));
    }
    // Enter without Alt is a key like any other.
    EXPECT_TRUE(holds_key_press(take([] { script::push_key(SDLK_RETURN); })));
    EXPECT_FALSE(fullscreen());
}

TEST_F(WindowEvents, AChordNeitherResumesAPausedRoundNorDismissesAMessage) {
    for (const Chord& chord : chords) {
        SCOPED_TRACE(chord.name);
        IS_PAUSED = true;
        handle_play_events(take(chord.press));
        EXPECT_TRUE(IS_PAUSED);
        EXPECT_EQ(sounds_playing(menu_sound), 0);

        // The chord switches back and forth while the message waits; only the click ends it.
        chord.press();
        int waits = 0;
        script::on_wait = [&] {
            chord.press();
            if (++waits == 2) {
                script::push_click();
            }
        };
        draw_message("You win!", "Get ready for round 2. Press any key to continue.",
                     next_round_image);
        EXPECT_EQ(waits, 2);
        EXPECT_FALSE(fullscreen());
    }
}

TEST_F(WindowEvents, LosingTheFocusPausesAnUnpausedRoundWithoutASound) {
    struct Case {
        Uint8 what;
        bool paused_before;
        bool paused_after;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, false, true},    {SDL_WINDOWEVENT_FOCUS_LOST, true, true},
        {SDL_WINDOWEVENT_MINIMIZED, false, true},     {SDL_WINDOWEVENT_MINIMIZED, true, true},
        // A browser hides the window when its tab goes to the background.
        {SDL_WINDOWEVENT_HIDDEN, false, true},        {SDL_WINDOWEVENT_HIDDEN, true, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false, false}, {SDL_WINDOWEVENT_EXPOSED, false, false},
        {SDL_WINDOWEVENT_SHOWN, false, false},        {SDL_WINDOWEVENT_LEAVE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window event " + std::to_string(c.what) +
                     (c.paused_before ? ", paused" : ""));
        IS_PAUSED = c.paused_before;
        handle_play_events(take([&] { script::push_window_event(c.what); }));
        EXPECT_EQ(IS_PAUSED, c.paused_after);
        EXPECT_EQ(sounds_playing(menu_sound), 0);
    }
}

// Another window takes the focus at frame 100: the round waits in paused frames, unchanged,
// for as long as the player is away, and a key brings it back where it stood.
TEST_F(WindowEvents, ARoundPausedByFocusLossWaitsAndResumesOnAKey) {
    Round round = round_at_start(1);
    round.max_obstacles = 0;
    int vexlo_y_at_pause = -1;
    int paused_frames = 0;
    script::on_tick = [&](int tick) {
        if (tick == 100) {
            script::push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
            vexlo_y_at_pause = round.vexlo_y;
        } else if (tick > 100 && tick <= 400) {
            ++paused_frames;
            EXPECT_EQ(script::ticks.back(), FPS / 2);
            EXPECT_EQ(round.vexlo_y, vexlo_y_at_pause);
            if (tick == 400) {
                script::push_key(SDLK_SPACE);
            }
        }
    };
    EXPECT_EQ(play_round(round, random_numbers), Outcome::lost);
    EXPECT_EQ(paused_frames, 300);
    EXPECT_EQ(std::count(script::ticks.begin(), script::ticks.end(), FPS), 960);
}

// Minimized at frame 100, the round pauses and shows one paused frame; then nobody sees it:
// however often an event wakes it, it draws, shows and paces nothing. Restored, it shows the
// paused frame at once, and a key resumes it. A key while still minimized resumes it just
// as it would in sight, and the round plays on.
TEST_F(WindowEvents, AMinimizedPausedRoundShowsNothingUntilRestoredOrResumed) {
    struct Case {
        const char* what;
        std::function<void()> last_wake;
        bool resumed;
    };
    const Case cases[] = {
        {"restored", [] { script::push_window_event(SDL_WINDOWEVENT_RESTORED); }, false},
        {"shown", [] { script::push_window_event(SDL_WINDOWEVENT_SHOWN); }, false},
        {"a key while minimized", [] { script::push_key(SDLK_SPACE); }, true},
    };
    // Events that wake the round without showing the window or resuming the round.
    const std::function<void()> wakes[] = {
        [] { script::push_window_event(SDL_WINDOWEVENT_MOVED); },
        [] { script::push_window_event(SDL_WINDOWEVENT_FOCUS_LOST); },
        [] { script::push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED); },
        [] { script::push_window_event(SDL_WINDOWEVENT_MINIMIZED); },
        [] { script::push_motion(); },
        [] { script::push_click(); },
        [] { script::push_key_release(SDLK_SPACE); },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::reset();
        stop_sounds();
        IS_PAUSED = false;
        Round round = round_at_start(1);
        round.max_obstacles = 0;
        int presents_minimized = -1;
        int woken = 0;
        script::on_tick = [&](int tick) {
            if (tick == 100) {
                script::push_window_event(SDL_WINDOWEVENT_MINIMIZED);
            } else if (tick == 101) {
                EXPECT_TRUE(IS_PAUSED);
                EXPECT_EQ(script::ticks.back(), FPS / 2);
                presents_minimized = script::presents;
            } else if (tick == 102 && woken == 0) {
                // Paused frames went on in the minimized window: a key ends them, and the
                // round.
                ADD_FAILURE() << "the minimized round showed another frame";
                script::push_key(SDLK_SPACE);
            } else if (tick == 102) {
                // The first frame after the last wake is shown at once.
                EXPECT_EQ(woken, 41);
                EXPECT_EQ(script::presents, presents_minimized + 1);
                EXPECT_EQ(script::ticks.back(), c.resumed ? FPS : FPS / 2);
                EXPECT_EQ(sounds_playing(menu_sound), c.resumed ? 1 : 0);
                if (!c.resumed) {
                    SDL_Surface* shown = SDL_DuplicateSurface(screen);
                    draw_background(sky_image);
                    draw_hud(1);
                    draw_paused_frame();
                    EXPECT_EQ(
                        std::memcmp(shown->pixels, screen->pixels, size_t(shown->h * shown->pitch)),
                        0)
                        << "not the paused frame";
                    SDL_FreeSurface(shown);
                    script::push_key(SDLK_SPACE);
                }
            }
        };
        script::on_wait = [&] {
            EXPECT_EQ(script::presents, presents_minimized);
            EXPECT_EQ(script::ticks.size(), 101u);
            if (++woken <= 40) {
                wakes[woken % std::size(wakes)]();
            } else {
                c.last_wake();
            }
        };
        EXPECT_EQ(play_round(round, random_numbers), Outcome::lost);
        EXPECT_EQ(woken, 41);
        // Vexlo fell for as many frames as a round never paused.
        EXPECT_EQ(std::count(script::ticks.begin(), script::ticks.end(), FPS), 960);
    }
}

TEST_F(WindowEvents, TheMessageScreenShowsItselfAgainWhenTheWindowChanges) {
    struct Case {
        Uint8 what;
        int presents;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, 2},  {SDL_WINDOWEVENT_SIZE_CHANGED, 2},
        {SDL_WINDOWEVENT_RESTORED, 2}, {SDL_WINDOWEVENT_SHOWN, 2},
        {SDL_WINDOWEVENT_MOVED, 1},    {SDL_WINDOWEVENT_FOCUS_GAINED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window event " + std::to_string(c.what));
        script::reset();
        script::push_window_event(c.what);
        script::on_wait = [] { script::push_click(); };
        draw_message("You lost, but Vexlo never loses!", "Click to return to the main menu.",
                     lose_menu_image);
        EXPECT_EQ(script::presents, c.presents);
    }
}

std::string rectangles(const std::vector<SDL_Rect>& list) {
    std::string text;
    for (const SDL_Rect& r : list) {
        text += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                std::to_string(r.h) + "; ";
    }
    return text;
}

// A window wider than 4:3 shows the picture between black bars, which the frames leave
// alone: they send only the picture. What the window showed may be lost on the display once
// it is uncovered, shown, restored, maximized or resized, so the next frame sends the whole
// window, bars and all, and the frames after it only the picture again. Losing the focus,
// gaining it or moving loses nothing.
TEST_F(WindowEvents, TheBarsAreSentAgainOnlyAfterTheWindowMayHaveLostThem) {
    struct Case {
        Uint8 what;
        bool whole;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true},       {SDL_WINDOWEVENT_SHOWN, true},
        {SDL_WINDOWEVENT_RESTORED, true},      {SDL_WINDOWEVENT_MAXIMIZED, true},
        {SDL_WINDOWEVENT_SIZE_CHANGED, true},  {SDL_WINDOWEVENT_FOCUS_LOST, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_MOVED, false},
    };
    const SDL_Rect whole = {0, 0, 1400, HEIGHT};
    const SDL_Rect picture = {60, 0, WIDTH, HEIGHT};
    script::sent.clear();
    SDL_SetWindowSize(window, whole.w, whole.h);
    present_frame();
    ASSERT_EQ(rectangles(script::sent), rectangles({whole})) << "a new surface is sent whole";
    // Whether a present sends the whole window; whatever else it sends lies in the picture.
    auto sends_whole = [&] {
        script::sent.clear();
        present_frame();
        bool sent_whole = false;
        for (const SDL_Rect& part : script::sent) {
            SDL_Rect inside;
            if (SDL_RectEquals(&part, &whole)) {
                sent_whole = true;
            } else {
                EXPECT_TRUE(SDL_IntersectRect(&part, &picture, &inside) &&
                            SDL_RectEquals(&inside, &part))
                    << rectangles({part}) << " reaches into the bars";
            }
        }
        return sent_whole;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window event " + std::to_string(c.what));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EXPECT_FALSE(sends_whole());
        script::push_window_event(c.what);
        EXPECT_EQ(sends_whole(), c.whole);
        EXPECT_FALSE(sends_whole());
    }
}

// The desktop resizes the window while the message waits: the window shows the whole
// message scaled, not a corner of it, nor nothing.
TEST_F(WindowEvents, AMessageResizedWhileItWaitsShowsWhole) {
    int waits = 0;
    SDL_Surface* shown = nullptr;
    script::on_wait = [&] {
        if (++waits == 1) {
            SDL_SetWindowSize(window, 1000, 750);
        } else {
            shown = SDL_GetWindowSurface(window);
            script::push_click();
        }
    };
    draw_message("You lost, but Vexlo never loses!", "Click to return to the main menu.",
                 lose_menu_image);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, 1000);
    // Corners and middle of the background, 1000/1280 of the way.
    for (SDL_Point at : {SDL_Point{10, 10}, SDL_Point{990, 740}, SDL_Point{500, 600}}) {
        SDL_Color seen = pixel_at(shown, at.x, at.y);
        SDL_Color drawn = pixel_at(lose_menu_image, at.x * WIDTH / 1000, at.y * HEIGHT / 750);
        EXPECT_TRUE(std::abs(seen.r - drawn.r) < 12 && std::abs(seen.g - drawn.g) < 12 &&
                    std::abs(seen.b - drawn.b) < 12)
            << "window pixel " << at.x << "," << at.y;
    }
}

} // namespace
