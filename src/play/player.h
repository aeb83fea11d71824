// Vexlo and the balloon: their start values, their steps per frame, the two tests that end
// a round, and their drawing.
#pragma once

#include "platform/held_keys.h"
#include "play/round_state.h"

void reset_player_and_balloon(Round& round);
// Steers Vexlo by the held arrow keys, lets it fall one pixel and animates it.
void step_player(Round& round, HeldKeys held);
void step_balloon(Round& round);
// True when Vexlo's box lies on the balloon's: a won round.
bool test_landing(const Round& round);
// True when Vexlo has fallen past the bottom of the window: a lost game.
bool test_fall_off(const Round& round);
void draw_balloon(const Round& round);
void draw_vexlo(const Round& round);
