// The record of what was drawn on `screen` since the last present.
#include "platform/drawn_areas.h"

#include <utility>

static TileMarks marks = {};
// Whether this frame is recorded: its background was copied with nothing drawn before it
// since the last present.
static bool recording = false;
// Whether anything was drawn since the last present.
static bool drawn = false;

void note_background(int width, int height) {
    recording = !drawn;
    drawn = true;
    if (recording) {
        start_marks(marks, width, height);
    }
}

void note_background_row(int y, const Uint8* before, const Uint8* background) {
    if (recording) {
        mark_row(marks, y, background, before);
    }
}

void note_drawn(SDL_Rect area) {
    drawn = true;
    if (recording) {
        mark_area(marks, area);
    }
}

bool take_drawn_areas(TileMarks& taken) {
    bool recorded = recording;
    if (recorded) {
        std::swap(taken, marks);
    }
    recording = false;
    drawn = false;
    return recorded;
}
