#include "play/player.h"

#include "platform/draw.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/settings.h"

#include <algorithm>
#include <cmath>

void reset_player_and_balloon(Round& round) {
    round.vexlo_x = WIDTH / 2;
    round.vexlo_y = 0;
    round.vexlo_width = 20;
    round.vexlo_height = 20;
    round.vexlo_fall_speed = 1;
    round.vexlo_max_speed = 10;
    round.vexlo_vel = 0;
    round.vexlo_acc = 0.5;
    round.vexlo_fri = 0.1;
    round.vexlo_frame = 0;
    round.vexlo_animation_speed = 0.2;
    round.vexlo_timer = 0;

    round.balloon_x = WIDTH / 2 - 50;
    round.balloon_y = HEIGHT - 100;
    round.balloon_width = 100;
    round.balloon_height = 50;
    round.balloon_speed = 3;
}

// Friction and the speed limit act on the velocity; the walls stop the position but leave
// the velocity as it is. Both key tests look at the position before this frame's move.
void step_player(Round& round, HeldKeys held) {
    int right_wall = WIDTH - round.vexlo_width;
    if (held.left && round.vexlo_x > 0) {
        round.vexlo_vel -= round.vexlo_acc;
    }
    if (held.right && round.vexlo_x < right_wall) {
        round.vexlo_vel += round.vexlo_acc;
    }
    if (!held.left && !held.right) {
        if (round.vexlo_vel > 0) {
            round.vexlo_vel = std::max(round.vexlo_vel - round.vexlo_fri, 0.0);
        } else if (round.vexlo_vel < 0) {
            round.vexlo_vel = std::min(round.vexlo_vel + round.vexlo_fri, 0.0);
        }
    }
    round.vexlo_vel =
        std::clamp(round.vexlo_vel, double(-round.vexlo_max_speed), double(round.vexlo_max_speed));
    round.vexlo_y += round.vexlo_fall_speed;
    round.vexlo_x += round.vexlo_vel;
    if (round.vexlo_x > right_wall) {
        round.vexlo_x = right_wall;
    } else if (round.vexlo_x < 0) {
        round.vexlo_x = 0;
    }
    round.vexlo_timer += round.vexlo_animation_speed;
    if (round.vexlo_timer >= 1) {
        round.vexlo_timer = 0;
        round.vexlo_frame = (round.vexlo_frame + 1) % VEXLO_FRAMES;
    }
}

// The turn looks at the moved position and does not push the balloon back, so it turns one
// pixel beyond each edge of the window.
void step_balloon(Round& round) {
    round.balloon_x += round.balloon_speed;
    if (round.balloon_x <= 0 || round.balloon_x + round.balloon_width >= WIDTH) {
        round.balloon_speed = -round.balloon_speed;
    }
}

bool test_landing(const Round& round) {
    int bottom = round.vexlo_y + round.vexlo_height;
    return bottom >= round.balloon_y && bottom <= round.balloon_y + round.balloon_height &&
           round.vexlo_x + round.vexlo_width > round.balloon_x &&
           round.vexlo_x < round.balloon_x + round.balloon_width;
}

bool test_fall_off(const Round& round) {
    return round.vexlo_y > HEIGHT;
}

void draw_balloon(const Round& round) {
    draw_image(balloon_image, round.balloon_x, round.balloon_y);
}

// Vexlo is drawn at the whole pixel its box starts in: vexlo_x is never negative, so that
// is vexlo_x with the fraction dropped. The tests keep using the unrounded value.
void draw_vexlo(const Round& round) {
    draw_image(vexlo_sprites[round.vexlo_frame], int(std::floor(round.vexlo_x)), round.vexlo_y);
}
