// The main menu and the rules screen, driven through their event handling with the game's
// real screens behind them.
#include "platform/events.h"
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
#include "support/script.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

class Menu : public testing::Test {
  protected:
    int games = 0;

    void SetUp() override {
        script::reset();
        games = 0;
        IS_PAUSED = false;
        RECORD_NUMBER.reset();
        // Every game that starts runs until Vexlo falls off and its loss screen is
        // dismissed by a click.
        script::on_wait = [this] {
            ++games;
            script::push_click();
        };
        // A game that an Escape left in the queue has paused goes on at the next key.
        script::on_tick = [](int) {
            if (IS_PAUSED) {
                script::push_key(SDLK_a);
            }
        };
        // Forget the band the pointer was last found in.
        handle_menu_pass({0, 0}, [] { script::push_motion(); });
        stop_sounds();
    }
    void TearDown() override { script::reset(); }
};

enum class Action { none, game, rules, leave };

TEST_F(Menu, HoverBandsDecideWhatAPressDoesWhateverThePointersX) {
    struct Case {
        int y;
        Action action;
    };
    const Case cases[] = {{479, Action::none},  {480, Action::game},  {530, Action::game},
                          {531, Action::none},  {549, Action::none},  {550, Action::rules},
                          {580, Action::rules}, {581, Action::none},  {599, Action::none},
                          {600, Action::leave}, {630, Action::leave}, {631, Action::none}};
    for (int x : {0, WIDTH - 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("pointer at (" + std::to_string(x) + ", " + std::to_string(c.y) + ")");
            SetUp();
            SDL_Point at = {x, c.y};
            handle_menu_pass(at, [] { script::push_motion(); });
            stop_sounds();
            if (c.action == Action::leave) {
                EXPECT_EXIT(
                    {
                        report_menu_sounds_at_exit();
                        handle_menu_pass(at, [] { script::push_click(); });
                    },
                    testing::ExitedWithCode(0), "menu sounds cut off: 0");
                continue;
            }
            // A waiting Escape would end a rules screen at once; elsewhere it does nothing.
            handle_menu_pass(
                at, [] { script::push_click(); }, [] { script::push_key(SDLK_ESCAPE); });
            EXPECT_EQ(games, c.action == Action::game ? 1 : 0);
            std::vector<SDL_Event> left;
            take_events(left);
            // The rules screen is the one that takes the Escape without starting a game.
            bool rules_shown = left.empty() && games == 0;
            EXPECT_EQ(rules_shown, c.action == Action::rules);
            // The press makes no sound of its own. The Escape behind it closes the rules
            // screen with one sound, or pauses a game, whose next key resumes it: two.
            int expected = c.action == Action::none ? 0 : c.action == Action::game ? 2 : 1;
            EXPECT_EQ(sounds_playing(menu_sound), expected);
        }
    }
}

TEST_F(Menu, TwoPressesInOneBatchStartTwoGamesJudgedOnTheFirstPointerPosition) {
    script::on_tick = [](int) { script::pointer = {0, 0}; };
    handle_menu_pass({640, 500}, [] {
        script::push_click();
        script::push_click();
    });
    EXPECT_EQ(games, 2);
}

TEST_F(Menu, TheHoverSoundPlaysOncePerPassAndOnlyWhenTheBandChanges) {
    handle_menu_pass({100, 560}, [] {
        script::push_motion();
        script::push_motion();
        script::push_motion();
    });
    EXPECT_EQ(sounds_playing(menu_sound), 1) << "entering the task band";
    stop_sounds();
    handle_menu_pass({100, 575}, [] { script::push_motion(); });
    EXPECT_EQ(sounds_playing(menu_sound), 0) << "still in the same band";
    handle_menu_pass({100, 700}, [] {});
    handle_menu_pass({100, 500}, [] {});
    EXPECT_EQ(sounds_playing(menu_sound), 0) << "passes without events change nothing";
    handle_menu_pass({100, 700}, [] { script::push_motion(); });
    EXPECT_EQ(sounds_playing(menu_sound), 0) << "leaving all bands is silent";
    handle_menu_pass({100, 610}, [] { script::push_motion(); });
    EXPECT_EQ(sounds_playing(menu_sound), 1) << "into the exit band";
}

