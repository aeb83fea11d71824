// What the window's own events say of its state: whether it is minimized, and whether the
// display must be sent the whole window again. One watch sees each such event as it is
// queued, whichever screen or wait later takes it.
#pragma once

// Starts the watch; once is enough, a second call changes nothing.
void watch_window_state();
void stop_watching_window_state();

// Whether the window is minimized: since the latest minimize, no event has shown it again
// (see is_window_change). Nobody sees a minimized window.
bool window_minimized();
// Whether the next frame must send the whole window, black bars and all: the window was
// uncovered, shown, restored, maximized or resized, or its surface was taken anew, since the
// whole window was last sent.
bool whole_window_wanted();
// Marks the whole window as wanted (a new surface) or as sent.
void want_whole_window(bool wanted);
// Whether any event of the window's came since this was last asked: it was focused, moved,
// shown, given another size or anything else. Asking forgets it.
bool take_window_news();
