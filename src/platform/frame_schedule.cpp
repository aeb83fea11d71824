// Which display frame the game's next frame goes out with, and which go out at once.
#include "platform/frame_schedule.h"

#include <algorithm>
#include <numeric>

// What a sleep before the display frames is left short by, for a timer that wakes late.
static constexpr double TIMER_SLACK_MS = 4.0;
// A display whose mean interval is longer than the game's period by more than this share
// gives fewer frames than the game's rate.
static constexpr double SLOWER_BY = 0.01;

double display_interval_ms(const FrameSchedule& schedule) {
    if (schedule.interval_count == 0) {
        return 0.0;
    }
    // The ring fills from index 0, so the first `interval_count` slots are always the measured
    // ones.
    return *std::min_element(schedule.intervals_ms,
                             schedule.intervals_ms + schedule.interval_count);
}

bool display_is_slower(const FrameSchedule& schedule, int rate) {
    if (schedule.interval_count == 0) {
        return false;
    }
    double total = std::accumulate(schedule.intervals_ms,
                                   schedule.intervals_ms + schedule.interval_count, 0.0);
    return total / schedule.interval_count > (1.0 + SLOWER_BY) * 1000.0 / rate;
}

static void measure_interval(FrameSchedule& schedule, double display_ms) {
    double interval = display_ms - schedule.last_display_ms;
    if (schedule.last_display_ms > 0.0 && interval > 0.0 && interval <= LONGEST_INTERVAL_MS) {
        schedule.intervals_ms[schedule.next_interval] = interval;
        schedule.next_interval = (schedule.next_interval + 1) % KEPT_INTERVALS;
        schedule.interval_count = std::min(schedule.interval_count + 1, KEPT_INTERVALS);
    }
    // Kept even when the gap was rejected, so a long pause spoils one measurement and not the
    // next.
    schedule.last_display_ms = display_ms;
}

bool frame_goes_out(FrameSchedule& schedule, double display_ms, int rate) {
    measure_interval(schedule, display_ms);
    double period = 1000.0 / rate;
    double due = schedule.due_ms + period;
    if (schedule.started && display_ms < due - display_interval_ms(schedule) / 2) {
        return false;
    }
    // How late the frame may be and still keep the schedule: on a slower display, as late as
    // MOST_FRAMES_AT_ONCE frames going out with this display frame make up, with half a frame
    // to spare for a display frame's jitter.
    double latest =
        display_is_slower(schedule, rate) ? (MOST_FRAMES_AT_ONCE - 0.5) * period : period;
    bool late = display_ms - due > latest;
    schedule.due_ms = !schedule.started || late ? display_ms : due;
    schedule.started = true;
    return true;
}

bool frame_goes_at_once(FrameSchedule& schedule, double now_ms, int rate) {
    double period = 1000.0 / rate;
    double due = schedule.due_ms + period;
    if (!schedule.started || !display_is_slower(schedule, rate) ||
        due > schedule.last_display_ms + period / 4 ||
        now_ms - schedule.last_display_ms > LONGEST_INTERVAL_MS) {
        return false;
    }
    schedule.due_ms = due;
    return true;
}

double idle_before_frames_ms(const FrameSchedule& schedule, double now_ms, int rate) {
    double interval = display_interval_ms(schedule);
    if (!schedule.started || interval == 0.0) {
        return 0.0;
    }
    // With `due_ms` 100, rate 50 and interval 4, the first taker is at 118, so the sleep ends at
    // 110.
    double first_taker = schedule.due_ms + 1000.0 / rate - interval / 2;
    return std::max(0.0, first_taker - interval - TIMER_SLACK_MS - now_ms);
}
