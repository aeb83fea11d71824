// Vexlo's steering and fall, the balloon's patrol, and the two tests that end a round,
// checked against the figures of the game's design.
#include "play/player.h"
#include "play/round.h"
#include "support/rounds.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test builds a fresh Round with round_at_start, overwrites the fields it cares about, and
// drives it at one of two levels. step_player or step_balloon moves a single part, while
// advance_round runs whole frames and reports an Outcome. Expected values are compared exactly,
// even for doubles, because speed changes in halves, which binary stores without error; friction
// works in tenths, which it cannot store exactly, and has tests of its own.
constexpr HeldKeys NONE{false, false};
constexpr HeldKeys LEFT{true, false};
constexpr HeldKeys RIGHT{false, true};
constexpr HeldKeys BOTH{true, true};

// Only step_player runs here, so the balloon stands still and nothing can end the round, however
// many frames are asked for.
void steer(Round& round, HeldKeys held, int frames) {
    for (int i = 0; i < frames; ++i) {
        step_player(round, held);
    }
}

// Later figures build on these values, such as x 745 in frame 20, which is 640 plus 105.
TEST(Player, StartsAtTheTopInTheMiddleAtRest) {
    Round round = round_at_start(1);
    EXPECT_EQ(round.vexlo_x, 640.0);
    EXPECT_EQ(round.vexlo_y, 0);
    EXPECT_EQ(round.vexlo_vel, 0.0);
    EXPECT_EQ(round.balloon_x, 590);
    EXPECT_EQ(round.balloon_y, 860);
}

TEST(Player, HoldingRightFromRestReachesFullSpeedAndTheWall) {
    struct Case {
        int frame;
        double vel;
        double x;
    };
    // Speed grows by 0.5 before the move, so frame 20 gives 640 + 0.5 * (1 + ... + 20) = 745 at
    // the full speed of 10. Frame 72 would reach 1265 and is held at 1260.
    const Case cases[] = {
        {1, 0.5, 640.5},    {2, 1.0, 641.5},    {20, 10.0, 745.0},  {21, 10.0, 755.0},
        {71, 10.0, 1255.0}, {72, 10.0, 1260.0}, {80, 10.0, 1260.0},
    };
    Round round = round_at_start(1);
    int frame = 0;
    for (const Case& c : cases) {
        // Steps only the frames since the previous case, so the cases must stay in ascending
        // order.
        steer(round, RIGHT, c.frame - frame);
        frame = c.frame;
        EXPECT_EQ(round.vexlo_vel, c.vel) << "frame " << frame;
        EXPECT_EQ(round.vexlo_x, c.x) << "frame " << frame;
        // The fall is one pixel a frame from y 0, whatever the steering does, so y equals the
        // frame count.
        EXPECT_EQ(round.vexlo_y, frame);
    }
}

TEST(Player, FrictionStopsVexloExactly) {
    struct Case {
        double start;
        int frames_to_stop;
    };
    // Taking 0.1 away 100 times from 10.0 leaves a tiny rounding remainder, not zero, so one more
    // frame is needed: 101, and likewise 6 instead of 5 from 0.5.
    for (Case c : {Case{10.0, 101}, Case{0.5, 6}, Case{-10.0, 101}, Case{-0.5, 6}}) {
        Round round = round_at_start(1);
        round.vexlo_x = 300;
        round.vexlo_vel = c.start;
        steer(round, NONE, c.frames_to_stop - 1);
        EXPECT_NE(round.vexlo_vel, 0.0) << "from " << c.start;
        // The remainder must still have the sign of the start: friction may not push Vexlo past
        // rest into the other direction.
        EXPECT_EQ(std::signbit(round.vexlo_vel), std::signbit(c.start));
        step_player(round, NONE);
        EXPECT_EQ(round.vexlo_vel, 0.0) << "from " << c.start;
    }
}

TEST(Player, FrictionFromHalfASpeedFollowsItsSteps) {
    Round round = round_at_start(1);
    round.vexlo_vel = 0.5;
    // The fifth value is written as the subtraction itself because it is a remainder near 3e-17.
    // The sixth frame finds less than one step left and sets exactly zero.
    const double expected[] = {0.4,
                               0.30000000000000004,
                               0.20000000000000004,
                               0.10000000000000003,
                               0.5 - 0.1 - 0.1 - 0.1 - 0.1 - 0.1,
                               0.0};
    for (double vel : expected) {
        step_player(round, NONE);
        EXPECT_EQ(round.vexlo_vel, vel);
    }
}

