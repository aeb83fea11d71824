// The display-paced schedule: which display frames the game's frames go out with, and which go
// out at once, on displays of several rates (and a browser that gives only some of a display's
// frames), with a display frame's usual jitter, after a hidden tab or a stall, and with the
// pacer sleeping before it looks at the display's frames.
#include "platform/frame_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A display's frames: `hz` a second from `start_ms`, each off its beat by up to `jitter_ms`
// either way, none between `gap_from_ms` and `gap_to_ms` (a hidden tab, or a stall in which
// the game looks at none), and every `drop_every`th left out when that is not 0 (a browser
// that gives a page only some of the display's frames: one in two of 60 for 30 a second,
// five in six for 50).
struct Display {
    double hz;
    double jitter_ms;
    double gap_from_ms;
    double gap_to_ms;
    int drop_every;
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
        bool dropped = display.drop_every != 0 && n % display.drop_every == 1;
        if (!dropped && (t < display.gap_from_ms || t >= display.gap_to_ms)) {
            frames.push_back(t);
        }
    }
}

// The display frames that the game's frames went out with, one entry a frame (a display frame
// that took two appears twice), the game taking no time of its own. The pacer does as the
// browser's does after each frame: the next goes at once while the schedule lets it, or else
// the pacer looks at every display frame, or sleeps first as long as idle_before_frames_ms
// allows (then it looks at the first display frame after it wakes, as a browser's animation
// frame does).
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
            while (frame_goes_at_once(schedule, t, rate)) {
                out.push_back(t);
            }
            now = t + (idle ? idle_before_frames_ms(schedule, t, rate) : 0.0);
        }
    }
    return out;
}

// The most frames that went out with one display frame, from `from_ms` on.
int most_at_once(const std::vector<double>& out, double from_ms) {
    int most = 0;
    int run = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        run = i > 0 && out[i] == out[i - 1] ? run + 1 : 1;
        if (out[i] >= from_ms) {
            most = std::max(most, run);
        }
    }
    return most;
}

int frames_between(const std::vector<double>& out, double from_ms, double to_ms) {
    return int(
        std::count_if(out.begin(), out.end(), [&](double t) { return t >= from_ms && t < to_ms; }));
}

// How far the game's count of frames strays from its rate's line through the first one, at the
// display frames that take frames: the most frames it is ahead of the line, and behind it.
struct Drift {
    double ahead;
    double behind;
};

Drift drift(const std::vector<double>& out, double per_second) {
    Drift d = {0.0, 0.0};
    for (size_t i = 0; i < out.size(); ++i) {
        if (i + 1 < out.size() && out[i + 1] == out[i]) {
            continue;
        }
        double off = double(i + 1) - (1.0 + (out[i] - out[0]) * per_second / 1000.0);
        d.ahead = std::max(d.ahead, off);
        d.behind = std::max(d.behind, -off);
    }
    return d;
}

struct Spacing {
    double shortest_ms;
    double longest_ms;
};

// The shortest and longest time between two display frames that took frames, from `from_ms`.
Spacing spacing(const std::vector<double>& out, double from_ms) {
    Spacing s = {1e9, 0.0};
    double previous = -1.0;
    for (double t : out) {
        if (t == previous) {
            continue;
        }
        if (previous >= from_ms) {
            s.shortest_ms = std::min(s.shortest_ms, t - previous);
            s.longest_ms = std::max(s.longest_ms, t - previous);
        }
        previous = t;
    }
    return s;
}

