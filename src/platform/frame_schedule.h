// The pacer of a system that shows frames on the display's own beat (a browser's animation
// frames, which come at the display's rate, 30, 50, 60, 120 or 144 a second): with which of
// the display's frames the game's next frame goes out, and whether it goes out at once,
// without waiting for one, where the display gives fewer frames than the game's rate. Pure
// functions of times in milliseconds, the same on every system.
#pragma once

// How many of the latest intervals between display frames the schedule keeps.
inline constexpr int KEPT_INTERVALS = 16;
// A gap between two display frames longer than this is no interval of the display's (a hidden
// tab, a screen that waited for an event): it is not measured.
inline constexpr double LONGEST_INTERVAL_MS = 100.0;
// On a display slower than the game's rate, the most frames that go out with one display
// frame: the one it takes and those that then go out at once while the game is behind (two
// with each display frame at 30 a second and a rate of 60, two with one in five at 50). A
// display frame that finds the game further behind than this starts the schedule again from
// itself: a stall, or a frame the display skipped, costs the game that time rather than
// coming back as a burst.
inline constexpr int MOST_FRAMES_AT_ONCE = 3;

struct FrameSchedule {
    // Whether a frame has gone out yet, and when the latest one was due.
    bool started;
    double due_ms;
    // The display frame seen last, to measure the next interval from; 0 before the first.
    double last_display_ms;
    // The latest intervals between display frames seen one after another, in a ring.
    double intervals_ms[KEPT_INTERVALS];
    int interval_count;
    int next_interval;
};

// The display's interval between frames: the shortest of those measured lately (the frames the
// pacer missed while the game was busy only make longer ones); 0 before the first.
double display_interval_ms(const FrameSchedule& schedule);
// Whether the display gives fewer frames than `rate` a second, by the mean of the intervals
// measured lately (a display frame the browser or a busy game skipped counts): below 99% of
// the rate, so that a display of 59.94 frames a second still shows one of the game's frames
// with each of its own, evenly, for a pace slower by a thousandth.
bool display_is_slower(const FrameSchedule& schedule, int rate);
// Notes a display frame at `display_ms` and tells whether the game's next frame at `rate`
// frames a second goes out with it. The frames are due 1/rate second apart; a frame goes out
// with the first display frame at or past half the display's interval before it is due, so
// that a display frame a little early still takes it. The very first frame goes out at once,
// and so does one whose display frame came too long after it was due (a tab that was hidden,
// a long wait for an event): more than a frame's time on a display that keeps up with the
// rate, more than MOST_FRAMES_AT_ONCE can make up on a slower one. The schedule then starts
// again from there, with no burst of frames to catch up.
bool frame_goes_out(FrameSchedule& schedule, double display_ms, int rate);
// Tells at `now_ms`, right after a frame went out, whether the game's next frame goes out at
// once, without waiting for another display frame: on a display slower than `rate` only,
// while that frame was due by the display frame seen last (within a quarter of a frame, for
// a display frame a little early), and only within LONGEST_INTERVAL_MS of that display frame
// (not after a wait elsewhere, such as a screen between two rounds): a game whose frames take
// long still makes up those due. The frames that go out at once are drawn over one another
// before the display shows the last of them, so that the game keeps its rate.
bool frame_goes_at_once(FrameSchedule& schedule, double now_ms, int rate);
// How long the pacer may sleep at `now_ms` before it looks at the display's frames for the
// next one at `rate`: until one display interval and a few milliseconds' slack for a late
// timer before the first display frame that could take it, 0 when that is near or the
// display's interval is not known yet. On a display much faster than the game's rate, or a
// browser whose frames are not limited, this saves waking for every display frame.
double idle_before_frames_ms(const FrameSchedule& schedule, double now_ms, int rate);
