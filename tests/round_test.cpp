// Whole rounds and games as a player meets them, with scripted keys, a pacer that does not
// sleep, and the game's real drawing, sounds and event queue.
#include "platform/events.h"
#include "play/hazards.h"
#include "play/player.h"
#include "play/round.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/state.h"
#include "support/frames.h"
#include "support/game_media.h"
#include "support/rounds.h"
#include "support/script.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The game keeps its pause flag, record, random numbers and sounds in globals that outlive a test,
// so each test starts by putting them back; a pause or a record left by one test would otherwise
// change the next.
class Play : public testing::Test {
  protected:
    void SetUp() override {
        script::reset();
        stop_sounds();
        IS_PAUSED = false;
        RECORD_NUMBER.reset();
        // With a fixed seed the hazards drawn from these numbers come the same way in each run, so
        // exact frame counts can be expected.
        random_numbers.seed(2024);
    }
    void TearDown() override { script::reset(); }
};

// A round with no gas clouds: its course depends on the keys alone.
Round clear_round(int round_number) {
    Round round = round_at_start(round_number);
    round.max_obstacles = 0;
    return round;
}

// Packs the values into a tuple so that one comparison covers them all. The order matters: the
// pause test reads vexlo_y as element 1.
auto vexlo_state(const Round& r) {
    return std::make_tuple(r.vexlo_x, r.vexlo_y, r.vexlo_vel, r.vexlo_frame, r.vexlo_timer,
                           r.balloon_x, r.balloon_speed);
}

auto obstacle_state(const Obstacle& o) {
    return std::make_tuple(o.x, o.y, o.frame, o.timer, o.speed);
}

auto bird_state(const Bird& b) {
    return std::make_tuple(b.x, b.y, b.frame, b.timer, b.direction);
}

// Right for ten frames, then friction carries Vexlo to x 790, over the balloon's path.
void steer_onto_the_balloon(int tick) {
    // Assigning the comparison, rather than only setting true, also lets the key go from tick 10
    // on.
    script::held.right = tick < 10;
}

// The last frame has drawn only the sky and the HUD when its test reports: below the HUD the
// window shows the sky alone, and the frame before it was the last one shown.
TEST_F(Play, ARoundThatEndsIsNeitherDrawnNorPresentedNorPacedInItsLastFrame) {
    // The outcome falls in the frame after the last one shown, so frames_shown is one less than
    // the frame named in `how`.
    struct Case {
        const char* how;
        std::function<void(int)> keys;
        Outcome outcome;
        int frames_shown;
    };
    const Case cases[] = {
        {"falling past the bottom in frame 961", [](int) {}, Outcome::lost, 960},
        {"landing in frame 840", steer_onto_the_balloon, Outcome::won, 839},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // SetUp runs once for the whole test, not once per case; without this reset the second
        // case would count the first one's 960 presents and ticks as well.
        script::reset();
        script::on_tick = c.keys;
        Round round = clear_round(1);
        EXPECT_EQ(play_round(round, random_numbers), c.outcome);
        // Vexlo sinks one row per frame, so his y is the number of frames played, including the
        // last, undrawn one: 961 when he falls past the bottom, 840 when he lands.
        EXPECT_EQ(round.vexlo_y, c.frames_shown + 1);
        EXPECT_EQ(script::presents, c.frames_shown);
        EXPECT_EQ(script::ticks.size(), size_t(c.frames_shown));
        // Together with the size above, this proves that each tick asked for the full rate and
        // none for the paused rate of FPS / 2.
        EXPECT_EQ(std::count(script::ticks.begin(), script::ticks.end(), FPS), c.frames_shown);
        EXPECT_TRUE(shows_background({0, 100, WIDTH, HEIGHT - 100}, sky_image));
    }
}

TEST_F(Play, SteeringOntoTheBalloonWinsInTheLandingBand) {
    Round round = clear_round(1);
    script::on_tick = steer_onto_the_balloon;
    EXPECT_EQ(play_round(round, random_numbers), Outcome::won);
    EXPECT_EQ(round.vexlo_y, 840);
    EXPECT_EQ(script::ticks.size(), 839u);
}

