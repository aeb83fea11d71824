#include "screens/menu.h"

#include "platform/draw.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "platform/window.h"
#include "play/round.h"
#include "screens/task.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/sounds.h"

#include <algorithm>
#include <vector>

namespace menu {

enum class Option { none, play, task, exit };

// The reference line of the hover bands: the window's middle row.
static constexpr int y_title_position = HEIGHT / 2;
// The option the pointer was last found on; it only decides when the hover sound plays.
static Option current_hovered_option = Option::none;
// The option the pad marked last, beside which the triangle stands instead of following the
// pointer; none until the pad moves the triangle, and again once the pointer moves.
static Option pad_option = Option::none;

// The option whose hover band holds the pointer's height, or none. The bands are fixed
// ranges of y, inclusive at both ends; the pointer's x plays no part.
static Option hovered_option_at(int pointer_y) {
    if (pointer_y >= y_title_position && pointer_y <= y_title_position + 50) {
        return Option::play;
    }
    if (pointer_y >= y_title_position + 70 && pointer_y <= y_title_position + 100) {
        return Option::task;
    }
    if (pointer_y >= y_title_position + 120 && pointer_y <= y_title_position + 150) {
        return Option::exit;
    }
    return Option::none;
}

static void draw_highlight(int option_top) {
    fill_triangle({WIDTH / 2 - 100, option_top + 15}, {WIDTH / 2 - 85, option_top + 5},
                  {WIDTH / 2 - 85, option_top + 25}, BLACK);
}

// The title ends where the window's middle row begins; the options follow 50 pixels apart.
void draw_menu(const SDL_Point* cursor_pos) {
    draw_background(main_menu_image);
    int y_title_position = draw_title("Plumadrift");
    const char* options[] = {"1. Play", "2. Task", "3. Exit"};
    for (int k = 1; k <= 3; ++k) {
        SDL_Surface* option = kept_line(FONT, options[k - 1], BLACK);
        int top = y_title_position + 50 * k;
        bool marked = pad_option != Option::none ? k == int(pad_option)
                                                 : cursor_pos != nullptr && top <= cursor_pos->y &&
                                                       cursor_pos->y <= top + option->h;
        if (marked) {
            draw_highlight(top);
        }
        draw_image(option, WIDTH / 2 - option->w / 2, top);
    }
    present_frame();
}

// A game or the rules screen does not start when a close request follows in the same batch:
// the player has asked to leave, and the close request is handled when its turn comes.
static void run_option(Option option, const std::vector<SDL_Event>& batch, const SDL_Event& event) {
    if (option != Option::exit && close_request_follows(batch, event)) {
        return;
    }
    if (option == Option::play) {
        game_loop();
    } else if (option == Option::task) {
        draw_task();
    } else if (option == Option::exit) {
        quit_game();
    }
}

// The pad moves the triangle one option up (step -1) or down (step 1) from the option it
// marks, or else from the one whose band the pointer is in; from neither, down marks the
// first option and up the last. At the top and at the bottom it stays where it is. A move to
// another option plays the hover sound, as the pointer's entering a band does.
static void move_pad_option(int step, Option hovered_option) {
    Option from = pad_option != Option::none ? pad_option : hovered_option;
    Option to = from == Option::none
                    ? (step > 0 ? Option::play : Option::exit)
                    : Option(std::clamp(int(from) + step, int(Option::play), int(Option::exit)));
    if (to != from) {
        play_sound(menu_sound);
    }
    pad_option = to;
}

// Every event but a close request looks at the hover bands again. A press acts through the
// bands, a key through its digit; a game or the rules screen runs to its end right here, and
// the rest of the batch is handled after it, still against this pass's pointer position,
// unless that rest holds a close request. Pad buttons enter where keys do: A or Start acts on
// the option the pad marks (or else on the one whose band holds the pointer) as its key would.
void handle_menu_events(const SDL_Point& cursor_pos, const std::vector<SDL_Event>& batch) {
    for (const SDL_Event& event : batch) {
        if (is_close_request(event)) {
            play_sound(menu_sound);
            quit_game();
        }
        if (event.type == SDL_MOUSEMOTION) {
            pad_option = Option::none;
        }
        Option hovered_option = hovered_option_at(cursor_pos.y);
        if (hovered_option != Option::none && is_button_press(event)) {
            run_option(hovered_option, batch, event);
        }
        if (hovered_option != current_hovered_option) {
            current_hovered_option = hovered_option;
            if (hovered_option != Option::none) {
                play_sound(menu_sound);
            }
        }
        if (is_key_press(event, SDLK_1) || is_key_press(event, SDLK_2) ||
            is_key_press(event, SDLK_3)) {
            play_sound(menu_sound);
            SDL_Keycode key = event.key.keysym.sym;
            Option chosen = key == SDLK_1   ? Option::play
                            : key == SDLK_2 ? Option::task
                                            : Option::exit;
            run_option(chosen, batch, event);
        }
        if (is_pad_up(event) || is_pad_down(event)) {
            move_pad_option(is_pad_up(event) ? -1 : 1, hovered_option);
        }
        if (is_pad_press(event, SDL_CONTROLLER_BUTTON_A) ||
            is_pad_press(event, SDL_CONTROLLER_BUTTON_START)) {
            Option chosen = pad_option != Option::none ? pad_option : hovered_option;
            if (chosen != Option::none) {
                play_sound(menu_sound);
                run_option(chosen, batch, event);
            }
        }
    }
}

// After a pass that found no events the loop sleeps until one is pending: the picture can
// only change through an event (the pointer moves by motion events, an uncovered window gets
// one), so drawing it again at once would show the same frame. The event is left for the
// next pass, which reads the pointer, draws and takes the batch as every pass does.
void main() {
    std::vector<SDL_Event> batch;
    for (;;) {
        SDL_Point cursor_pos = read_pointer();
        draw_menu(&cursor_pos);
        take_events(batch);
        handle_menu_events(cursor_pos, batch);
        if (batch.empty()) {
            wait_for_event();
        }
    }
}

} // namespace menu