TEST(Player, AtTheRightWallAtFullSpeed) {
    auto at_wall = [] {
        Round round = round_at_start(1);
        round.vexlo_x = 1260;
        round.vexlo_vel = 10;
        return round;
    };
    Round holding_right = at_wall();
    steer(holding_right, RIGHT, 30);
    EXPECT_EQ(holding_right.vexlo_vel, 10.0);
    EXPECT_EQ(holding_right.vexlo_x, 1260.0);

    // Speed falls from 10 by 0.5 a frame and stays positive until frame 20, so the wall holds x at
    // 1260. Frame 21 gives -0.5 and the first movement, to 1259.5.
    Round turning = at_wall();
    steer(turning, LEFT, 20);
    EXPECT_EQ(turning.vexlo_vel, 0.0);
    EXPECT_EQ(turning.vexlo_x, 1260.0);
    step_player(turning, LEFT);
    EXPECT_EQ(turning.vexlo_x, 1259.5);

    Round letting_go = at_wall();
    steer(letting_go, NONE, 100);
    EXPECT_GT(letting_go.vexlo_vel, 0.0);
    EXPECT_EQ(letting_go.vexlo_x, 1260.0);
    step_player(letting_go, NONE);
    EXPECT_EQ(letting_go.vexlo_vel, 0.0);
    EXPECT_EQ(letting_go.vexlo_x, 1260.0);
}

TEST(Player, BothKeysCancelExceptAtAWall) {
    Round middle = round_at_start(1);
    middle.vexlo_vel = 3;
    steer(middle, BOTH, 5);
    EXPECT_EQ(middle.vexlo_vel, 3.0) << "no friction while keys are held";
    EXPECT_EQ(middle.vexlo_x, 655.0);

    // At x 0 the left key has no effect, so the right key acts alone and gives 0.5.
    Round left_wall = round_at_start(1);
    left_wall.vexlo_x = 0;
    steer(left_wall, BOTH, 1);
    EXPECT_EQ(left_wall.vexlo_vel, 0.5);
    EXPECT_EQ(left_wall.vexlo_x, 0.5);
    steer(left_wall, BOTH, 1);
    EXPECT_EQ(left_wall.vexlo_vel, 0.5) << "off the wall both keys act and cancel again";
}

TEST(Player, SpeedIsLimitedBothWays) {
    Round round = round_at_start(1);
    // Vexlo reaches the wall in frame 74, well within the 100 frames: 105 pixels while speeding up
    // over 20 frames, then 535 at 10 a frame.
    steer(round, LEFT, 100);
    EXPECT_EQ(round.vexlo_vel, -10.0);
    EXPECT_EQ(round.vexlo_x, 0.0);
    EXPECT_EQ(round.vexlo_vel, -10.0) << "the wall leaves the velocity as it is";
}

TEST(Player, ImageChangesEveryFifthFrameEvenAtRest) {
    Round round = round_at_start(1);
    for (int frame = 1; frame <= 30; ++frame) {
        step_player(round, NONE);
        // Frames 1 to 4 show image 0, 5 to 9 image 1, 10 to 14 image 0 again.
        EXPECT_EQ(round.vexlo_frame, (frame / 5) % 2) << "frame " << frame;
    }
}

TEST(Balloon, PatrolsAndTurnsOnePixelBeyondEachEdge) {
    Round round = round_at_start(1);
    int min_x = 10000;
    int max_x = -10000;
    for (int frame = 1; frame <= 985; ++frame) {
        step_balloon(round);
        // The three legs are right from 590, left from 1181 and right again from -1. They meet at
        // the turns: 590 + 3 * 197 = 1181, and 1181 - 3 * 394 = -1.
        int x = frame <= 197   ? 590 + 3 * frame
                : frame <= 591 ? 1181 - 3 * (frame - 197)
                               : 3 * frame - 1774;
        ASSERT_EQ(round.balloon_x, x) << "frame " << frame;
        // Steps of 3 go from 2 to -1 and from 1178 to 1181, jumping over 0 and 1180. A turn that
        // waited for x to equal an edge would never happen.
        ASSERT_NE(round.balloon_x, 0);
        ASSERT_NE(round.balloon_x, 1180);
        min_x = std::min(min_x, round.balloon_x);
        max_x = std::max(max_x, round.balloon_x);
        if (frame == 197 || frame == 591) {
            EXPECT_EQ(round.balloon_speed, frame == 197 ? -3 : 3) << "turns in frame " << frame;
        }
    }
    EXPECT_EQ(min_x, -1);
    EXPECT_EQ(max_x, 1181);
}