TEST_F(Play, EscapeAndAnotherKeyInOneBatchPauseAndResumeAtOnce) {
    Round round = clear_round(1);
    // Starts at -1, so that a tick 6 that never comes cannot pass for a count of sounds.
    int sounds_after = -1;
    script::on_tick = [&](int tick) {
        // Both keys are in the queue before the next frame reads it, so that frame takes them as
        // one batch: Escape pauses and the other key resumes.
        if (tick == 5) {
            script::push_key(SDLK_ESCAPE);
            script::push_key(SDLK_a);
        }
        if (tick == 6) {
            sounds_after = sounds_playing(menu_sound);
        }
    };
    play_round(round, random_numbers);
    // One menu sound for the pause and one for the resume; a count of 1 would mean that one of the
    // keys was lost.
    EXPECT_EQ(sounds_after, 2);
    EXPECT_FALSE(IS_PAUSED);
    EXPECT_EQ(std::count(script::ticks.begin(), script::ticks.end(), FPS / 2), 0);
    // The same 960 ticks as a round left alone: a pause that is over within its own batch costs no
    // frame.
    EXPECT_EQ(script::ticks.size(), 960u);
}

TEST_F(Play, APauseHoldsEveryValueWhileTheListsMayGrow) {
    Round round = round_at_start(4);
    // Gives the variable its type and a first value; the values compared against are those taken
    // at tick 101.
    auto before = vexlo_state(round);
    std::vector<Obstacle> clouds;
    std::vector<Bird> birds;
    int paused_ticks = 0;
    bool resumed_by_arrow = false;
    script::on_tick = [&](int tick) {
        if (tick == 100) {
            script::push_key(SDLK_ESCAPE);
        } else if (tick == 101) {
            // The frame after Escape is paused: everything stands as it was.
            EXPECT_TRUE(IS_PAUSED);
            before = vexlo_state(round);
            clouds = round.obstacles;
            birds = round.birds;
        } else if (tick > 101 && tick < 160) {
            ++paused_ticks;
            // The rate last asked of the pacer is half the normal one, which is how a paused frame
            // shows in the ticks.
            EXPECT_EQ(script::ticks.back(), FPS / 2);
            EXPECT_EQ(vexlo_state(round), before);
            // Clouds may be added during a pause, so only those known at tick 101 are compared, by
            // index. This check keeps the index within the list, and the comparison also requires
            // new clouds to go to the end.
            ASSERT_GE(round.obstacles.size(), clouds.size());
            for (size_t i = 0; i < clouds.size(); ++i) {
                EXPECT_EQ(obstacle_state(round.obstacles[i]), obstacle_state(clouds[i]));
            }
            for (size_t i = 0; i < birds.size(); ++i) {
                EXPECT_EQ(bird_state(round.birds[i]), bird_state(birds[i]));
            }
            if (tick == 159) {
                // Resuming with an arrow key steers in the same frame.
                script::push_key(SDLK_RIGHT);
                // The pushed event ends the pause, while the held state is what steers; a real key
                // press gives the game both.
                script::held.right = true;
            }
        } else if (tick == 160) {
            // Worked out here because the round plays on and changes these values before
            // play_round returns. One frame of steering from rest gives a speed of 0.5, and one
            // frame of falling adds 1 to y.
            resumed_by_arrow =
                !IS_PAUSED && round.vexlo_vel == 0.5 && round.vexlo_y == std::get<1>(before) + 1;
            script::held.right = false;
        }
    };
    play_round(round, random_numbers);
    // Ticks 102 to 159 make 58. The checks in the callback would pass unnoticed if those ticks
    // never came, so their number is checked too.
    EXPECT_EQ(paused_ticks, 58);
    EXPECT_TRUE(resumed_by_arrow);
    EXPECT_FALSE(IS_PAUSED);
}

