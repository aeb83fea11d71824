// The round loop: one game of rounds, its frame order, pause, HUD and outcome screens.
#pragma once

#include "platform/held_keys.h"
#include "play/round_state.h"
#include "shell/settings.h"

#include <SDL2/SDL.h>
#include <string>
#include <vector>

enum class Outcome { none, won, lost };

// The random numbers of play, seeded from the system's entropy at start.
extern Rng random_numbers;

// Plays one game from round 1 and returns once a lost game's message has been dismissed.
void game_loop();

// Draws a full-window message once and waits for a key, mouse button or pad button press to
// dismiss it.
void draw_message(const std::string& text, const std::string& subtext, SDL_Surface* screen_image,
                  SDL_Color color = WHITE);

// The stages of a frame, in the order the round loop runs them.
void set_up_round(Round& round, int round_number);
void draw_hud(int round_number);
// Pause and resume on key presses and pad buttons (Start as Escape), a pause when a pad is
// pulled out; a close request ends the game at once.
void handle_play_events(const std::vector<SDL_Event>& batch);
void draw_paused_frame();
// Moves everything by one frame and runs the tests; the first test that reports decides.
Outcome advance_round(Round& round, HeldKeys held, Rng& rng);
void draw_world(const Round& round);
// Runs frames until a test reports; the frame that reports is neither drawn nor presented.
// Paused in a minimized window, it draws nothing and sleeps until an event comes.
Outcome play_round(Round& round, Rng& rng);
