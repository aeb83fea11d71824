// The record of what was drawn on `screen` since the last present, and in the frame before:
// one record in one of the states of DrawnState, moved from state to state by the drawing
// and by each present.
#include "platform/drawn_areas.h"

#include <algorithm>

DrawnRecord drawn_record = {DrawnState::unknown, nullptr, false, false, {}, {}};

const TileMarks* note_background(SDL_Surface* background) {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::recording || r.state == DrawnState::unrecorded) {
        // Drawn over something drawn since the last present: whatever that was, this frame
        // is not one that began with its background.
        r.state = DrawnState::unrecorded;
        return nullptr;
    }
    r.before_known = r.state == DrawnState::shown && background == r.background &&
                     r.tiles.width == background->w && r.tiles.height == background->h;
    r.state = DrawnState::recording;
    r.background = background;
    if (r.before_known) {
        age_marks(r.tiles);
    } else {
        start_marks(r.tiles, background->w, background->h);
        r.kept_valid = false;
    }
    r.kept.resize(size_t(background->w) * size_t(background->h) * 4);
    return r.before_known ? &r.tiles : nullptr;
}

void note_drawn(SDL_Rect area) {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::recording) {
        mark_area(r.tiles, area);
    } else {
        // Drawn before any background since the last present.
        r.state = DrawnState::unrecorded;
    }
}

// Whether more than half of the tiles were drawn over in this frame or the one before.
static bool mostly_drawn_over(const TileMarks& tiles) {
    size_t marked = size_t(std::count_if(tiles.marks.begin(), tiles.marks.end(),
                                         [](Uint8 mark) { return mark != 0; }));
    return marked * 2 > tiles.marks.size();
}

bool take_drawn_changes(PixelRows now, bool compare_most, Changes& changes) {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::unrecorded) {
        r.state = DrawnState::unknown;
        return false;
    }
    if (r.state != DrawnState::recording) {
        // Nothing drawn: the frame shown is shown again, whole, and stays what is known.
        return false;
    }
    // A frame drawn over nearly everywhere, such as a paused one under its veil, costs less
    // presented whole than compared, unless its picture is scaled.
    bool compare = compare_most || !mostly_drawn_over(r.tiles);
    bool known = compare && r.before_known && r.kept_valid;
    PixelRows kept = {r.kept.data(), r.tiles.width * 4};
    if (known) {
        PixelRows background = {static_cast<Uint8*>(r.background->pixels), r.background->pitch};
        changes = drawn_changes(r.tiles, now, kept, background);
    } else if (compare) {
        copy_marked_tiles(r.tiles, DRAWN_NOW, now, kept);
    }
    r.state = DrawnState::shown;
    r.kept_valid = compare;
    r.before_known = false;
    return known;
}

void forget_drawn_areas() {
    drawn_record.state = DrawnState::unknown;
    drawn_record.background = nullptr;
    drawn_record.before_known = false;
    drawn_record.kept_valid = false;
}