TEST_F(Play, ThePausedFrameShowsTheVeilAndItsLineOverTheSkyAlone) {
    Round round = clear_round(1);
    bool checked = false;
    script::on_tick = [&](int tick) {
        if (tick == 300) {
            script::push_key(SDLK_ESCAPE);
        } else if (tick == 301) {
            // The balloon's place and Vexlo's are veiled sky now.
            SDL_Surface* veiled = SDL_ConvertSurface(sky_image, sky_image->format, 0);
            // The expected picture is built on a copy, since drawing the veil onto sky_image
            // itself would change the sky for whatever is drawn or compared later.
            SDL_BlitSurface(veil_image, nullptr, veiled, nullptr);
            EXPECT_TRUE(shows_background({round.balloon_x, 860, 100, 50}, veiled));
            EXPECT_TRUE(shows_background({640, round.vexlo_y, 20, 20}, veiled));
            // Rendered only for its size, from which the centred position is worked out.
            SDL_Surface* line = render_text(FONT, "Press any key to continue", BLACK);
            EXPECT_TRUE(shows_text(FONT, "Press any key to continue", BLACK,
                                   WIDTH / 2 - line->w / 2, HEIGHT / 2 - line->h / 2, veiled));
            SDL_FreeSurface(line);
            SDL_FreeSurface(veiled);
            checked = true;
            // Escape counts as any other key while paused. Without a key the round would stand
            // still and play_round would not return.
            script::push_key(SDLK_ESCAPE);
        }
    };
    play_round(round, random_numbers);
    EXPECT_TRUE(checked);
}

TEST_F(Play, OtherKeysDoNothingUnlessPaused) {
    Round round = clear_round(1);
    script::on_tick = [&](int tick) {
        if (tick == 3) {
            script::push_key(SDLK_a);
            script::push_key(SDLK_SPACE);
            script::push_click();
        }
    };
    play_round(round, random_numbers);
    EXPECT_EQ(sounds_playing(menu_sound), 0);
    // Had one of these inputs paused the round, the count would differ from the 960 ticks of an
    // undisturbed fall.
    EXPECT_EQ(script::ticks.size(), 960u);
}

TEST_F(Play, AGameWonThenLostShowsBothScreensAndSetsTheRecord) {
    // game_loop makes its own rounds, so clear_round cannot take the clouds out here. The expected
    // course, a win after 839 frames, holds for the numbers this seed gives.
    random_numbers.seed(99);
    std::vector<std::string> seen;
    int round_two_first_tick = 0;
    script::on_tick = [&](int tick) {
        // `seen` tells the callbacks where the game is: empty during round 1 and its win screen,
        // holding "win" from then until the loss.
        if (seen.empty()) {
            steer_onto_the_balloon(tick);
            if (tick == 1) {
                EXPECT_TRUE(hud_shows_round(1));
                EXPECT_TRUE(hud_shows_no_record());
            }
        } else if (round_two_first_tick == 0) {
            // Ticks count on across rounds, so the first one after the win screen is 839 + 1 =
            // 840.
            round_two_first_tick = tick;
            EXPECT_TRUE(hud_shows_round(2));
            EXPECT_TRUE(hud_shows_no_record());
        }
    };
    // Runs when a message screen finds nothing to take and has to wait; the press pushed at the
    // end of each branch is what lets the game go on.
    script::on_wait = [&] {
        if (seen.empty()) {
            EXPECT_TRUE(shows_text(FONT, "You win!", WHITE, centred_x(FONT, "You win!"), 320,
                                   next_round_image));
            EXPECT_TRUE(shows_text(FONT, "Get ready for round 2. Press any key to continue.", WHITE,
                                   centred_x(FONT, "Get ready for round 2. Press any key to "
                                                   "continue."),
                                   370, next_round_image));
            EXPECT_EQ(sounds_playing(win_sound), 1);
            seen.push_back("win");
            script::held.right = false;
            script::push_key(SDLK_RETURN);
        } else {
            EXPECT_EQ(sounds_playing(lose_sound), 1);
            EXPECT_TRUE(shows_text(FONT, "You lost, but Vexlo never loses!", WHITE,
                                   centred_x(FONT, "You lost, but Vexlo never loses!"), 320,
                                   lose_menu_image));
            // The record is already set while the loss screen is up, not only once it is
            // dismissed.
            EXPECT_EQ(RECORD_NUMBER, 2);
            seen.push_back("loss");
            script::push_click();
        }
    };
    game_loop();
    EXPECT_EQ((std::vector<std::string>{"win", "loss"}), seen);
    EXPECT_EQ(round_two_first_tick, 840) << "839 frames of round 1, then round 2 begins";
    EXPECT_EQ(RECORD_NUMBER, 2);
}