// Ten seconds on displays of common rates, the game at 60 frames a second and paused at 30: at
// every display frame the game has sent its rate's count of frames since the first, give or
// take one, whether the display is faster or slower than the rate. A display at or
// above the rate, or a little below it (59.94), shows one frame with each of its own, none
// much sooner or later after the one before than its beat allows; a slower one (30 and 50 a
// second, even or left by a browser out of a display of 60, and 20) takes a frame with every
// one of its own and as many more at once as keep the rate. Sleeping first changes nothing.
TEST(FrameSchedule, FramesGoOutAtTheGamesRateOnDisplaysOfAnyRate) {
    struct Case {
        double hz;
        int drop_every;
        int rate;
        double expected_per_second;
        int expected_at_once;
    };
    const Case cases[] = {
        {60.0, 0, 60, 60.0, 1},   {59.94, 0, 60, 59.94, 1}, {120.0, 0, 60, 60.0, 1},
        {144.0, 0, 60, 60.0, 1},  {240.0, 0, 60, 60.0, 1},  {75.0, 0, 60, 60.0, 1},
        {1000.0, 0, 60, 60.0, 1}, {50.0, 0, 60, 60.0, 2},   {60.0, 6, 60, 60.0, 2},
        {30.0, 0, 60, 60.0, 2},   {60.0, 2, 60, 60.0, 2},   {20.0, 0, 60, 60.0, 3},
        {60.0, 0, 30, 30.0, 1},   {144.0, 0, 30, 30.0, 1},  {120.0, 0, 30, 30.0, 1},
        {50.0, 0, 30, 30.0, 1},   {60.0, 6, 30, 30.0, 1},   {30.0, 0, 30, 30.0, 1},
        {60.0, 2, 30, 30.0, 1},
    };
    for (const Case& c : cases) {
        for (double jitter : {0.0, 0.5}) {
            for (bool idle : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.hz << " Hz less one in " << c.drop_every << ", rate " << c.rate
                             << ", jitter " << jitter << " ms, idle " << idle);
                Display display = {c.hz, jitter, 0.0, 0.0, c.drop_every};
                std::vector<double> frames = display_frames(display, 1000.0, 11000.0);
                std::vector<double> out = frames_out(frames, c.rate, idle);
                EXPECT_NEAR(double(out.size()), c.expected_per_second * 10,
                            c.expected_at_once + 0.5);
                Drift d = drift(out, c.expected_per_second);
                EXPECT_LE(d.ahead, 1.0);
                EXPECT_LE(d.behind, 1.0);
                EXPECT_EQ(most_at_once(out, 1100.0), c.expected_at_once);
                Spacing s = spacing(out, 1100.0);
                if (c.expected_at_once > 1) {
                    // Every display frame takes one.
                    long taking = std::unique(out.begin(), out.end()) - out.begin();
                    EXPECT_EQ(taking, long(frames.size()));
                    continue;
                }
                double beat = 1000.0 / c.hz * (c.drop_every == 0 ? 1 : 2);
                double period = std::max(1000.0 / c.rate, beat);
                EXPECT_GE(s.shortest_ms, period - beat - 2 * jitter);
                EXPECT_LE(s.longest_ms, period + beat + 2 * jitter);
            }
        }
    }
}

