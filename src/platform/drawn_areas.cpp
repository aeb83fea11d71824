// The record of what was drawn on `screen` since the last present, and in the frame before.
#include "platform/drawn_areas.h"

#include <algorithm>
#include <vector>

// The tiles drawn over in this frame and in the frame last presented.
static TileMarks tiles = {};
// The frame last presented as it was in the tiles it drew over, which are this frame's
// DRAWN_BEFORE tiles.
static std::vector<Uint8> kept;
// The background of the frame last presented, when that frame was recorded: its background
// first, then only noted drawing. Else none.
static SDL_Surface* recorded_background = nullptr;
// This frame's background.
static SDL_Surface* background_now = nullptr;
// Whether this frame is recorded: its background was copied with nothing drawn before it
// since the last present.
static bool recording = false;
// Whether the frame before is known: this frame is recorded, over the same background as
// the frame last presented, which was recorded too.
static bool before_known = false;
// Whether anything was drawn since the last present.
static bool drawn = false;
// Whether `kept` holds the frame last presented in the tiles it drew over; not when that
// frame was presented whole without keeping them.
static bool kept_valid = false;

const TileMarks* note_background(SDL_Surface* background) {
    recording = !drawn;
    drawn = true;
    if (!recording) {
        before_known = false;
        return nullptr;
    }
    before_known = background == recorded_background && tiles.width == background->w &&
                   tiles.height == background->h;
    background_now = background;
    if (before_known) {
        age_marks(tiles);
    } else {
        start_marks(tiles, background->w, background->h);
    }
    kept.resize(size_t(background->w) * size_t(background->h) * 4);
    return before_known ? &tiles : nullptr;
}

void note_drawn(SDL_Rect area) {
    drawn = true;
    if (recording) {
        mark_area(tiles, area);
    }
}

// Whether more than half of the tiles were drawn over in this frame or the one before.
static bool mostly_drawn_over() {
    size_t marked = size_t(std::count_if(tiles.marks.begin(), tiles.marks.end(),
                                         [](Uint8 mark) { return mark != 0; }));
    return marked * 2 > tiles.marks.size();
}

bool take_drawn_changes(PixelRows now, bool compare_most, Changes& changes) {
    // A frame drawn over nearly everywhere, such as a paused one under its veil, costs less
    // presented whole than compared, unless its picture is scaled.
    bool compare = recording && (compare_most || !mostly_drawn_over());
    bool known = compare && before_known && kept_valid;
    PixelRows before = {kept.data(), tiles.width * 4};
    if (known) {
        PixelRows background = {static_cast<Uint8*>(background_now->pixels), background_now->pitch};
        changes = drawn_changes(tiles, now, before, background);
    } else if (compare) {
        copy_marked_tiles(tiles, DRAWN_NOW, now, before);
    }
    // A frame drawn without a record breaks the chain; a present with nothing drawn shows the
    // same frame again and keeps it.
    if (recording) {
        kept_valid = compare;
        recorded_background = background_now;
    } else if (drawn) {
        recorded_background = nullptr;
    }
    recording = false;
    before_known = false;
    drawn = false;
    return known;
}

void forget_drawn_areas() {
    recorded_background = nullptr;
    kept_valid = false;
    recording = false;
    before_known = false;
    drawn = false;
}