TEST_F(Play, TheRecordIsTheLatestLostRoundShownFromTheFirstFrame) {
    RECORD_NUMBER = 4;
    bool first_frame_checked = false;
    script::on_tick = [&](int tick) {
        if (tick == 1) {
            first_frame_checked = hud_shows_round(1) && hud_shows_record(4);
        }
    };
    // Nothing steers, so round 1 is lost and its loss screen is the one to dismiss.
    script::on_wait = [] { script::push_key(SDLK_SPACE); };
    game_loop();
    EXPECT_TRUE(first_frame_checked);
    EXPECT_EQ(RECORD_NUMBER, 1) << "a lower round replaces a higher one";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own with the same reset
// around each.
class MessageScreen : public Play {};

TEST_F(MessageScreen, APressWaitingInTheQueueDismissesItAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> push;
    };
    const Case cases[] = {
        {"key", [] { script::push_key(SDLK_a); }},
        {"click", [] { script::push_click(SDL_BUTTON_RIGHT); }},
    };
    for (const Case& c : cases) {
        script::reset();
        c.push();
        int waits = 0;
        script::on_wait = [&] { ++waits; };
        draw_message("You win!", "Get ready for round 2. Press any key to continue.",
                     next_round_image);
        // The press was queued before the screen opened, so the screen must find it without
        // waiting even once.
        EXPECT_EQ(waits, 0) << c.name;
    }
}

TEST_F(MessageScreen, EventsAfterTheDismissingPressAreDropped) {
    script::push_key(SDLK_a);
    script::push_click();
    script::push_key(SDLK_ESCAPE);
    draw_message("You lost, but Vexlo never loses!", "Click to return to the main menu.",
                 lose_menu_image);
    std::vector<SDL_Event> rest;
    // Anything left here would reach the next state of the game: the Escape, for one, would pause
    // the round that follows a win.
    take_events(rest);
    EXPECT_TRUE(rest.empty());
}

TEST_F(MessageScreen, ReleasesAndMotionDoNotDismissIt) {
    script::push_key_release(SDLK_a);
    script::push_motion();
    int waits = 0;
    script::on_wait = [&] {
        ++waits;
        // The first wait brings only another motion, which must lead to a second wait; the click
        // then ends it. Fewer than two waits would mean that a release or a motion dismissed the
        // screen.
        if (waits == 1) {
            script::push_motion();
        } else {
            script::push_click();
        }
    };
    draw_message("You win!", "x", next_round_image);
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(
        shows_text(FONT, "You win!", WHITE, centred_x(FONT, "You win!"), 320, next_round_image));
}

using PlayExit = Play;

// A close request ends the process at once from play, pause and a message screen, and
// plays no menu sound.
TEST_F(PlayExit, ACloseRequestEndsTheGameWithStatusZeroFromEveryState) {
    // Each statement runs in a child process, so its script and its exit do not touch this test or
    // the next statement. The pattern is matched against what the child writes to standard error,
    // here the report made at exit.
    EXPECT_EXIT(
        {
            script::on_tick = [](int tick) {
                if (tick == 10) {
                    script::push_close_request();
                }
            };
            report_menu_sounds_at_exit();
            game_loop();
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 0")
        << "in play";
    EXPECT_EXIT(
        {
            script::on_tick = [](int tick) {
                if (tick == 10) {
                    // Escape starts a menu sound of its own, and as the pacer does not sleep it
                    // may still be playing ten ticks later.
                    script::push_key(SDLK_ESCAPE);
                } else if (tick == 20) {
                    // Only what the close request itself might start counts.
                    stop_sounds();
                    report_menu_sounds_at_exit();
                    script::push_close_request();
                }
            };
            game_loop();
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 0")
        << "in pause";
    // No keys are held, so the round is lost and the first wait is the loss screen's.
    EXPECT_EXIT(
        {
            script::on_wait = [] { script::push_close_request(); };
            report_menu_sounds_at_exit();
            game_loop();
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 0")
        << "on the loss screen";
}

} // namespace
