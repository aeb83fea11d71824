// Rounds for the benchmarks of play: at their start, or held at their full quotas.
#pragma once

#include "play/hazards.h"
#include "play/round.h"
#include "shell/settings.h"

// Vexlo falls from here in the middle of the window; every hazard below stays under it.
inline constexpr int VEXLO_Y = 100;

// A round at its start, or with its lists at their full quotas. The clouds and birds are
// spread over the window from y = 250 down, so that every one of them is really drawn and
// none touches Vexlo, however far the fastest cloud rises in one frame.
inline Round round_at(int round_number, bool full) {
    Rng rng(round_number);
    Round round{};
    set_up_round(round, round_number);
    round.vexlo_y = VEXLO_Y;
    if (!full) {
        return round;
    }
    for (int i = 0; i < round.max_obstacles; ++i) {
        Obstacle obstacle = create_obstacle(round_number, rng);
        obstacle.x = 30 + (i * 97) % (WIDTH - 100);
        obstacle.y = 250 + (i * 53) % (HEIGHT - 350);
        round.obstacles.push_back(obstacle);
    }
    for (int i = 0; round_number >= 3 && i < round_number / 2; ++i) {
        Bird bird = create_bird(round.vexlo_y, rng);
        bird.x = 100 + (i * 211) % (WIDTH - 200);
        bird.y = 250 + (i * 89) % (HEIGHT - 400);
        round.birds.push_back(bird);
    }
    return round;
}
