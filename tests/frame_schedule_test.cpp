// The display-paced schedule: which display frames the game's frames go out with, on
// displays of several rates, with a display frame's usual jitter, after a hidden tab, and with
// the pacer sleeping before it looks at the display's frames.
#include "platform/frame_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A display's frames: `hz` a second from `start_ms`, each off its beat by up to `jitter_ms`
// either way, none between `gap_from_ms` and `gap_to_ms` (a hidden tab).
struct Display {
    double hz;
    double jitter_ms;
    double gap_from_ms;
    double gap_to_ms;
};

std::vector<double> display_frames(const Display& display, double start_ms, double end_ms) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-display.jitter_ms, display.jitter_ms);
    std::vector<double> frames;
    for (int n = 0;; ++n) {
        double t = start_ms + n * 1000.0 / display.hz + jitter(rng);
        if (t > end_ms) {
            return frames;
        }
        if (t < display.gap_from_ms || t >= display.gap_to_ms) {
            frames.push_back(t);
        }
    }
}

// The display frames that the game's frames went out with, the pacer looking at every
// display frame, or sleeping first as long as idle_before_frames_ms allows (then it looks at
// the first display frame after it wakes, as a browser's animation frame does).
std::vector<double> frames_out(const std::vector<double>& display, int rate, bool idle) {
    FrameSchedule schedule = {};
    std::vector<double> out;
    double now = 0.0;
    for (double t : display) {
        if (t < now) {
            continue;
        }
        if (frame_goes_out(schedule, t, rate)) {
            out.push_back(t);
            now = t + (idle ? idle_before_frames_ms(schedule, t, rate) : 0.0);
        }
    }
    return out;
}

struct Spacing {
    double shortest_ms;
    double longest_ms;
};

Spacing spacing(const std::vector<double>& out, double from_ms) {
    Spacing s = {1e9, 0.0};
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1] >= from_ms) {
            s.shortest_ms = std::min(s.shortest_ms, out[i] - out[i - 1]);
            s.longest_ms = std::max(s.longest_ms, out[i] - out[i - 1]);
        }
    }
    return s;
}

// Ten seconds on displays of common rates, the game at 60 frames a second and paused at 30:
// the game's count of frames is its rate's, give or take one, and no frame goes out much
// sooner or later after the one before than the display's beat allows; a display a little
// slower than the rate shows every one of its frames. Sleeping first changes nothing.
TEST(FrameSchedule, FramesGoOutAtTheGamesRateOnDisplaysOfAnyRate) {
    struct Case {
        double hz;
        int rate;
        double expected_per_second;
    };
    const Case cases[] = {
        {60.0, 60, 60.0},  {59.94, 60, 59.94}, {120.0, 60, 60.0},
        {144.0, 60, 60.0}, {240.0, 60, 60.0},  {60.0, 30, 30.0},
        {144.0, 30, 30.0}, {75.0, 60, 60.0},   {1000.0, 60, 60.0},
    };
    for (const Case& c : cases) {
        for (double jitter : {0.0, 0.5}) {
            for (bool idle : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.hz << " Hz, rate " << c.rate << ", jitter "
                                                << jitter << " ms, idle " << idle);
                Display display = {c.hz, jitter, 0.0, 0.0};
                std::vector<double> out =
                    frames_out(display_frames(display, 1000.0, 11000.0), c.rate, idle);
                EXPECT_NEAR(double(out.size()), c.expected_per_second * 10, 1.5);
                double beat = 1000.0 / c.hz;
                double period = std::max(1000.0 / c.rate, beat);
                Spacing s = spacing(out, 1100.0);
                EXPECT_GE(s.shortest_ms, period - beat - 2 * jitter);
                EXPECT_LE(s.longest_ms, period + beat + 2 * jitter);
            }
        }
    }
}

// A tab hidden for five seconds: its first display frame after takes a frame at once, and the
// schedule starts again from it: the next second has the rate's count of frames, no burst.
TEST(FrameSchedule, AfterAHiddenTabTheScheduleStartsAgainWithoutABurst) {
    for (double hz : {60.0, 144.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        Display display = {hz, 0.0, 3000.0, 8000.0};
        std::vector<double> out = frames_out(display_frames(display, 1000.0, 10000.0), 60, false);
        int in_next_second = 0;
        double first_after = 0.0;
        for (double t : out) {
            if (t >= 8000.0 && first_after == 0.0) {
                first_after = t;
            }
            in_next_second += t >= 8000.0 && t < 9000.0;
        }
        EXPECT_LT(first_after, 8000.0 + 1000.0 / hz + 0.01);
        EXPECT_NEAR(in_next_second, 60, 1);
        EXPECT_GE(spacing(out, 8000.0).shortest_ms, 1000.0 / 60 - 1000.0 / hz - 0.01);
    }
}

// One frame that took the game 50 ms on a 144 Hz display: the next goes out with the next
// display frame, and the schedule starts again from there rather than sending the frames
// missed in a burst.
TEST(FrameSchedule, ASlowFrameIsNotCaughtUpInABurst) {
    FrameSchedule schedule = {};
    double t = 1000.0;
    const double beat = 1000.0 / 144;
    ASSERT_TRUE(frame_goes_out(schedule, t, 60));
    for (int n = 1; n <= 40; ++n) {
        frame_goes_out(schedule, t + n * beat, 60);
    }
    double after_stall = t + 40 * beat + 50.0;
    EXPECT_TRUE(frame_goes_out(schedule, after_stall, 60));
    // 6.9 ms later is too soon; 13.9 ms is within half a display frame of the 16.7 ms.
    EXPECT_FALSE(frame_goes_out(schedule, after_stall + beat, 60));
    EXPECT_TRUE(frame_goes_out(schedule, after_stall + 2 * beat, 60));
}

TEST(FrameSchedule, TheDisplaysIntervalIsTheShortestMeasuredAndGapsAreNotMeasured) {
    FrameSchedule schedule = {};
    EXPECT_EQ(display_interval_ms(schedule), 0.0);
    EXPECT_EQ(idle_before_frames_ms(schedule, 0.0, 60), 0.0);
    frame_goes_out(schedule, 100.0, 60);
    frame_goes_out(schedule, 100.0 + 2 * 6.944, 60);
    EXPECT_NEAR(display_interval_ms(schedule), 2 * 6.944, 1e-9);
    frame_goes_out(schedule, 100.0 + 3 * 6.944, 60);
    EXPECT_NEAR(display_interval_ms(schedule), 6.944, 1e-9);
    frame_goes_out(schedule, 5000.0, 60);
    EXPECT_NEAR(display_interval_ms(schedule), 6.944, 1e-9);
    // Once the faster display's intervals have left the ring, a slower display's count.
    for (int n = 1; n <= KEPT_INTERVALS; ++n) {
        frame_goes_out(schedule, 5000.0 + n * 16.667, 60);
    }
    EXPECT_NEAR(display_interval_ms(schedule), 16.667, 1e-9);
}

} // namespace
