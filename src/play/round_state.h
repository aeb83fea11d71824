// The records of one round: Vexlo, the balloon, the gas clouds and the birds.
#pragma once

#include "shell/random.h"

#include <SDL2/SDL.h>
#include <vector>

// One gas cloud.
struct Obstacle {
    int x;
    int y;
    int frame;
    double timer;
    double animation_speed;
    int speed;
};

enum class Direction { left, right };

// One bird.
struct Bird {
    int y;
    int speed;
    int frame;
    double timer;
    double animation_speed;
    Direction direction;
    int x;
    const std::vector<SDL_Surface*>* sprites;
};

// Everything a round is made of; the round set-up makes it afresh for every round.
struct Round {
    int round_number;

    double vexlo_x;
    int vexlo_y;
    int vexlo_width;
    int vexlo_height;
    int vexlo_fall_speed;
    int vexlo_max_speed;
    double vexlo_vel;
    double vexlo_acc;
    double vexlo_fri;
    int vexlo_frame;
    double vexlo_animation_speed;
    double vexlo_timer;

    int balloon_x;
    int balloon_y;
    int balloon_width;
    int balloon_height;
    int balloon_speed;

    int max_obstacles;
    std::vector<Obstacle> obstacles;
    std::vector<Bird> birds;
};
