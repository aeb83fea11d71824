// Gamepads in every screen, with virtual pads plugged in and pulled out while the real
// screens run: the main menu, the rules screen, play and the message screen.
#include "platform/events.h"
#include "platform/pad.h"
#include "platform/window.h"
#include "play/round.h"
#include "screens/menu.h"
#include "screens/task.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/state.h"
#include "support/frames.h"
#include "support/game_media.h"
#include "support/menu_pass.h"
#include "support/pads.h"
#include "support/rounds.h"
#include "support/script.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr auto A = SDL_CONTROLLER_BUTTON_A;
constexpr auto B = SDL_CONTROLLER_BUTTON_B;
constexpr auto X = SDL_CONTROLLER_BUTTON_X;
constexpr auto Y = SDL_CONTROLLER_BUTTON_Y;
constexpr auto BACK = SDL_CONTROLLER_BUTTON_BACK;
constexpr auto START = SDL_CONTROLLER_BUTTON_START;
constexpr auto UP = SDL_CONTROLLER_BUTTON_DPAD_UP;
constexpr auto DOWN = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
constexpr auto LEFT = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
constexpr auto RIGHT = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
constexpr auto STICK_X = SDL_CONTROLLER_AXIS_LEFTX;
constexpr auto STICK_Y = SDL_CONTROLLER_AXIS_LEFTY;

// Thrown from the pacer's tick to end a round early.
struct Stop {};
// Thrown from the scripted wait once a script is used up: the menu never returns.
struct ScriptEnded {};

class PadTest : public testing::Test {
  protected:
    int games = 0;

    void SetUp() override {
        script::reset();
        IS_PAUSED = false;
        RECORD_NUMBER.reset();
        random_numbers.seed(2024);
        games = 0;
        // A game that a test's Escape has paused goes on at the next key.
        script::on_tick = [](int) {
            if (IS_PAUSED) {
                script::push_key(SDLK_a);
            }
        };
        // Forget the menu's band and the option a pad marked: the pointer moved, over no band.
        handle_menu_pass({0, 0}, [] { script::push_motion(); });
        stop_sounds();
    }
    void TearDown() override {
        unplug_all();
        script::reset();
    }

    // Plugs in a pad that an earlier batch has opened, as a screen's batch opens it: SDL
    // reports the buttons of open pads only.
    static SDL_JoystickID plugged_in() {
        SDL_JoystickID pad = pads::attach();
        std::vector<SDL_Event> opened;
        take_events(opened);
        return pad;
    }

    // Pulls out every pad and lets the game close them.
    static void unplug_all() {
        pads::detach_all();
        std::vector<SDL_Event> rest;
        take_events(rest);
    }

    // Plays a round until a tick throws Stop or the round ends.
    static void play(Round& round) {
        try {
            play_round(round, random_numbers);
        } catch (const Stop&) {
        }
    }
};

// A round with no gas clouds: its course depends on the controls alone.
Round clear_round() {
    Round round = round_at_start(1);
    round.max_obstacles = 0;
    return round;
}

int paused_frames() {
    return int(std::count(script::ticks.begin(), script::ticks.end(), FPS / 2));
}

using PadEvents = PadTest;

// A batch keeps the pad's presses and releases and a push of the stick past the dead zone,
// in order among the keys, and drops the joystick events beneath them, the rest of the
// sticks' motion and the plug events of a joystick that is no pad.
TEST_F(PadEvents, ABatchKeepsPressesAndStickPushesInOrderAndDropsTheRest) {
    SDL_JoystickID pad = pads::attach();
    std::vector<SDL_Event> batch;
    take_events(batch);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].type, SDL_CONTROLLERDEVICEADDED);

    script::push_key(SDLK_a);
    pads::tap(pad, A);
    pads::tilt(pad, STICK_X, 30000);
    pads::tilt(pad, STICK_Y, 30000);
    SDL_GameControllerUpdate();
    pads::tilt(pad, STICK_Y, 31000);
    pads::tilt(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_GameControllerUpdate();
    pads::detach(pads::attach_joystick());
    script::push_key(SDLK_b);
    take_events(batch);

    ASSERT_EQ(batch.size(), 5u);
    EXPECT_TRUE(is_key_press(batch[0], SDLK_a));
    EXPECT_TRUE(is_pad_press(batch[1], A));
    // One reading of a pad reports its axes before its buttons.
    EXPECT_TRUE(is_pad_down(batch[2]));
    EXPECT_FALSE(is_pad_up(batch[2]));
    EXPECT_EQ(batch[3].type, SDL_CONTROLLERBUTTONUP);
    EXPECT_TRUE(is_key_press(batch[4], SDLK_b));
}

