// The main menu and the rules screen sleep after a pass that found no events. Driven here
// through the menu's own loop: every time a screen waits on an empty queue, the test notes
// which screen the window shows and how many menu sounds play, then places the pointer and
// queues the next single event of its script. Each event must then act exactly as it did
// when the screens redrew without pause.
#include "platform/events.h"
#include "platform/window.h"
#include "screens/menu.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/state.h"
#include "support/frames.h"
#include "support/game_media.h"
#include "support/script.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum class Shown { menu, rules, other };

enum class Input { key, click, motion, close };

// One event of a script: the pointer moves to `at`, then the event is queued.
struct Step {
    SDL_Point at;
    Input input;
    SDL_Keycode key;
};

// What a waiting screen showed.
struct Seen {
    Shown shown;
    int sounds;
};

bool operator==(const Seen& a, const Seen& b) {
    return a.shown == b.shown && a.sounds == b.sounds;
}

void PrintTo(const Seen& seen, std::ostream* out) {
    const char* names[] = {"menu", "rules", "other"};
    *out << "{" << names[int(seen.shown)] << ", " << seen.sounds << " sounds}";
}

// Thrown from the scripted wait once the script is used up: the menu never returns.
struct ScriptEnded {};

bool shows_title(const char* title) {
    int height = 0;
    TTF_SizeUTF8(FONT, title, nullptr, &height);
    return shows_text(FONT, title, BLACK, centred_x(FONT, title), HEIGHT / 2 - height,
                      main_menu_image);
}

Shown shown_now() {
    if (shows_title("Plumadrift")) {
        return Shown::menu;
    }
    return shows_title("Game Task") ? Shown::rules : Shown::other;
}

class WaitingPasses : public testing::Test {
  protected:
    std::vector<Step> steps;
    std::vector<Seen> seen;

    void SetUp() override {
        script::reset();
        IS_PAUSED = false;
        // Forget the band the pointer was last found in.
        script::push_motion();
        std::vector<SDL_Event> batch;
        take_events(batch);
        menu::handle_menu_events({0, 0}, batch);
        stop_sounds();
        // The pointer rests inside the window, clear of every band.
        script::pointer = {640, 300};
        script::on_wait = [this] {
            seen.push_back({shown_now(), sounds_playing(menu_sound)});
            if (seen.size() > steps.size()) {
                throw ScriptEnded{};
            }
            const Step& step = steps[seen.size() - 1];
            script::pointer = step.at;
            if (step.input == Input::key) {
                script::push_key(step.key);
            } else if (step.input == Input::click) {
                script::push_click();
            } else if (step.input == Input::motion) {
                script::push_motion();
            } else {
                script::push_close_request();
            }
        };
    }
    void TearDown() override { script::reset(); }

    // Runs the menu from an empty queue until the script is used up.
    void run_menu() {
        try {
            menu::main();
        } catch (const ScriptEnded&) {
        }
    }
};

TEST_F(WaitingPasses, EachSingleEventActsAsInABusyPass) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Seen> seen;
    };
    const SDL_Point rest = {640, 300};
    const Case cases[] = {
        {"key 2 shows the rules screen; key 1 there does nothing, Escape returns",
         {{rest, Input::key, SDLK_2}, {rest, Input::key, SDLK_1}, {rest, Input::key, SDLK_ESCAPE}},
         {{Shown::menu, 0}, {Shown::rules, 1}, {Shown::rules, 1}, {Shown::menu, 2}}},
        {"a click in the task band shows the rules screen; the hover sound follows its end",
         {{{640, 560}, Input::click, 0}, {{640, 560}, Input::key, SDLK_ESCAPE}},
         {{Shown::menu, 0}, {Shown::rules, 0}, {Shown::menu, 2}}},
        {"a click between the bands does nothing",
         {{{640, 540}, Input::click, 0}},
         {{Shown::menu, 0}, {Shown::menu, 0}}},
        {"moves into a band, within it, into another and out of all bands",
         {{{640, 610}, Input::motion, 0},
          {{640, 625}, Input::motion, 0},
          {{640, 500}, Input::motion, 0},
          {{640, 700}, Input::motion, 0}},
         {{Shown::menu, 0},
          {Shown::menu, 1},
          {Shown::menu, 1},
          {Shown::menu, 2},
          {Shown::menu, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        steps = c.steps;
        seen.clear();
        run_menu();
        EXPECT_EQ(seen, c.seen);
    }
}

// After a move into the exit band the next frame marks that option, and only it.
TEST_F(WaitingPasses, AMoveIsDrawnByThePassAfterTheWait) {
    steps = {{{640, 610}, Input::motion, 0}};
    run_menu();
    SDL_Surface* drawn = SDL_DuplicateSurface(screen);
    SDL_Point at = {640, 610};
    menu::draw_menu(&at);
    ASSERT_EQ(drawn->h * drawn->pitch, screen->h * screen->pitch);
    EXPECT_EQ(std::memcmp(drawn->pixels, screen->pixels, size_t(drawn->h * drawn->pitch)), 0);
    SDL_FreeSurface(drawn);
}

TEST_F(WaitingPasses, ACloseRequestAfterAWaitLeavesWithStatusZero) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* report;
    };
    const Case cases[] = {
        {"at the menu", {{{640, 300}, Input::close, 0}}, "menu sounds cut off: 1"},
        {"at the rules screen",
         {{{640, 300}, Input::key, SDLK_2}, {{640, 300}, Input::close, 0}},
         "menu sounds cut off: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps = c.steps;
        EXPECT_EXIT(
            {
                report_menu_sounds_at_exit();
                run_menu();
            },
            testing::ExitedWithCode(0), c.report);
    }
}

} // namespace
