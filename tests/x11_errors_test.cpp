// The game's exit under a real X server when SDL's wake-up messages arrive late. Run under
// xvfb-run; each case is a child process that starts the game's media on the X11 driver.
#include "shell/quit.h"
#include "shell/startup.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status) last, after the headers that use those words.
#include <X11/Xlib.h>

namespace {

// A window of a connection of the test's own, already closed: requests about it fail with
// BadWindow, as SDL's wake-up does when the game's window has gone first.
Window closed_window(Display* display) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);
    return window;
}

void send_message(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "PLUMADRIFT_TEST", False);
    event.xclient.format = 8;
    XSendEvent(display, window, False, NoEventMask, &event);
}

// Starts the game's media, makes a request about a closed window, releases the media as the
// quit path does, and only then lets the error come back, as SDL's own late wake-up does
// when it closes its connection. Ends with status 0 if the process lives through it.
[[noreturn]] void fail_late(void (*request)(Display*, Window)) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(PLUMADRIFT_SOURCE_DIR) != 0) {
        std::exit(3);
    }
    start_up();
    Display* display = XOpenDisplay(nullptr);
    request(display, closed_window(display));
    XFlush(display);
    release_media();
    XSync(display, False);
    XCloseDisplay(display);
    std::exit(0);
}

TEST(LateWakeUps, AMessageToAClosedWindowAfterTheMediaAreReleasedEndsNothing) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server";
    EXPECT_EXIT(fail_late(send_message), testing::ExitedWithCode(0), "");
}

TEST(LateWakeUps, AnyOtherErrorStillEndsTheProcessAsXlibDoes) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server";
    EXPECT_EXIT(fail_late([](Display* display, Window window) { XMapWindow(display, window); }),
                testing::ExitedWithCode(1), "BadWindow.*\n.*X_MapWindow");
}

} // namespace