using PadInPlay = PadTest;

// Vexlo starts the frame at a velocity of 2: friction leaves 1.9, Left 1.5, Right 2.5, and
// both held cancel at 2.
TEST_F(PadInPlay, TheDpadAndTheStickPastTheDeadZoneSteerAlongWithTheArrowKeys) {
    using Set = std::function<void(SDL_JoystickID, SDL_JoystickID)>;
    struct Case {
        const char* what;
        HeldKeys keys;
        Set set;
        double velocity;
    };
    auto stick = [](SDL_GameControllerAxis axis, Sint16 value) -> Set {
        return [=](SDL_JoystickID pad, SDL_JoystickID) { pads::tilt(pad, axis, value); };
    };
    auto button = [](SDL_GameControllerButton pressed) -> Set {
        return [=](SDL_JoystickID pad, SDL_JoystickID) { pads::hold(pad, pressed); };
    };
    const Case cases[] = {
        {"nothing held", {false, false}, [](SDL_JoystickID, SDL_JoystickID) {}, 1.9},
        {"d-pad Left", {false, false}, button(LEFT), 1.5},
        {"d-pad Right", {false, false}, button(RIGHT), 2.5},
        {"stick left to the dead zone's edge", {false, false}, stick(STICK_X, -8192), 1.9},
        {"stick left just past it", {false, false}, stick(STICK_X, -8193), 1.5},
        {"stick right to the dead zone's edge", {false, false}, stick(STICK_X, 8192), 1.9},
        {"stick right just past it", {false, false}, stick(STICK_X, 8193), 2.5},
        {"stick fully left", {false, false}, stick(STICK_X, -32768), 1.5},
        {"stick fully up", {false, false}, stick(STICK_Y, -32768), 1.9},
        {"right stick fully left", {false, false}, stick(SDL_CONTROLLER_AXIS_RIGHTX, -32768), 1.9},
        {"the Left key with the d-pad's Right", {true, false}, button(RIGHT), 2.0},
        {"the Right key with the stick right", {false, true}, stick(STICK_X, 32767), 2.5},
        {"d-pad Left on one pad and the stick right on another",
         {false, false},
         [](SDL_JoystickID first, SDL_JoystickID second) {
             pads::hold(first, LEFT);
             pads::tilt(second, STICK_X, 20000);
         },
         2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Plugged in before the round: its first frame opens both pads and reads them.
        SDL_JoystickID first = pads::attach();
        SDL_JoystickID second = pads::attach();
        c.set(first, second);
        script::held = c.keys;
        Round round = clear_round();
        round.vexlo_vel = 2.0;
        double velocity = 0;
        script::on_tick = [&](int) {
            velocity = round.vexlo_vel;
            throw Stop{};
        };
        play(round);
        EXPECT_DOUBLE_EQ(velocity, c.velocity);
        EXPECT_FALSE(IS_PAUSED);
        unplug_all();
    }
}

TEST_F(PadInPlay, StartPausesAndResumesAsEscapeDoesAndAnyOtherButtonResumes) {
    using Act = std::function<void(SDL_JoystickID)>;
    struct Case {
        const char* what;
        Act at_5;
        Act at_10;
        int paused_frames;
        int sounds;
    };
    auto tap = [](std::vector<SDL_GameControllerButton> buttons) -> Act {
        return [=](SDL_JoystickID pad) {
            for (SDL_GameControllerButton button : buttons) {
                pads::tap(pad, button);
            }
        };
    };
    const Act escape = [](SDL_JoystickID) { script::push_key(SDLK_ESCAPE); };
    const Act key = [](SDL_JoystickID) { script::push_key(SDLK_a); };
    const Act nothing = [](SDL_JoystickID) {};
    const Case cases[] = {
        {"Start, then Start", tap({START}), tap({START}), 5, 2},
        {"Start, then A", tap({START}), tap({A}), 5, 2},
        {"Start, then the d-pad's Left", tap({START}), tap({LEFT}), 5, 2},
        {"Start, then a key", tap({START}), key, 5, 2},
        {"Escape, then B", escape, tap({B}), 5, 2},
        {"Start and A in one batch", tap({START, A}), nothing, 0, 2},
        {"other buttons while playing", tap({A, B, X, Y, BACK, UP, DOWN}), nothing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SDL_JoystickID pad = pads::attach();
        Round round = clear_round();
        script::on_tick = [&](int tick) {
            if (tick == 5) {
                c.at_5(pad);
            } else if (tick == 10) {
                c.at_10(pad);
            } else if (tick == 20) {
                throw Stop{};
            }
        };
        play(round);
        EXPECT_EQ(paused_frames(), c.paused_frames);
        EXPECT_EQ(sounds_playing(menu_sound), c.sounds);
        EXPECT_FALSE(IS_PAUSED);
        unplug_all();
    }
}

TEST_F(PadInPlay, APadPulledOutPausesTheRoundWithoutASound) {
    struct Case {
        const char* what;
        std::function<void(int tick)> act;
        int paused_frames;
        int sounds;
    };
    // Each case plugs its devices in before the round; a key at tick 12 resumes any pause.
    SDL_JoystickID first = 0;
    SDL_JoystickID second = 0;
    const Case cases[] = {
        {"pulled out in play",
         [&](int tick) {
             if (tick == 5) {
                 pads::detach(first);
             }
         },
         7, 1},
        {"pulled out while paused",
         [&](int tick) {
             if (tick == 3) {
                 pads::tap(first, START);
             } else if (tick == 6) {
                 pads::detach(first);
             }
         },
         9, 2},
        {"one of two pulled out",
         [&](int tick) {
             if (tick == 5) {
                 pads::detach(second);
             }
         },
         7, 1},
        {"a joystick that is no pad pulled out",
         [&](int tick) {
             if (tick == 3) {
                 pads::detach(pads::attach_joystick());
             } else if (tick == 5) {
                 pads::detach(pads::attach_joystick());
             }
         },
         0, 0},
        {"a pad plugged in and pulled out between two frames",
         [&](int tick) {
             if (tick == 5) {
                 pads::detach(pads::attach());
             }
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        first = pads::attach();
        second = pads::attach();
        Round round = clear_round();
        int sounds_while_paused = -1;
        script::on_tick = [&](int tick) {
            c.act(tick);
            if (tick == 11) {
                sounds_while_paused = sounds_playing(menu_sound);
            } else if (tick == 12) {
                script::push_key(SDLK_a);
            } else if (tick == 20) {
                throw Stop{};
            }
        };
        play(round);
        EXPECT_EQ(paused_frames(), c.paused_frames);
        EXPECT_EQ(sounds_playing(menu_sound), c.sounds);
        // The pull-out itself is silent; only the key that resumes plays a sound.
        EXPECT_EQ(sounds_while_paused, c.paused_frames > 0 ? c.sounds - 1 : 0);
        unplug_all();
    }
}

TEST_F(PadInPlay, APadPluggedInMidRoundSteersAtOnceAndStopsSteeringWhenPulledOut) {
    Round round = clear_round();
    SDL_JoystickID pad = 0;
    std::vector<double> velocities;
    script::on_tick = [&](int tick) {
        velocities.push_back(round.vexlo_vel);
        if (tick == 5) {
            pad = pads::attach();
            pads::hold(pad, RIGHT);
        } else if (tick == 10) {
            pads::detach(pad);
        } else if (tick == 12) {
            script::push_key(SDLK_a);
        } else if (tick == 13) {
            throw Stop{};
        }
    };
    play(round);
    // Frames 6 to 10 steer right; 11 and 12 are paused; 13 resumes with nothing held.
    const std::vector<double> expected = {0, 0, 0, 0, 0, 0.5, 1.0, 1.5, 2.0, 2.5, 2.5, 2.5, 2.4};
    EXPECT_EQ(velocities, expected);
}

using PadOnMessageScreen = PadTest;

TEST_F(PadOnMessageScreen, AnyButtonOfAnyPadDismissesIt) {
    SDL_JoystickID first = plugged_in();
    SDL_JoystickID second = plugged_in();
    for (SDL_GameControllerButton button :
         {A, B, X, Y, BACK, START, UP, LEFT, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
          SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
        for (SDL_JoystickID pad : {first, second}) {
            SCOPED_TRACE(std::string(SDL_GameControllerGetStringForButton(button)) + " on pad " +
                         std::to_string(pad));
            pads::tap(pad, button);
            int waits = 0;
            script::on_wait = [&] {
                ++waits;
                script::push_click();
            };
            draw_message("You win!", "Get ready for round 2. Press any key to continue.",
                         next_round_image);
            EXPECT_EQ(waits, 0);
            std::vector<SDL_Event> release;
            take_events(release);
        }
    }
}

// Each wait of the screen gets one more thing to do from a pad; only the click at the end
// dismisses it.
TEST_F(PadOnMessageScreen, ReleasesSticksTriggersAndPlugEventsDoNotDismissIt) {
    SDL_JoystickID pad = 0;
    const std::vector<std::function<void()>> steps = {
        [&] { pad = pads::attach(); },
        [&] { pads::tilt(pad, STICK_X, -32768); },
        [&] { pads::tilt(pad, STICK_Y, 32767); },
        [&] { pads::tilt(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); },
        [&] { pads::detach(pad); },
        [] { script::push_click(); },
    };
    size_t waits = 0;
    script::on_wait = [&] { steps.at(waits++)(); };
    draw_message("You lost, but Vexlo never loses!", "Click to return to the main menu.",
                 lose_menu_image);
    EXPECT_EQ(waits, steps.size());
}

TEST_F(PadOnMessageScreen, APadPluggedInWhileItWaitsDismissesItWithItsFirstPress) {
    SDL_JoystickID pad = 0;
    int waits = 0;
    script::on_wait = [&] {
        if (++waits == 1) {
            pad = pads::attach();
        } else {
            pads::hold(pad, B);
        }
    };
    draw_message("You win!", "x", next_round_image);
    EXPECT_EQ(waits, 2);
}

using PadOnRulesScreen = PadTest;

TEST_F(PadOnRulesScreen, BOrBackReturnsWithTheMenuSoundAndOtherButtonsDoNothing) {
    struct Case {
        const char* what;
        std::vector<SDL_GameControllerButton> buttons;
        // Queued after the buttons; the rules screen returns on it if on nothing earlier.
        bool escape_after;
        int sounds;
    };
    const Case cases[] = {
        {"B", {B}, false, 1},
        {"Back", {BACK}, false, 1},
        {"B and Back in one batch", {B, BACK}, false, 2},
        {"A, Start, X, Y and the d-pad", {A, START, X, Y, UP, DOWN, LEFT, RIGHT}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SDL_JoystickID pad = plugged_in();
        for (SDL_GameControllerButton button : c.buttons) {
            pads::tap(pad, button);
        }
        pads::tilt(pad, STICK_Y, 32767);
        if (c.escape_after) {
            script::push_key(SDLK_ESCAPE);
        }
        int waits = 0;
        script::on_wait = [&] {
            ++waits;
            script::push_key(SDLK_ESCAPE);
        };
        draw_task();
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(sounds_playing(menu_sound), c.sounds);
        unplug_all();
    }
}

using PadOnMenu = PadTest;

// The option beside which the triangle stands in the window, 1 to 3, or 0 for none; -1 when
// there is more than one.
int marked_option() {
    SDL_Surface* title = render_text(FONT, "Plumadrift", BLACK);
    int top = HEIGHT / 2 - title->h;
    SDL_FreeSurface(title);
    int marked = 0;
    for (int k = 1; k <= 3; ++k) {
        // Just left of the triangle's upright edge at x 555, at its middle row.
        SDL_Color color = pixel_at(screen, 553, top + 50 * k + 15);
        if (color.r == 0 && color.g == 0 && color.b == 0) {
            marked = marked == 0 ? k : -1;
        }
    }
    return marked;
}

const SDL_Point REST = {640, 300};

TEST_F(PadOnMenu, UpAndDownMoveTheTriangleOneOptionWithTheHoverSound) {
    SDL_JoystickID pad = pads::attach();
    handle_menu_pass(REST, [] {});
    menu::draw_menu(&REST);
    EXPECT_EQ(marked_option(), 0) << "a pad plugged in changes nothing";
    struct Step {
        const char* what;
        std::function<void()> act;
        int marked;
        int sounds;
    };
    auto tap = [&](SDL_GameControllerButton button) {
        return [&, button] { pads::tap(pad, button); };
    };
    auto stick = [&](SDL_GameControllerAxis axis, Sint16 value) {
        return [&, axis, value] { pads::tilt(pad, axis, value); };
    };
    const Step steps[] = {
        {"d-pad Down from no option marks the first", tap(DOWN), 1, 1},
        {"d-pad Down", tap(DOWN), 2, 1},
        {"d-pad Down again", tap(DOWN), 3, 1},
        {"d-pad Down at the bottom", tap(DOWN), 3, 0},
        {"stick pushed up", stick(STICK_Y, -32768), 2, 1},
        {"stick held up", stick(STICK_Y, -20000), 2, 0},
        {"stick back at the centre", stick(STICK_Y, 0), 2, 0},
        {"stick up to the dead zone's edge", stick(STICK_Y, -8192), 2, 0},
        {"stick up just past it", stick(STICK_Y, -8193), 1, 1},
        {"stick straight over to down", stick(STICK_Y, 32767), 2, 1},
        {"stick pushed sideways", stick(STICK_X, 32767), 2, 0},
        {"d-pad Up", tap(UP), 1, 1},
        {"d-pad Up at the top", tap(UP), 1, 0},
        {"d-pad Left and Right",
         [&] {
             pads::tap(pad, LEFT);
             pads::tap(pad, RIGHT);
         },
         1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        handle_menu_pass(REST, step.act);
        menu::draw_menu(&REST);
        EXPECT_EQ(marked_option(), step.marked);
        EXPECT_EQ(sounds_playing(menu_sound), step.sounds);
        stop_sounds();
    }
}

TEST_F(PadOnMenu, TheFirstMoveStartsFromThePointersBandOrElseFromAnEnd) {
    struct Case {
        const char* what;
        int pointer_y;
        SDL_GameControllerButton button;
        int marked;
        int sounds;
    };
    const Case cases[] = {
        {"Up over no band", 300, UP, 3, 1},           {"Down over no band", 700, DOWN, 1, 1},
        {"Down from the task band", 565, DOWN, 3, 1}, {"Up from the task band", 565, UP, 1, 1},
        {"Up from the play band", 505, UP, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SDL_JoystickID pad = pads::attach();
        SDL_Point at = {640, c.pointer_y};
        handle_menu_pass(at, [] { script::push_motion(); });
        stop_sounds();
        handle_menu_pass(at, [&] { pads::tap(pad, c.button); });
        menu::draw_menu(&at);
        EXPECT_EQ(marked_option(), c.marked);
        EXPECT_EQ(sounds_playing(menu_sound), c.sounds);
        unplug_all();
    }
}

TEST_F(PadOnMenu, TheTriangleFollowsThePointerAgainOnceItMoves) {
    SDL_JoystickID pad = pads::attach();
    SDL_Point at = {640, 615};
    handle_menu_pass(at, [] { script::push_motion(); });
    menu::draw_menu(&at);
    EXPECT_EQ(marked_option(), 3) << "the pointer on 3. Exit";
    handle_menu_pass(at, [&] { pads::tap(pad, UP); });
    menu::draw_menu(&at);
    EXPECT_EQ(marked_option(), 2) << "the pad moved it up, the pointer stays";
    handle_menu_pass(at, [] { script::push_key(SDLK_4); });
    at = {640, 505};
    handle_menu_pass(at, [] {});
    menu::draw_menu(&at);
    EXPECT_EQ(marked_option(), 2) << "a key and a pass without events leave it";
    handle_menu_pass(at, [] { script::push_motion(); });
    menu::draw_menu(&at);
    EXPECT_EQ(marked_option(), 1) << "the pointer moved onto 1. Play";
}

enum class Action { none, game, rules, leave };

TEST_F(PadOnMenu, AOrStartChoosesTheMarkedOptionAsItsKeyWould) {
    struct Case {
        const char* what;
        int pointer_y;
        int downs;
        SDL_GameControllerButton button;
        Action action;
    };
    const Case cases[] = {
        {"A on 1. Play", 300, 1, A, Action::game},
        {"Start on 2. Task", 300, 2, START, Action::rules},
        {"A on 3. Exit", 300, 3, A, Action::leave},
        {"A with nothing marked, the pointer in the task band", 565, 0, A, Action::rules},
        {"Start with nothing marked, the pointer in the exit band", 615, 0, START, Action::leave},
        {"A with nothing marked, the pointer clear of the bands", 300, 0, A, Action::none},
        {"B on 1. Play", 300, 1, B, Action::none},
        {"X on 1. Play", 300, 1, X, Action::none},
        {"Back on 2. Task", 300, 2, BACK, Action::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A game that starts runs until Vexlo falls off; a click dismisses its loss screen.
        script::on_wait = [this] {
            ++games;
            script::push_click();
        };
        SDL_JoystickID pad = pads::attach();
        SDL_Point at = {640, c.pointer_y};
        handle_menu_pass(at, [] { script::push_motion(); });
        for (int i = 0; i < c.downs; ++i) {
            handle_menu_pass(at, [&] { pads::tap(pad, DOWN); });
        }
        stop_sounds();
        auto press = [&] { pads::tap(pad, c.button); };
        if (c.action == Action::leave) {
            EXPECT_EXIT(
                {
                    report_menu_sounds_at_exit();
                    handle_menu_pass(at, press);
                },
                testing::ExitedWithCode(0), "menu sounds cut off: 1");
            unplug_all();
            continue;
        }
        // A waiting Escape would end a rules screen at once; a game it pauses goes on at the
        // next key; the menu does nothing with it.
        handle_menu_pass(at, press, [] { script::push_key(SDLK_ESCAPE); });
        std::vector<SDL_Event> left;
        take_events(left);
        EXPECT_EQ(games, c.action == Action::game ? 1 : 0);
        EXPECT_EQ(left.empty() && games == 0, c.action == Action::rules);
        // The button's own sound; then the rules screen's for the Escape, or a game's for the
        // pause and the resume.
        int sounds = c.action == Action::none ? 0 : c.action == Action::game ? 3 : 2;
        EXPECT_EQ(sounds_playing(menu_sound), sounds);
        unplug_all();
    }
}

// As with a key, a close request later in the batch keeps a game from starting, and one
// after the press that dismisses a message screen still ends the game.
TEST_F(PadOnMenu, ACloseRequestLaterInTheBatchIsHonoured) {
    SDL_JoystickID pad = plugged_in();
    handle_menu_pass(REST, [&] { pads::tap(pad, DOWN); });
    stop_sounds();
    EXPECT_EXIT(
        {
            report_menu_sounds_at_exit();
            handle_menu_pass(
                REST,
                [&] {
                    pads::tap(pad, A);
                    script::push_close_request();
                },
                [] { script::push_key(SDLK_ESCAPE); });
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 2");
    EXPECT_EXIT(
        {
            report_menu_sounds_at_exit();
            pads::tap(pad, B);
            script::push_close_request();
            draw_message("You win!", "x", next_round_image);
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 0");
}

bool shows_title(const char* title) {
    int height = 0;
    TTF_SizeUTF8(FONT, title, nullptr, &height);
    return shows_text(FONT, title, BLACK, centred_x(FONT, title), HEIGHT / 2 - height,
                      main_menu_image);
}

// What a waiting screen showed: the menu's marked option (or -1 for the rules screen) and
// how many menu sounds had played.
struct Seen {
    int marked;
    int sounds;
};

bool operator==(const Seen& a, const Seen& b) {
    return a.marked == b.marked && a.sounds == b.sounds;
}

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << (seen.marked < 0 ? "rules" : "menu, marked " + std::to_string(seen.marked))
         << ", " << seen.sounds << " sounds}";
}

// The menu's own loop, from an empty queue: each time a screen waits, the test notes what
// it shows and gives the next step.
TEST_F(PadOnMenu, PadsPluggedInAndPulledOutWhileTheMenuAndTheRulesScreenWait) {
    script::pointer = REST;
    SDL_JoystickID pad = 0;
    const std::vector<std::function<void()>> steps = {
        [&] { pad = pads::attach(); },  [&] { pads::tap(pad, DOWN); },
        [&] { pads::detach(pad); },     [] { script::push_key(SDLK_2); },
        [&] { pad = pads::attach(); },  [&] { pads::detach(pad); },
        [&] { pad = pads::attach(); },  [&] { pads::tap(pad, BACK); },
        [&] { pads::tap(pad, START); },
    };
    std::vector<Seen> seen;
    script::on_wait = [&] {
        bool rules = shows_title("Game Task");
        seen.push_back({rules ? -1 : marked_option(), sounds_playing(menu_sound)});
        if (seen.size() > steps.size()) {
            throw ScriptEnded{};
        }
        steps[seen.size() - 1]();
    };
    script::on_tick = [](int) { throw Stop{}; };
    try {
        menu::main();
    } catch (const ScriptEnded&) {
    } catch (const Stop&) {
        ++games;
    }
    const std::vector<Seen> expected = {
        {0, 0},  // plugged in
        {0, 0},  // Down marks 1. Play
        {1, 1},  // pulled out; the mark stays
        {1, 1},  // key 2
        {-1, 2}, // plugged in at the rules screen
        {-1, 2}, // pulled out there
        {-1, 2}, // plugged in again
        {-1, 2}, // Back returns to the menu
        {1, 3},  // Start on 1. Play starts a game
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(games, 1);
    EXPECT_EQ(sounds_playing(menu_sound), 4);
}

} // namespace
