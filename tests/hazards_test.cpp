// Gas clouds and birds: how many a round holds and how fast they go, where they come back
// when they leave the window, their animation, and when they touch Vexlo.
#include "play/hazards.h"
#include "play/player.h"
#include "play/round.h"
#include "shell/assets.h"
#include "support/rounds.h"

#include <gtest/gtest.h>

namespace {

// A fresh round 1 with Vexlo's box at (x, y) and no hazards.
Round vexlo_at(double x, int y) {
    // The x is a double because the Contact cases put Vexlo on half pixels. At 99.5 the right edge
    // is 119.5 and overlaps a hazard at 119, while a position cut to 99 would end at 119 and miss
    // it.
    Round round = round_at_start(1);
    round.vexlo_x = x;
    round.vexlo_y = y;
    return round;
}

// Speed 2 is the cloud speed of round 1, and the Step cases count on it for their exact positions.
// The empty braces give frame and timer a defined start, and tests that need other values set them
// afterwards.
Obstacle cloud_at(int x, int y) {
    Obstacle obstacle{};
    obstacle.x = x;
    obstacle.y = y;
    obstacle.animation_speed = 0.1;
    obstacle.speed = 2;
    return obstacle;
}

Bird bird_at(int x, int y, Direction direction = Direction::left) {
    Bird bird{};
    bird.x = x;
    bird.y = y;
    bird.speed = 4;
    bird.animation_speed = 0.1;
    bird.direction = direction;
    // The sprite pointer has to agree with the direction. Step tests compare this address before
    // and after a move, so it must point at the shared lists and not at a copy.
    bird.sprites = direction == Direction::left ? &bird_sprites_left : &bird_sprites_right;
    return bird;
}

// Clouds number twice the round and rise at the round plus one. Birds number half the round,
// rounded down, except that round 2 has none: round 5 gives 10 clouds at speed 6 and 5 / 2 = 2
// birds.
TEST(TopUp, QuotasAndSpeedsByRound) {
    struct Case {
        int round;
        int max_obstacles;
        int cloud_speed;
        int num_birds;
    };
    const Case cases[] = {{1, 2, 2, 0},  {2, 4, 3, 0},  {3, 6, 4, 1},     {4, 8, 5, 2},
                          {5, 10, 6, 2}, {6, 12, 7, 3}, {50, 100, 51, 25}};
    // The seed is fixed, and one generator runs on through all the cases, so adding or moving a
    // case changes the numbers drawn for those after it.
    Rng rng(7);
    for (const Case& c : cases) {
        Round round = round_at_start(c.round);
        EXPECT_EQ(round.max_obstacles, c.max_obstacles);
        // Filling goes at a random pace, so the quota is an upper limit on every frame and is only
        // expected to be reached by the end. Nothing is stepped here, so no record moves while the
        // lists fill.
        for (int frame = 0; frame < 400; ++frame) {
            top_up_obstacles(round, rng);
            top_up_birds(round, rng);
            ASSERT_LE(int(round.obstacles.size()), c.max_obstacles) << "round " << c.round;
            ASSERT_LE(int(round.birds.size()), c.num_birds) << "round " << c.round;
        }
        EXPECT_EQ(int(round.obstacles.size()), c.max_obstacles) << "round " << c.round;
        EXPECT_EQ(int(round.birds.size()), c.num_birds) << "round " << c.round;
        for (const Obstacle& obstacle : round.obstacles) {
            EXPECT_EQ(obstacle.speed, c.cloud_speed);
        }
        // Birds keep speed 4 in every round, unlike clouds. Rounds 1 and 2 have no birds, so this
        // loop has nothing to check there.
        for (const Bird& bird : round.birds) {
            EXPECT_EQ(bird.speed, 4);
        }
    }
}

TEST(TopUp, FillsAtARandomPaceFromNoneToTheQuota) {
    Rng rng(11);
    // Round 6 allows 12 clouds, so counts from 0 to 12 need 13 slots. The size is used as an index
    // without a check; raising the quota means enlarging this vector too.
    std::vector<int> first_frame_counts(13, 0);
    // The generator lives outside the loop. Seeding it anew for each trial would repeat the same
    // first frame 600 times.
    for (int trial = 0; trial < 600; ++trial) {
        Round round = round_at_start(6);
        top_up_obstacles(round, rng);
        ++first_frame_counts[round.obstacles.size()];
    }
    EXPECT_GT(first_frame_counts[0], 0) << "some first frames make no cloud";
    EXPECT_GT(first_frame_counts[12], 0) << "some first frames fill the quota at once";
}

TEST(TopUp, ANewRoundStartsWithEmptyLists) {
    Rng rng(3);
    Round round = round_at_start(4);
    for (int frame = 0; frame < 50; ++frame) {
        top_up_obstacles(round, rng);
        top_up_birds(round, rng);
    }
    // Both lists must hold something before the next round is set up, or finding them empty
    // afterwards would prove nothing.
    ASSERT_FALSE(round.obstacles.empty());
    ASSERT_FALSE(round.birds.empty());
    set_up_round(round, 5);
    EXPECT_TRUE(round.obstacles.empty());
    EXPECT_TRUE(round.birds.empty());
    EXPECT_EQ(round.max_obstacles, 10);
    top_up_obstacles(round, rng);
    for (const Obstacle& obstacle : round.obstacles) {
        // A speed left over from round 4 would be 5, so 6 shows that the new round's value is
        // used.
        EXPECT_EQ(obstacle.speed, 6) << "new clouds rise at the new round's speed";
    }
}

// New and recycled gas clouds wait below the window, anywhere across it.
void expect_below_the_window(const Obstacle& obstacle) {
    // The window is 1280 by 960. Clouds keep 30 pixels from either side and start anywhere from
    // the bottom edge to one more window height below it.
    EXPECT_GE(obstacle.x, 30);
    EXPECT_LE(obstacle.x, 1250);
    EXPECT_GE(obstacle.y, 960);
    EXPECT_LE(obstacle.y, 1920);
}

TEST(Create, ObstaclesStartBelowTheWindowWithinTheirRanges) {
    Rng rng(5);
    for (int i = 0; i < 2000; ++i) {
        Obstacle obstacle = create_obstacle(3, rng);
        expect_below_the_window(obstacle);
        ASSERT_GE(obstacle.frame, 0);
        ASSERT_LE(obstacle.frame, 3);
        ASSERT_EQ(obstacle.timer, 0.0);
    }
}

// The lowest y is 20 below Vexlo's y: 500 gives 520, and 940 gives exactly 960. At 941 the sum
// would pass 960, so both limits become 960. Once Vexlo is below 960 both limits follow Vexlo, as
// 1000 shows.
TEST(Create, BirdsStartBelowVexloOnEitherSide) {
    struct Case {
        int vexlo_y;
        int lowest_y;
        int highest_y;
    };
    // Past 940 no height is left between Vexlo and the bottom edge: the bird is made at
    // the bottom end of its range.
    const Case cases[] = {{0, 20, 960},    {500, 520, 960}, {940, 960, 960},
                          {941, 960, 960}, {960, 960, 960}, {1000, 1000, 1000}};
    Rng rng(9);
    for (const Case& c : cases) {
        // The flags prove that both directions turn up among the 500 birds for each height.
        // Without them, a generator that made birds on one side only would pass every range check.
        bool seen_left = false;
        bool seen_right = false;
        for (int i = 0; i < 500; ++i) {
            Bird bird = create_bird(c.vexlo_y, rng);
            ASSERT_GE(bird.y, c.lowest_y) << "vexlo_y " << c.vexlo_y;
            ASSERT_LE(bird.y, c.highest_y) << "vexlo_y " << c.vexlo_y;
            ASSERT_EQ(bird.frame, 0);
            if (bird.direction == Direction::right) {
                // A bird flying right starts up to 426 pixels left of the window. One flying left
                // mirrors this from the right edge, up to 1280 + 426 = 1706.
                seen_right = true;
                ASSERT_GE(bird.x, -426);
                ASSERT_LE(bird.x, 0);
                ASSERT_EQ(bird.sprites, &bird_sprites_right);
            } else {
                seen_left = true;
                ASSERT_GE(bird.x, 1280);
                ASSERT_LE(bird.x, 1706);
                ASSERT_EQ(bird.sprites, &bird_sprites_left);
            }
        }
        EXPECT_TRUE(seen_left && seen_right);
    }
}

TEST(Step, CloudsRiseAndComeBackFromBelowOnceFarAboveTheWindow) {
    Rng rng(13);
    Round round = round_at_start(1);
    Obstacle goes_on = cloud_at(500, -78);  // -80 after its move
    Obstacle recycled = cloud_at(500, -79); // -81 after its move
    // A newly created cloud has timer 0, so these values show that coming back changes the
    // position but keeps the animation. The timer still advances in the same step, from 0.5 to
    // 0.6.
    recycled.frame = 2;
    recycled.timer = 0.5;
    round.obstacles = {goes_on, recycled};
    step_obstacles(round, rng);
    EXPECT_EQ(round.obstacles[0].y, -80);
    EXPECT_EQ(round.obstacles[0].x, 500);
    const Obstacle& back = round.obstacles[1];
    expect_below_the_window(back);
    EXPECT_EQ(back.frame, 2);
    EXPECT_DOUBLE_EQ(back.timer, 0.6);
    EXPECT_EQ(back.speed, 2);
}

TEST(Step, BirdsComeBackOnTheSideTheyCameFrom) {
    struct Case {
        Direction direction;
        int x_before;
        bool recycled;
        int x_after_low;
        int x_after_high;
    };
    // Each step moves a bird 4 pixels. Flying left, -26 becomes -30 and stays, while -27 becomes
    // -31 and comes back; flying right, the last x that stays is 1310. Equal low and high limits
    // pin the exact x of a bird that was not recycled.
    const Case cases[] = {
        {Direction::left, -26, false, -30, -30},
        {Direction::left, -27, true, 1280, 1706},
        {Direction::right, 1306, false, 1310, 1310},
        {Direction::right, 1307, true, -426, 0},
    };
    Rng rng(17);
    for (const Case& c : cases) {
        Round round = round_at_start(3);
        // Height 900 lies outside the 50 to 810 that a returning bird may get, so the y check also
        // tells whether a new height was drawn.
        Bird bird = bird_at(c.x_before, 900, c.direction);
        bird.frame = 3;
        bird.timer = 0.3;
        round.birds = {bird};
        step_birds(round, rng);
        const Bird& after = round.birds[0];
        EXPECT_GE(after.x, c.x_after_low) << "from x " << c.x_before;
        EXPECT_LE(after.x, c.x_after_high) << "from x " << c.x_before;
        if (c.recycled) {
            EXPECT_GE(after.y, 50);
            EXPECT_LE(after.y, 810);
        } else {
            EXPECT_EQ(after.y, 900);
        }
        EXPECT_EQ(after.direction, c.direction);
        EXPECT_EQ(after.sprites, bird.sprites);
        EXPECT_EQ(after.speed, 4);
        EXPECT_EQ(after.frame, 3);
        EXPECT_DOUBLE_EQ(after.timer, 0.4);
    }
}

TEST(Step, HazardImagesChangeOnEveryEleventhStepAndWrapAround) {
    Rng rng(19);
    Round round = round_at_start(3);
    // The cloud and bird start so far out that 33 steps, 66 pixels for the cloud and 132 for the
    // bird, bring neither to the edge where it would be recycled.
    Obstacle cloud = cloud_at(500, 100000);
    // Starting on the last image, 3 of 0 to 3 here and 4 of 0 to 4 for the bird, makes the very
    // first change test the wrap to 0.
    cloud.frame = 3;
    round.obstacles = {cloud};
    round.birds = {bird_at(100000, 500, Direction::left)};
    round.birds[0].frame = 4;
    for (int step = 1; step <= 33; ++step) {
        step_obstacles(round, rng);
        step_birds(round, rng);
        // Whole division gives 0 for steps 1 to 10 and 1 from step 11. Ten additions of 0.1 stay
        // just under 1.0 in a double, and a regular change every 11 steps needs the timer to
        // restart from zero each time.
        int changes = step / 11;
        EXPECT_EQ(round.obstacles[0].frame, (3 + changes) % 4) << "step " << step;
        EXPECT_EQ(round.birds[0].frame, (4 + changes) % 5) << "step " << step;
    }
}

// The cases follow from the box sizes: Vexlo 20 by 20, a cloud 40 by 40, a bird 30 by 20. At y 80
// a cloud reaches 120 and overlaps Vexlo's top at 100, but a bird ends at exactly 100, and a
// shared edge is no contact.
TEST(Contact, StrictOverlapOnUnroundedValues) {
    struct Case {
        double vexlo_x;
        int x;
        int y;
        bool cloud_touches;
        bool bird_touches;
    };
    const Case cases[] =
        {
            {100, 120, 100, false, false}, // clouds and birds: right of Vexlo, edges shared
            {100, 119, 100, true, true},
            {100, 60, 100, false, false}, // cloud's right edge at Vexlo's left edge
            {100, 61, 100, true, false},
            {100, 70, 100, true, false}, // bird's right edge at Vexlo's left edge
            {100, 71, 100, true, true},
            {100, 100, 120, false, false}, // below, edges shared
            {100, 100, 119, true, true},
            {100, 100, 80, true, false}, // a cloud 40 high still reaches Vexlo from above
            {100, 100, 60, false, false},
            {100, 100, 81, true, true},
            {99.5, 119, 100, true, true},
            {99.5, 120, 100, false, false},
        };
    for (const Case& c : cases) {
        Round with_cloud = vexlo_at(c.vexlo_x, 100);
        with_cloud.obstacles = {cloud_at(c.x, c.y)};
        EXPECT_EQ(test_obstacle_contact(with_cloud), c.cloud_touches)
            << "cloud at (" << c.x << ", " << c.y << "), vexlo_x " << c.vexlo_x;
        Round with_bird = vexlo_at(c.vexlo_x, 100);
        with_bird.birds = {bird_at(c.x, c.y)};
        EXPECT_EQ(test_bird_contact(with_bird), c.bird_touches)
            << "bird at (" << c.x << ", " << c.y << "), vexlo_x " << c.vexlo_x;
    }
}

TEST(Contact, AnyRecordInTheListCounts) {
    Round round = vexlo_at(100, 100);
    // The touching cloud sits in the middle, so a check that looked only at the first or last
    // record would fail.
    round.obstacles = {cloud_at(900, 900), cloud_at(110, 110), cloud_at(300, 300)};
    EXPECT_TRUE(test_obstacle_contact(round));
}

TEST(Contact, TouchingAHazardWhileLandingLosesTheGame) {
    Rng rng(23);
    Round round = round_at_start(3);
    // Only the balloon and the player are stepped for these 839 frames, so no hazards are added or
    // moved before the landing frame.
    for (int frame = 1; frame < 840; ++frame) {
        step_balloon(round);
        step_player(round, {false, false});
    }
    round.vexlo_x = 750;
    // After the next frame Vexlo's box lies on the balloon at (746, 860); a cloud rising
    // 4 pixels ends up right over Vexlo as well.
    round.obstacles = {cloud_at(740, 830)};
    // The cloud moves from 830 to 826 and then covers y 826 to 866 and x 740 to 780, across
    // Vexlo's 750 to 770.
    round.obstacles[0].speed = 4;
    // The copy is the control. Winning without the cloud proves that Vexlo really lands on this
    // frame, so the loss below comes from the cloud and shows that contact outranks landing.
    Round without_cloud = round;
    without_cloud.obstacles.clear();
    EXPECT_EQ(advance_round(without_cloud, {false, false}, rng), Outcome::won);
    EXPECT_EQ(advance_round(round, {false, false}, rng), Outcome::lost);
}

} // namespace