TEST_F(Menu, KeysActWhereverThePointerIs) {
    // With the pointer in the exit band, key 1 starts a game and nothing else; the hover
    // sound for the band and the key's own sound both play.
    handle_menu_pass({640, 615}, [] { script::push_key(SDLK_1); });
    EXPECT_EQ(games, 1);
    EXPECT_EQ(sounds_playing(menu_sound), 2);
    stop_sounds();
    // Key 2 shows the rules screen, which a waiting Escape closes again.
    handle_menu_pass(
        {640, 615}, [] { script::push_key(SDLK_2); }, [] { script::push_key(SDLK_ESCAPE); });
    EXPECT_EQ(sounds_playing(menu_sound), 2) << "key 2 and the rules screen's Escape";
    EXPECT_EQ(games, 1);
    stop_sounds();
    handle_menu_pass({640, 615}, [] {
        script::push_key(SDLK_4);
        script::push_key(SDLK_KP_1);
    });
    EXPECT_EQ(sounds_playing(menu_sound), 0);
    EXPECT_EQ(games, 1);
}

TEST_F(Menu, KeyThreeAndCloseRequestsLeaveWithStatusZero) {
    EXPECT_EXIT(
        {
            report_menu_sounds_at_exit();
            handle_menu_pass({0, 0}, [] { script::push_key(SDLK_3); });
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 1");
    EXPECT_EXIT(
        {
            report_menu_sounds_at_exit();
            handle_menu_pass({640, 500}, [] { script::push_close_request(); });
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 1");
}

// The triangle beside an option whose top is at y: rows y + 5 to y + 24, each painted from
// the column given here to column 554, beside the upright edge at x = 555. The point reaches
// column 540 in the two middle rows.
constexpr int TRIANGLE_ROW_STARTS[20] = {554, 552, 551, 549, 548, 546, 545, 543, 542, 540,
                                         540, 542, 543, 545, 546, 548, 549, 551, 552, 554};

// The first pixel of the box around an option's triangle that differs from what it should
// show: the triangle's pixels in black over `plain`, or `plain` alone; empty when none does.
std::string first_wrong_pixel(int option_top, SDL_Surface* plain, bool marked) {
    for (int y = option_top; y < option_top + 30; ++y) {
        int row = y - option_top - 5;
        for (int x = 530; x < 566; ++x) {
            bool inside =
                marked && row >= 0 && row < 20 && x >= TRIANGLE_ROW_STARTS[row] && x <= 554;
            SDL_Color seen = pixel_at(screen, x, y);
            SDL_Color expected = inside ? SDL_Color{0, 0, 0, 255} : pixel_at(plain, x, y);
            if (seen.r != expected.r || seen.g != expected.g || seen.b != expected.b) {
                // Streamed, not joined with +: GCC 12 warns wrongly (-Wrestrict) about the
                // joins once they are inlined in an optimised build.
                std::ostringstream where;
                where << "(" << x << ", " << y << ") is " << int(seen.r) << "," << int(seen.g)
                      << "," << int(seen.b) << (inside ? ", not black" : ", not the background");
                return where.str();
            }
        }
    }
    return "";
}

// Every pixel around each option, at every pointer height from the title's top to below the
// last option: the whole triangle where the option's line spans the pointer, nothing else.
TEST_F(Menu, TheTriangleMarksExactlyTheOptionsWhoseLinesSpanThePointer) {
    SDL_Surface* title = render_text(FONT, "Plumadrift", BLACK);
    int top = HEIGHT / 2 - title->h;
    SDL_FreeSurface(title);
    const char* options[] = {"1. Play", "2. Task", "3. Exit"};
    int heights[3];
    for (int k = 0; k < 3; ++k) {
        TTF_SizeUTF8(FONT, options[k], nullptr, &heights[k]);
    }
    menu::draw_menu(nullptr);
    SDL_Surface* plain = SDL_ConvertSurface(screen, screen->format, 0);
    for (int k = 1; k <= 3; ++k) {
        SDL_Color under_point = pixel_at(plain, 540, top + 50 * k + 15);
        ASSERT_FALSE(under_point.r == 0 && under_point.g == 0 && under_point.b == 0)
            << "the fixture needs a background that is not black under the triangle";
    }
    for (int y = top; y <= top + 220; ++y) {
        SDL_Point pointer = {7, y};
        menu::draw_menu(&pointer);
        for (int k = 1; k <= 3; ++k) {
            int option_top = top + 50 * k;
            bool marked = option_top <= y && y <= option_top + heights[k - 1];
            ASSERT_EQ(first_wrong_pixel(option_top, plain, marked), "")
                << "pointer y " << y << ", option " << k << (marked ? ", marked" : ", unmarked");
        }
    }
    SDL_FreeSurface(plain);
}

class Rules : public Menu {};

TEST_F(Rules, TwoEscapesPlayTwoSoundsAndReturnOnce) {
    script::push_key(SDLK_ESCAPE);
    script::push_key(SDLK_ESCAPE);
    draw_task();
    EXPECT_EQ(sounds_playing(menu_sound), 2);
}

TEST_F(Rules, ClicksArrowsAndDigitsDoNothing) {
    script::push_click();
    script::push_key(SDLK_LEFT);
    script::push_key(SDLK_RIGHT);
    script::push_key(SDLK_1);
    script::push_key(SDLK_2);
    script::push_key(SDLK_3);
    script::push_key(SDLK_ESCAPE);
    draw_task();
    EXPECT_EQ(sounds_playing(menu_sound), 1);
    EXPECT_EQ(games, 0);
    EXPECT_TRUE(script::ticks.empty());
}

TEST_F(Rules, ShowsItsFiveLinesAtTheirPlaces) {
    script::push_key(SDLK_ESCAPE);
    draw_task();
    SDL_Surface* title = render_text(FONT, "Game Task", BLACK);
    int top = HEIGHT / 2 - title->h;
    SDL_FreeSurface(title);
    struct Line {
        const char* text;
        int top;
    };
    const Line lines[] = {{"Game Task", top},
                          {"1. Use Arrow Keys to Move Vexlo Left and Right", top + 100},
                          {"2. Avoid Carbon Dioxide Emissions and Birds on the way", top + 150},
                          {"3. Land Vexlo on the Balloon to Win!", top + 200},
                          {"Press ESC to return to the menu", top + 300}};
    for (const Line& line : lines) {
        EXPECT_TRUE(shows_text(FONT, line.text, BLACK, centred_x(FONT, line.text), line.top,
                               main_menu_image))
            << line.text;
    }
}

TEST_F(Rules, EscapeThenACloseRequestLeavesWithStatusZero) {
    EXPECT_EXIT(
        {
            report_menu_sounds_at_exit();
            script::push_key(SDLK_ESCAPE);
            script::push_close_request();
            draw_task();
        },
        testing::ExitedWithCode(0), "menu sounds cut off: 2");
}

// The press that starts a game or the rules screen here is also the event that brings the
// pointer into a band: the hover sound comes once that screen has returned, not before it.
// A close request inside the screen shows which sounds had started by then: the quit path
// cuts them off.
TEST_F(Menu, TheHoverSoundOfAPressThatStartsAScreenPlaysWhenItReturns) {
    struct Case {
        const char* screen;
        int y;
        // Queued for the screen to end it; a game ends by itself on its loss screen.
        std::function<void()> leave;
        // The screen's own menu sounds and then the hover sound.
        int sounds_after;
        // The screen's own menu sounds alone.
        const char* cut_off_by_close;
    };
    const Case cases[] = {
        {"game", 505, [] {}, 1, "menu sounds cut off: 0"},
        {"rules", 565, [] { script::push_key(SDLK_ESCAPE); }, 2, "menu sounds cut off: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        SetUp();
        int menu_sounds_in_play = 0;
        script::on_tick = [&](int) { menu_sounds_in_play += sounds_playing(menu_sound); };
        handle_menu_pass(
            {640, c.y}, [] { script::push_click(); }, c.leave);
        EXPECT_EQ(menu_sounds_in_play, 0);
        EXPECT_EQ(sounds_playing(menu_sound), c.sounds_after);
        SetUp();
        EXPECT_EXIT(
            {
                report_menu_sounds_at_exit();
                handle_menu_pass(
                    {640, c.y}, [] { script::push_click(); }, [] { script::push_close_request(); });
            },
            testing::ExitedWithCode(0), c.cut_off_by_close);
    }
}

} // namespace
