// The frame pacer in a browser: each frame goes out with one of the display's frames, as the
// browser's animation frames give them (requestAnimationFrame), at 60 frames a second in play
// and 30 paused whatever the display's rate. No timer sets the beat and nothing spins: the
// program sleeps between the display's frames and the browser draws the canvas with its next
// frame. Where the browser gives fewer animation frames than the game's rate (30 a second on
// a phone saving power, a 50 Hz screen), the next frame goes out at once while the game is
// behind: the tick returns without yielding to the browser, the game draws its next frame over
// the canvas, and the browser shows the last one drawn. A hidden tab gets no animation frames, so
// a paused round costs nothing there.
#include "platform/clock.h"

#include "platform/deadline.h"
#include "platform/frame_schedule.h"

#include <emscripten.h>

// The time of the display's next frame, in the page's milliseconds (performance.now()).
// clang-format off
EM_ASYNC_JS(double, next_display_frame, (), {
    return await new Promise(resolve => requestAnimationFrame(resolve));
});
// clang-format on

static FrameSchedule schedule = {};

// Returns at once where the game is behind on a slow display. Otherwise sleeps first where the
// next frame is due several display frames ahead (a fast display, a browser whose frames are
// not limited), so as not to wake for each of them.
void clock_tick(int rate) {
    if (frame_goes_at_once(schedule, emscripten_get_now(), rate)) {
        return;
    }
    double idle_ms = idle_before_frames_ms(schedule, emscripten_get_now(), rate);
    if (idle_ms > 0.0) {
        sleep_until_ns(monotonic_ns() + int64_t(idle_ms * 1'000'000.0));
    }
    while (!frame_goes_out(schedule, next_display_frame(), rate)) {
    }
}
