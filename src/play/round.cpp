#include "play/round.h"

#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "platform/window.h"
#include "platform/window_state.h"
#include "play/hazards.h"
#include "play/player.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/sounds.h"
#include "shell/state.h"

// Seeded from the system's entropy, so that every run differs.
Rng random_numbers{std::random_device{}()};

void set_up_round(Round& round, int round_number) {
    round.round_number = round_number;
    reset_player_and_balloon(round);
    round.max_obstacles = round_number * 2;
    round.obstacles.clear();
    round.birds.clear();
}

// The round line stands 10 pixels from the top-right corner, the record line under it.
void draw_hud(int round_number) {
    SDL_Surface* line = kept_line(FONT, "Round " + std::to_string(round_number), BLACK);
    draw_image(line, WIDTH - line->w - 10, 10);
    if (RECORD_NUMBER) {
        line = kept_line(SMALL_FONT, "Record " + std::to_string(*RECORD_NUMBER), BLACK);
        draw_image(line, WIDTH - line->w - 12, 50);
    }
}

void handle_play_events(const std::vector<SDL_Event>& batch) {
    for (const SDL_Event& event : batch) {
        if (is_close_request(event)) {
            quit_game();
        }
        if (is_key_press(event, SDLK_ESCAPE) || is_pad_press(event, SDL_CONTROLLER_BUTTON_START)) {
            IS_PAUSED = !IS_PAUSED;
            play_sound(menu_sound);
        } else if ((is_key_press(event) || is_pad_press(event)) && IS_PAUSED) {
            IS_PAUSED = false;
            play_sound(menu_sound);
        } else if ((is_focus_loss(event) || is_pad_removed(event)) && !IS_PAUSED) {
            // The player is elsewhere, or a pad pulled out has left them without the
            // controls: the round waits for them, silently.
            IS_PAUSED = true;
        }
    }
}

void draw_paused_frame() {
    draw_image(veil_image, 0, 0);
    SDL_Surface* line = kept_line(FONT, "Press any key to continue", BLACK);
    draw_image(line, WIDTH / 2 - line->w / 2, HEIGHT / 2 - line->h / 2);
}

// A contact outranks a landing: the hazard tests run first.
Outcome advance_round(Round& round, HeldKeys held, Rng& rng) {
    step_player(round, held);
    step_balloon(round);
    step_obstacles(round, rng);
    step_birds(round, rng);
    if (test_obstacle_contact(round) || test_bird_contact(round)) {
        return Outcome::lost;
    }
    if (test_landing(round)) {
        return Outcome::won;
    }
    if (test_fall_off(round)) {
        return Outcome::lost;
    }
    return Outcome::none;
}

void draw_world(const Round& round) {
    draw_balloon(round);
    draw_obstacles(round);
    draw_birds(round);
    draw_vexlo(round);
}

// The only part of play that talks to the devices: events, held keys, presenting, pacing.
Outcome play_round(Round& round, Rng& rng) {
    static std::vector<SDL_Event> batch;
    for (;;) {
        // Nobody sees a paused round in a minimized window: nothing is drawn or shown, and
        // the round sleeps until an event that a batch keeps. The events are handled as a
        // paused frame handles them: a key resumes, a close request ends the game. Once the
        // window shows again, the next pass shows the paused frame at once.
        if (IS_PAUSED && window_minimized()) {
            wait_events(batch);
            handle_play_events(batch);
            continue;
        }
        draw_background(sky_image);
        draw_hud(round.round_number);
        top_up_obstacles(round, rng);
        top_up_birds(round, rng);
        take_events(batch);
        handle_play_events(batch);
        if (IS_PAUSED) {
            draw_paused_frame();
            present_frame();
            clock_tick(FPS / 2);
            continue;
        }
        Outcome outcome = advance_round(round, held_with_pads(read_held_keys()), rng);
        if (outcome != Outcome::none) {
            return outcome;
        }
        draw_world(round);
        present_frame();
        clock_tick(FPS);
    }
}

void game_loop() {
    Round round{};
    int round_number = 1;
    for (;;) {
        set_up_round(round, round_number);
        if (play_round(round, random_numbers) == Outcome::lost) {
            RECORD_NUMBER = round_number;
            play_sound(lose_sound);
            draw_message("You lost, but Vexlo never loses!", "Click to return to the main menu.",
                         lose_menu_image);
            return;
        }
        play_sound(win_sound);
        draw_message("You win!",
                     "Get ready for round " + std::to_string(round_number + 1) +
                         ". Press any key to continue.",
                     next_round_image);
        ++round_number;
    }
}

// Drawn once; then the wait sleeps on the event queue, and shows the same picture again
// whenever the window was uncovered, restored or resized. The press that dismisses the
// screen ends it at once, and the events taken with it that come after it are dropped,
// except that a close request among them still ends the game.
void draw_message(const std::string& text, const std::string& subtext, SDL_Surface* screen_image,
                  SDL_Color color) {
    draw_background(screen_image);
    draw_text_centred(FONT, text, color, HEIGHT / 3);
    draw_text_centred(FONT, subtext, color, HEIGHT / 3 + 50);
    present_frame();
    std::vector<SDL_Event> batch;
    take_events(batch);
    for (;;) {
        bool show_again = false;
        for (const SDL_Event& event : batch) {
            if (is_close_request(event)) {
                quit_game();
            }
            if (is_key_press(event) || is_button_press(event) || is_pad_press(event)) {
                if (close_request_follows(batch, event)) {
                    quit_game();
                }
                return;
            }
            show_again = show_again || is_window_change(event);
        }
        if (show_again) {
            present_frame();
        }
        wait_events(batch);
    }
}