TEST(Balloon, CourseRepeatsEvery788Frames) {
    Round round = round_at_start(1);
    // Frame 591 is the left turn, at x -1. From there 394 frames lead to 1181 and 394 back, 788 in
    // all.
    for (int i = 0; i < 591; ++i) {
        step_balloon(round);
    }
    int x = round.balloon_x;
    int speed = round.balloon_speed;
    for (int i = 0; i < 788; ++i) {
        step_balloon(round);
    }
    EXPECT_EQ(round.balloon_x, x);
    EXPECT_EQ(round.balloon_speed, speed);
}

TEST(Landing, NeedsVexlosBottomWithinTheBalloonsTopHalfAndOverlapAcross) {
    struct Case {
        int vexlo_y;
        double vexlo_x;
        bool lands;
    };
    // The balloon stands at x 700; Vexlo's box is 20 x 20.
    const Case cases[] = {
        {839, 700, false},  // bottom edge 859: not yet down to the balloon
        {840, 700, true},   // bottom edge 860: on its top
        {890, 700, true},   // bottom edge 910: on its bottom line
        {891, 700, false},  // bottom edge 911: past it
        {860, 680, false},  // right edge meets the balloon's left edge only
        {860, 680.5, true}, // a fraction over it
        {860, 800, false},  // left edge meets the balloon's right edge only
        {860, 799.5, true}, // a fraction inside
    };
    for (const Case& c : cases) {
        Round round = round_at_start(1);
        round.balloon_x = 700;
        round.vexlo_y = c.vexlo_y;
        round.vexlo_x = c.vexlo_x;
        EXPECT_EQ(test_landing(round), c.lands) << "y " << c.vexlo_y << ", x " << c.vexlo_x;
    }
}

TEST(Landing, StraightFallMissesTheBalloonAndFallsOffInFrame961) {
    Round round = round_at_start(1);
    Rng rng(1);
    int frame = 0;
    Outcome outcome = Outcome::none;
    // The limit of 2000 frames ends the loop if no outcome ever comes.
    while (outcome == Outcome::none && frame < 2000) {
        ++frame;
        outcome = advance_round(round, NONE, rng);
    }
    EXPECT_EQ(outcome, Outcome::lost);
    // Vexlo is level with the balloon's top half in frames 840 to 890, when the balloon has moved
    // from x 746 to 896, clear of Vexlo's right edge at 660.
    EXPECT_EQ(frame, 961);
    EXPECT_EQ(round.vexlo_x, 640.0);
}

TEST(Landing, EarliestLandingIsInFrame840) {
    struct Case {
        double x;
        Outcome in_frame_840;
    };
    // In frame 840 Vexlo's bottom edge first reaches 860 and the balloon covers 746 to 846. From x
    // 726 the right edge only touches 746; from 726.5 it overlaps by half a pixel.
    for (Case c : {Case{726.0, Outcome::none}, Case{726.5, Outcome::won}, Case{845.5, Outcome::won},
                   Case{846.0, Outcome::none}}) {
        Round round = round_at_start(1);
        Rng rng(1);
        round.vexlo_x = c.x;
        for (int frame = 1; frame < 840; ++frame) {
            ASSERT_EQ(advance_round(round, NONE, rng), Outcome::none) << "frame " << frame;
        }
        EXPECT_EQ(advance_round(round, NONE, rng), c.in_frame_840) << "x " << c.x;
        EXPECT_EQ(round.balloon_x, 746);
    }
}

TEST(FallOff, OnlyStrictlyBelowTheWindow) {
    Round round = round_at_start(1);
    round.vexlo_y = 960;
    EXPECT_FALSE(test_fall_off(round));
    round.vexlo_y = 961;
    EXPECT_TRUE(test_fall_off(round));
}

} // namespace