// A tab hidden for two seconds, or a stall in which the game missed a display frame or a few:
// the first display frame after takes a frame at once and no more than a slower display's
// frames at once, after a long gap only the one; the schedule starts again or catches up from
// it, and the next second has the rate's count of frames, with no burst: a fast display
// spaces them by its beat at least.
TEST(FrameSchedule, AfterAHiddenTabOrAStallTheScheduleGoesOnWithoutABurst) {
    struct Case {
        double hz;
        int drop_every;
        double gap_ms;
        int most_after;
    };
    const Case cases[] = {
        {60.0, 0, 2000.0, 1},
        {144.0, 0, 2000.0, 1},
        {30.0, 0, 2000.0, 1},
        {50.0, 0, 2000.0, 1},
        {60.0, 2, 2000.0, 1},
        {60.0, 6, 2000.0, 1},
        {60.0, 0, 40.0, 1},
        {144.0, 0, 50.0, 1},
        {30.0, 0, 40.0, MOST_FRAMES_AT_ONCE},
        {30.0, 0, 200.0, MOST_FRAMES_AT_ONCE},
        {50.0, 0, 30.0, MOST_FRAMES_AT_ONCE},
        {60.0, 2, 40.0, MOST_FRAMES_AT_ONCE},
        {60.0, 6, 30.0, MOST_FRAMES_AT_ONCE},
        {60.0, 6, 80.0, MOST_FRAMES_AT_ONCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz less one in " << c.drop_every << ", gap "
                                        << c.gap_ms << " ms");
        const double gap_from = 3000.0;
        const double gap_to = gap_from + c.gap_ms;
        Display display = {c.hz, 0.3, gap_from, gap_to, c.drop_every};
        std::vector<double> frames = display_frames(display, 1000.0, 6000.0);
        std::vector<double> out = frames_out(frames, 60, false);
        double first_display_after = *std::lower_bound(frames.begin(), frames.end(), gap_to);
        ASSERT_FALSE(out.empty());
        double first_after = *std::lower_bound(out.begin(), out.end(), gap_to);
        EXPECT_EQ(first_after, first_display_after);
        EXPECT_LE(frames_between(out, first_after, first_after + 0.01), c.most_after);
        EXPECT_LE(most_at_once(out, gap_to), std::max(c.most_after, 2));
        EXPECT_NEAR(frames_between(out, gap_to, gap_to + 1000.0), 60, 1.5);
        if (c.hz > 60.0) {
            EXPECT_GE(spacing(out, gap_to).shortest_ms, 1000.0 / 60 - 1000.0 / c.hz - 0.7);
        }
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
    EXPECT_FALSE(frame_goes_at_once(schedule, after_stall, 60));
    // 6.9 ms later is too soon; 13.9 ms is within half a display frame of the 16.7 ms.
    EXPECT_FALSE(frame_goes_out(schedule, after_stall + beat, 60));
    EXPECT_TRUE(frame_goes_out(schedule, after_stall + 2 * beat, 60));
}

// On a display of 30 frames a second, at a rate of 60: a frame goes at once only after a
// display frame that left the game behind, then only once, and also where that frame took the
// game longer than the display's interval, but not after a wait longer than any interval of a
// display's; never before the first display frame, nor on a display that keeps up.
TEST(FrameSchedule, AFrameGoesAtOnceOnlyWhileBehindOnASlowDisplay) {
    const double beat = 1000.0 / 30;
    FrameSchedule schedule = {};
    EXPECT_FALSE(frame_goes_at_once(schedule, 1000.0, 60));
    ASSERT_TRUE(frame_goes_out(schedule, 1000.0, 60));
    EXPECT_FALSE(frame_goes_at_once(schedule, 1000.0, 60)) << "the display is not measured yet";
    ASSERT_TRUE(frame_goes_out(schedule, 1000.0 + beat, 60));
    EXPECT_FALSE(frame_goes_at_once(schedule, 1000.0 + beat + LONGEST_INTERVAL_MS + 0.1, 60))
        << "after a wait elsewhere";
    EXPECT_TRUE(frame_goes_at_once(schedule, 1000.0 + beat + 2 * beat, 60))
        << "a slow frame of the game's";
    EXPECT_FALSE(frame_goes_at_once(schedule, 1000.0 + beat, 60)) << "not ahead of the game";
    ASSERT_TRUE(frame_goes_out(schedule, 1000.0 + 2 * beat, 60));
    EXPECT_TRUE(frame_goes_at_once(schedule, 1000.0 + 2 * beat, 60));
    EXPECT_FALSE(frame_goes_at_once(schedule, 1000.0 + 2 * beat, 60));

    FrameSchedule fast = {};
    for (int n = 0; n < 10; ++n) {
        frame_goes_out(fast, 1000.0 + n * 1000.0 / 144, 60);
    }
    frame_goes_out(fast, 1100.0, 60);
    EXPECT_FALSE(frame_goes_at_once(fast, 1100.0, 60)) << "behind, on a display that keeps up";
}

// The display's interval is the shortest measured; whether it is slower than the game's rate
// goes by the mean, so that a browser that leaves out one of a display's frames in six counts
// as slower, and a display of 59.94 a second does not.
TEST(FrameSchedule, TheDisplaysIntervalIsTheShortestMeasuredAndGapsAreNotMeasured) {
    FrameSchedule schedule = {};
    EXPECT_EQ(display_interval_ms(schedule), 0.0);
    EXPECT_FALSE(display_is_slower(schedule, 60));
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

    struct Case {
        double hz;
        int drop_every;
        int rate;
        bool slower;
    };
    const Case cases[] = {
        {59.94, 0, 60, false}, {59.0, 0, 60, true},  {50.0, 0, 60, true},
        {60.0, 6, 60, true},   {30.0, 0, 30, false}, {144.0, 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hz << " Hz less one in " << c.drop_every << ", rate " << c.rate);
        FrameSchedule measured = {};
        for (double t : display_frames({c.hz, 0.5, 0.0, 0.0, c.drop_every}, 1000.0, 2000.0)) {
            frame_goes_out(measured, t, c.rate);
        }
        EXPECT_EQ(display_is_slower(measured, c.rate), c.slower);
    }
}

} // namespace
