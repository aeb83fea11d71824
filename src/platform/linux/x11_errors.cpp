// The X errors of SDL's late wake-up messages, made harmless.
#include "platform/linux/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

// Xlib's handler, or SDL's, from before ours: every other error still goes to it.
static XErrorHandler earlier_handler = nullptr;

// SDL wakes a wait for events by sending the window a message over a second connection to
// the X server, also when the wait ends on an event of its own. When that event is a key or
// a click taken together with a close request, the game closes the window at once, and the
// server may take the message only after the window is gone. Its BadWindow error then
// reaches Xlib when SDL shuts the connection down, and Xlib's default handler ends the
// process with status 1 in the middle of a clean exit. The game sends no message of its own
// to a window, so such an error can only be one of those wake-ups, and it is dropped.
static int drop_late_wakeups(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return earlier_handler != nullptr ? earlier_handler(display, error) : 0;
}

// SDL keeps the handler it finds when its X11 driver starts and puts it back when the driver
// shuts down, just before it closes the connection that sent the wake-ups; so this one must
// be in place before the media layer starts, or SDL would put Xlib's default back in time
// for the error. Without X, Xlib never calls it.
void forgive_late_wakeups() {
    if (earlier_handler == nullptr) {
        earlier_handler = XSetErrorHandler(drop_late_wakeups);
    }
}
