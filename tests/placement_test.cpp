// Where gas clouds and birds are made and where they come back: every random value comes from
// its own range, end to end, and a frame draws its values in a fixed order. The scripted
// random source answers each draw with an end of the range asked for and records the range.
#include "play/hazards.h"
#include "play/round.h"
#include "shell/assets.h"
#include "support/rounds.h"
#include "support/script.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Placement : public testing::Test {
  protected:
    void SetUp() override { script::reset(); }
    void TearDown() override { script::reset(); }
};

using script::End;

// The ranges asked for so far, as "[low, high]" one after the other.
std::string ranges_drawn() {
    std::string text;
    for (const script::Draw& draw : script::draws) {
        text += (text.empty() ? "[" : " [") + std::to_string(draw.low) + ", " +
                std::to_string(draw.high) + "]";
    }
    return text;
}

Obstacle cloud_at(int x, int y, int speed) {
    return {.x = x, .y = y, .frame = 0, .timer = 0, .animation_speed = 0.1, .speed = speed};
}

Bird bird_at(int x, int y, Direction direction) {
    return {.y = y,
            .speed = 4,
            .frame = 0,
            .timer = 0,
            .animation_speed = 0.1,
            .direction = direction,
            .x = x,
            .sprites = direction == Direction::left ? &bird_sprites_left : &bird_sprites_right};
}

TEST_F(Placement, ANewCloudTakesItsPlaceAndImageFromTheEndsOfTheirRanges) {
    struct Case {
        End end;
        int x;
        int y;
        int frame;
    };
    const Case cases[] = {{End::low, 30, 960, 0}, {End::high, 1250, 1920, 3}};
    for (const Case& c : cases) {
        script::reset();
        script::answers = {c.end, c.end, c.end};
        Obstacle cloud = create_obstacle(4, random_numbers);
        EXPECT_EQ(ranges_drawn(), "[30, 1250] [960, 1920] [0, 3]");
        EXPECT_EQ(cloud.x, c.x);
        EXPECT_EQ(cloud.y, c.y);
        EXPECT_EQ(cloud.frame, c.frame);
    }
}

// The height is drawn first, below Vexlo; then the side, which decides the range of x and
// the list of images.
TEST_F(Placement, ANewBirdTakesItsHeightSideAndPlaceFromTheEndsOfTheirRanges) {
    struct Case {
        int vexlo_y;
        std::deque<End> answers;
        const char* ranges;
        int y;
        Direction direction;
        int x;
    };
    const Case cases[] = {
        {0,
         {End::low, End::low, End::low},
         "[20, 960] [0, 1] [1280, 1706]",
         20,
         Direction::left,
         1280},
        {0,
         {End::high, End::low, End::high},
         "[20, 960] [0, 1] [1280, 1706]",
         960,
         Direction::left,
         1706},
        {500,
         {End::low, End::high, End::low},
         "[520, 960] [0, 1] [-426, 0]",
         520,
         Direction::right,
         -426},
        {940,
         {End::high, End::high, End::high},
         "[960, 960] [0, 1] [-426, 0]",
         960,
         Direction::right,
         0},
    };
    for (const Case& c : cases) {
        script::reset();
        script::answers = c.answers;
        Bird bird = create_bird(c.vexlo_y, random_numbers);
        SCOPED_TRACE("vexlo_y " + std::to_string(c.vexlo_y) + ", bird at " + std::to_string(c.x) +
                     ", " + std::to_string(c.y));
        EXPECT_EQ(ranges_drawn(), c.ranges);
        EXPECT_EQ(bird.y, c.y);
        EXPECT_EQ(bird.direction, c.direction);
        EXPECT_EQ(bird.x, c.x);
        EXPECT_EQ(bird.sprites,
                  c.direction == Direction::left ? &bird_sprites_left : &bird_sprites_right);
    }
}

// Each record leaves the window in this step: the cloud rises to y -81, the left-flying bird
// reaches x -31 and the right-flying one x 1311. Each comes back with x drawn, then y.
TEST_F(Placement, ARecycledCloudOrBirdTakesItsNewPlaceFromTheEndsOfItsRanges) {
    struct Case {
        const char* what;
        Round round;
        const char* ranges;
        SDL_Point at_low;
        SDL_Point at_high;
    };
    Round with_cloud = round_at_start(3);
    with_cloud.obstacles = {cloud_at(500, -77, 4)};
    Round with_left_bird = round_at_start(3);
    with_left_bird.birds = {bird_at(-27, 300, Direction::left)};
    Round with_right_bird = round_at_start(3);
    with_right_bird.birds = {bird_at(1307, 300, Direction::right)};
    const Case cases[] = {
        {"cloud", with_cloud, "[30, 1250] [960, 1920]", {30, 960}, {1250, 1920}},
        {"left-flying bird", with_left_bird, "[1280, 1706] [50, 810]", {1280, 50}, {1706, 810}},
        {"right-flying bird", with_right_bird, "[-426, 0] [50, 810]", {-426, 50}, {0, 810}},
    };
    for (const Case& c : cases) {
        for (End end : {End::low, End::high}) {
            SCOPED_TRACE(std::string(c.what) + (end == End::low ? ", low ends" : ", high ends"));
            script::reset();
            script::answers = {end, end};
            Round round = c.round;
            step_obstacles(round, random_numbers);
            step_birds(round, random_numbers);
            EXPECT_EQ(ranges_drawn(), c.ranges);
            SDL_Point expected = end == End::low ? c.at_low : c.at_high;
            SDL_Point seen = round.obstacles.empty()
                                 ? SDL_Point{round.birds[0].x, round.birds[0].y}
                                 : SDL_Point{round.obstacles[0].x, round.obstacles[0].y};
            EXPECT_EQ(seen.x, expected.x);
            EXPECT_EQ(seen.y, expected.y);
        }
    }
}

// Round 5 with 9 of its 10 clouds and 1 of its 2 birds; the first cloud and the bird leave
// the window in the first frame. That frame draws the cloud count and the new cloud's values,
// the bird count and the new bird's values, then the first cloud's new place and the bird's.
TEST_F(Placement, AFrameDrawsTheTopUpsThenTheRecycledRecordsInListOrder) {
    Round round = round_at_start(5);
    round.obstacles = {cloud_at(500, -75, 6)};
    for (int i = 1; i < 9; ++i) {
        round.obstacles.push_back(cloud_at(100 * i, 1900, 6));
    }
    round.birds = {bird_at(-27, 300, Direction::left)};
    script::answers = std::deque<End>(12, End::high);
    std::string first_frame;
    script::on_tick = [&](int tick) {
        if (tick == 1) {
            first_frame = ranges_drawn();
        }
    };
    play_round(round, random_numbers);
    EXPECT_EQ(first_frame, "[0, 1] [30, 1250] [960, 1920] [0, 3] "
                           "[0, 1] [20, 960] [0, 1] [-426, 0] "
                           "[30, 1250] [960, 1920] [1280, 1706] [50, 810]");
}

} // namespace
