#include "play/hazards.h"

#include "platform/draw.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/settings.h"

#include <algorithm>

// Gas clouds are made and recycled across the window, below it.
static constexpr int OBSTACLE_LEFTMOST = 30;
static constexpr int OBSTACLE_RIGHTMOST = WIDTH - 30;
// A cloud whose top edge is more than this far above the window is recycled.
static constexpr int OBSTACLE_GONE_ABOVE = 80;
static constexpr int OBSTACLE_SIZE = 40;
static constexpr int BIRD_WIDTH = 30;
static constexpr int BIRD_HEIGHT = 20;
static constexpr int BIRD_SPEED = 4;
// Birds wait out of sight by up to a third of the window's width before they come in.
static constexpr int BIRD_FAR_LEFT = -(WIDTH / 3);
static constexpr int BIRD_FAR_RIGHT = WIDTH + WIDTH / 3;
// A recycled bird comes back at a height from here to 150 pixels above the bottom.
static constexpr int BIRD_HIGHEST = 50;
static constexpr int BIRD_LOWEST = HEIGHT - 150;
static constexpr double HAZARD_ANIMATION_SPEED = 0.1;

Obstacle create_obstacle(int round_number, Rng& rng) {
    Obstacle obstacle{};
    obstacle.x = random_between(rng, OBSTACLE_LEFTMOST, OBSTACLE_RIGHTMOST);
    obstacle.y = random_between(rng, HEIGHT, 2 * HEIGHT);
    obstacle.frame = random_between(rng, 0, GAS_FRAMES - 1);
    obstacle.timer = 0;
    obstacle.animation_speed = HAZARD_ANIMATION_SPEED;
    obstacle.speed = INITIAL_OBSTACLE_SPEED + round_number;
    return obstacle;
}

Bird create_bird(int vexlo_y, Rng& rng) {
    Bird bird{};
    int lowest = std::max(vexlo_y, HEIGHT);
    bird.y = random_between(rng, std::min(vexlo_y + 20, lowest), lowest);
    bird.speed = BIRD_SPEED;
    bird.frame = 0;
    bird.timer = 0;
    bird.animation_speed = HAZARD_ANIMATION_SPEED;
    bird.direction = random_between(rng, 0, 1) == 0 ? Direction::left : Direction::right;
    if (bird.direction == Direction::right) {
        bird.x = random_between(rng, BIRD_FAR_LEFT, 0);
        bird.sprites = &bird_sprites_right;
    } else {
        bird.x = random_between(rng, WIDTH, BIRD_FAR_RIGHT);
        bird.sprites = &bird_sprites_left;
    }
    return bird;
}

// One count is drawn per frame, not one per record, so a list fills at a random pace and
// never holds more than its quota.
void top_up_obstacles(Round& round, Rng& rng) {
    int count = random_between(rng, 0, round.max_obstacles - int(round.obstacles.size()));
    for (int i = 0; i < count; ++i) {
        round.obstacles.push_back(create_obstacle(round.round_number, rng));
    }
}

void top_up_birds(Round& round, Rng& rng) {
    if (round.round_number < 3) {
        return;
    }
    int num_birds = round.round_number / 2;
    int count = random_between(rng, 0, num_birds - int(round.birds.size()));
    for (int i = 0; i < count; ++i) {
        round.birds.push_back(create_bird(round.vexlo_y, rng));
    }
}

// The timer is a double: ten steps of 0.1 stay just below 1, so the image changes on every
// eleventh step.
static void animate(int& frame, double& timer, double animation_speed, int frames) {
    timer += animation_speed;
    if (timer >= 1) {
        timer = 0;
        frame = (frame + 1) % frames;
    }
}

void step_obstacles(Round& round, Rng& rng) {
    for (Obstacle& obstacle : round.obstacles) {
        obstacle.y -= obstacle.speed;
        if (obstacle.y + OBSTACLE_GONE_ABOVE < 0) {
            obstacle.x = random_between(rng, OBSTACLE_LEFTMOST, OBSTACLE_RIGHTMOST);
            obstacle.y = random_between(rng, HEIGHT, 2 * HEIGHT);
        }
        animate(obstacle.frame, obstacle.timer, obstacle.animation_speed, GAS_FRAMES);
    }
}

// The two sides differ: a left-flying bird is recycled as soon as it is wholly out of sight,
// a right-flying one only 30 pixels beyond the edge, and it may come back inside the window.
void step_birds(Round& round, Rng& rng) {
    for (Bird& bird : round.birds) {
        if (bird.direction == Direction::left) {
            bird.x -= bird.speed;
            if (bird.x < -BIRD_WIDTH) {
                bird.x = random_between(rng, WIDTH, BIRD_FAR_RIGHT);
                bird.y = random_between(rng, BIRD_HIGHEST, BIRD_LOWEST);
            }
        } else {
            bird.x += bird.speed;
            if (bird.x > WIDTH + BIRD_WIDTH) {
                bird.x = random_between(rng, BIRD_FAR_LEFT, 0);
                bird.y = random_between(rng, BIRD_HIGHEST, BIRD_LOWEST);
            }
        }
        animate(bird.frame, bird.timer, bird.animation_speed, BIRD_FRAMES);
    }
}

// Strict comparisons on the unrounded position: boxes that share only an edge do not touch.
static bool touches_vexlo(const Round& round, int x, int y, int width, int height) {
    return round.vexlo_x < x + width && round.vexlo_x + round.vexlo_width > x &&
           round.vexlo_y < y + height && round.vexlo_y + round.vexlo_height > y;
}

bool test_obstacle_contact(const Round& round) {
    return std::any_of(round.obstacles.begin(), round.obstacles.end(), [&](const Obstacle& o) {
        return touches_vexlo(round, o.x, o.y, OBSTACLE_SIZE, OBSTACLE_SIZE);
    });
}

bool test_bird_contact(const Round& round) {
    return std::any_of(round.birds.begin(), round.birds.end(), [&](const Bird& bird) {
        return touches_vexlo(round, bird.x, bird.y, BIRD_WIDTH, BIRD_HEIGHT);
    });
}

void draw_obstacles(const Round& round) {
    for (const Obstacle& obstacle : round.obstacles) {
        draw_image(gas_sprites[obstacle.frame], obstacle.x, obstacle.y);
    }
}

void draw_birds(const Round& round) {
    for (const Bird& bird : round.birds) {
        draw_image((*bird.sprites)[bird.frame], bird.x, bird.y);
    }
}
