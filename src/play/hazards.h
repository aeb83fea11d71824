// Gas clouds and birds: making them, filling a round's lists, moving and animating them,
// the contact tests against Vexlo, and their drawing.
#pragma once

#include "play/round_state.h"

Obstacle create_obstacle(int round_number, Rng& rng);
// A bird starts below Vexlo's bottom edge and above the window's bottom edge. In the last
// frames of a fall (vexlo_y above 940) no such place is left: the bird is then made at the
// bottom end of its range, y = max(vexlo_y, HEIGHT), below the window.
Bird create_bird(int vexlo_y, Rng& rng);

// Adds a random number of gas clouds, from none up to what the quota still allows.
void top_up_obstacles(Round& round, Rng& rng);
// From round 3 on, adds a random number of birds, up to the quota of round_number / 2.
void top_up_birds(Round& round, Rng& rng);
// Raises every gas cloud; one that has risen far above the window comes back from below.
void step_obstacles(Round& round, Rng& rng);
// Flies every bird on; one that has left the window comes back on the side it came from.
void step_birds(Round& round, Rng& rng);
// True when a gas cloud's box overlaps Vexlo's.
bool test_obstacle_contact(const Round& round);
// True when a bird's box overlaps Vexlo's.
bool test_bird_contact(const Round& round);
void draw_obstacles(const Round& round);
void draw_birds(const Round& round);
