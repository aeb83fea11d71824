// The clock, the sleep and the waits' sleep in a browser. The program runs on the page's one
// thread, so it never blocks it: each sleep hands the thread back to the browser (ASYNCIFY
// unwinds the game's stack and winds it up again), and the page goes on drawing, playing
// sound and taking the player's input meanwhile.
#include "platform/deadline.h"

#include <emscripten.h>

int64_t monotonic_ns() {
    return int64_t(emscripten_get_now() * 1'000'000.0);
}

// A timer of the page's, in whole milliseconds at best: the pacer sleeps only on it before it
// waits for the display's frames, never to hit a mark.
// clang-format off
EM_ASYNC_JS(void, sleep_in_page, (double ms), {
    await new Promise(resolve => setTimeout(resolve, ms));
});
// clang-format on

void sleep_until_ns(int64_t deadline_ns) {
    int64_t left_ns = deadline_ns - monotonic_ns();
    if (left_ns > 0) {
        sleep_in_page(double(left_ns) / 1'000'000.0);
    }
}

// SDL's own wait would look at its queue every millisecond. SDL takes the page's events in the
// page's own listeners, which put them in its queue as they come; so the wait sleeps until the
// page has an event of a kind that SDL turns into one of its own (a key, the mouse, a touch,
// the focus, the tab shown or hidden, a gamepad), or until the timeout. The listeners here
// capture on the window, so they hear the event before SDL's own listeners do; the game goes
// on in a task of its own, after the browser has given the event to every listener, so that
// it is in SDL's queue by then. (Resolving the promise in the listener itself would wake the
// game between two listeners, before SDL's: a key pressed and held would act only when
// released, and a single move of the pointer only with the next.)
// clang-format off
EM_ASYNC_JS(void, sleep_until_page_event, (int timeout_ms), {
    await new Promise(resolve => {
        const kinds = ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove', 'mouseenter',
                       'mouseleave', 'wheel', 'touchstart', 'touchmove', 'touchend',
                       'touchcancel', 'focus', 'blur', 'visibilitychange', 'gamepadconnected',
                       'gamepaddisconnected'];
        let timer = 0;
        const wake = () => {
            clearTimeout(timer);
            for (const kind of kinds) {
                removeEventListener(kind, wake, true);
            }
            setTimeout(resolve, 0);
        };
        for (const kind of kinds) {
            addEventListener(kind, wake, true);
        }
        if (timeout_ms >= 0) {
            timer = setTimeout(wake, timeout_ms);
        }
    });
});
// clang-format on

// Whether the page shows the game a gamepad. The browser shows one only once a button of it was
// pressed, and says so with a `gamepadconnected` event, which ends a wait.
// clang-format off
EM_JS(bool, page_shows_a_gamepad, (), {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    return Array.from(pads).some(pad => pad !== null);
});
// clang-format on

// The timeout is for looking at the pads: their presses reach SDL's queue only when it looks.
// With no pad shown, a pad plugged in or woken ends the wait by its page event, so the menu
// sleeps until the player does something and wakes for nothing else.
void sleep_until_event(int timeout_ms) {
    sleep_until_page_event(page_shows_a_gamepad() ? timeout_ms : -1);
}
