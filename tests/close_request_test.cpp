// A close request taken in the same batch as a press that would start a game or the rules
// screen, or that dismisses a message screen, still ends the game with status 0: the screen
// does not run and play does not go on.
#include "platform/events.h"
#include "play/round.h"
#include "screens/menu.h"
#include "shell/assets.h"
#include "shell/sounds.h"
#include "shell/state.h"
#include "support/game_media.h"
#include "support/script.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CloseInTheSameBatch : public testing::Test {
  protected:
    void SetUp() override {
        script::reset();
        IS_PAUSED = false;
        RECORD_NUMBER.reset();
        // Should a game start all the same, Vexlo falls off and a click dismisses the loss
        // screen; the Escape a test leaves in the queue pauses it and the next key resumes.
        script::on_wait = [] { script::push_click(); };
        script::on_tick = [](int) {
            if (IS_PAUSED) {
                script::push_key(SDLK_a);
            }
        };
        stop_sounds();
    }
    void TearDown() override { script::reset(); }
};

struct MenuCase {
    const char* name;
    SDL_Point pointer;
    std::function<void()> push;
};

// Each batch would start a game or the rules screen before its close request. Either screen,
// should it run, takes the Escape that arrives after the batch and plays a menu sound for it
// (a game two: pause and resume), so only the batch's own sounds may be cut off: the key's
// or the hover sound of the play or task band, and the close request's.
TEST_F(CloseInTheSameBatch, OnTheMainMenuNoGameOrRulesScreenStarts) {
    const SDL_Point nowhere = {640, 700};
    const MenuCase cases[] = {
        {"key 1", nowhere,
         [] {
             script::push_key(SDLK_1);
             script::push_close_request();
         }},
        {"key 2, its release, then the close request", nowhere,
         [] {
             script::push_key(SDLK_2);
             script::push_key_release(SDLK_2);
             script::push_close_request();
         }},
        {"click in the play band",
         {640, 500},
         [] {
             script::push_click();
             script::push_close_request();
         }},
        {"click in the task band",
         {640, 560},
         [] {
             script::push_click();
             script::push_motion();
             script::push_close_request();
         }},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                report_menu_sounds_at_exit();
                script::pointer = c.pointer;
                c.push();
                std::vector<SDL_Event> batch;
                take_events(batch);
                script::push_key(SDLK_ESCAPE);
                menu::handle_menu_events(c.pointer, batch);
            },
            testing::ExitedWithCode(0), "menu sounds cut off: 2");
    }
}

struct MessageCase {
    const char* name;
    const char* text;
    SDL_Surface** image;
    std::function<void()> push;
};

// The press dismisses the screen and the close request behind it ends the game, with no
// menu sound, as a close request on the message screen does.
TEST_F(CloseInTheSameBatch, AMessageScreenDismissedEndsTheGame) {
    const MessageCase cases[] = {
        {"win screen, key", "You win!", &next_round_image,
         [] {
             script::push_key(SDLK_SPACE);
             script::push_key_release(SDLK_SPACE);
             script::push_close_request();
         }},
        {"loss screen, click", "You lost, but Vexlo never loses!", &lose_menu_image,
         [] {
             script::push_click();
             script::push_close_request();
         }},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                report_menu_sounds_at_exit();
                c.push();
                draw_message(c.text, "subtext", *c.image);
            },
            testing::ExitedWithCode(0), "menu sounds cut off: 0");
    }
}

} // namespace
