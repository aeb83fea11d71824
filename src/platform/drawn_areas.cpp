// The record of what was drawn on `screen` since the last present, and in the frame before:
// one record in one of the states of DrawnState, moved from state to state by the drawing
// and by each present.
#include "platform/drawn_areas.h"

#include <algorithm>
#include <cstring>
#include <utility>

DrawnRecord drawn_record = {
    DrawnState::unknown, nullptr, nullptr, false, false, {}, {}, {}, {}, 0, false, false};

// The images known by their address.
static std::vector<SDL_Surface*> lasting_images;

void note_lasting_image(SDL_Surface* image) {
    lasting_images.push_back(image);
}

void forget_lasting_images() {
    forget_drawn_areas();
    lasting_images.clear();
}

static bool is_lasting(SDL_Surface* image) {
    return std::find(lasting_images.begin(), lasting_images.end(), image) != lasting_images.end();
}

// What a draw of `image` at (x, y) is, its pixels copied into `log` unless it lasts. False
// when the record cannot copy it: rows of other than 32-bit pixels, or pixels SDL keeps
// encoded, or a colour key.
static bool entry_of(SDL_Surface* image, int x, int y, DrawnLog& log, DrawnEntry& entry) {
    entry = {nullptr, 0,   image->w, image->h, image->format->format, SDL_BLENDMODE_NONE, 255,
             255,     255, 255,      {x, y}};
    SDL_GetSurfaceBlendMode(image, &entry.blend);
    SDL_GetSurfaceAlphaMod(image, &entry.alpha);
    SDL_GetSurfaceColorMod(image, &entry.r, &entry.g, &entry.b);
    if (is_lasting(image)) {
        entry.image = image;
        return true;
    }
    if (image->format->BytesPerPixel != 4 || image->format->palette != nullptr ||
        (image->flags & SDL_RLEACCEL) != 0 || SDL_HasColorKey(image) || image->pixels == nullptr) {
        return false;
    }
    entry.copy_at = log.copies.size();
    size_t row = size_t(image->w) * 4;
    log.copies.resize(entry.copy_at + row * size_t(image->h));
    for (int y_row = 0; y_row < image->h; ++y_row) {
        std::memcpy(log.copies.data() + entry.copy_at + size_t(y_row) * row,
                    static_cast<const Uint8*>(image->pixels) + size_t(y_row) * size_t(image->pitch),
                    row);
    }
    return true;
}

// Whether two draws, of `a` in `a_log` and `b` in `b_log`, draw the same pixels.
static bool same_draw(const DrawnEntry& a, const DrawnLog& a_log, const DrawnEntry& b,
                      const DrawnLog& b_log) {
    bool same = a.image == b.image && a.w == b.w && a.h == b.h && a.format == b.format &&
                a.blend == b.blend && a.alpha == b.alpha && a.r == b.r && a.g == b.g &&
                a.b == b.b && a.at.x == b.at.x && a.at.y == b.at.y;
    if (!same || a.image != nullptr) {
        return same;
    }
    return std::memcmp(a_log.copies.data() + a.copy_at, b_log.copies.data() + b.copy_at,
                       size_t(a.w) * size_t(a.h) * 4) == 0;
}

// Draws one entry of `log` on `target` again.
static void redraw(const DrawnEntry& entry, const DrawnLog& log, SDL_Surface* target) {
    SDL_Rect place = {entry.at.x, entry.at.y, 0, 0};
    if (entry.image != nullptr) {
        SDL_BlitSurface(entry.image, nullptr, target, &place);
        return;
    }
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint8*>(log.copies.data() + entry.copy_at),
                                           entry.w, entry.h, 32, entry.w * 4, entry.format);
    if (copy == nullptr) {
        return;
    }
    SDL_SetSurfaceBlendMode(copy, entry.blend);
    SDL_SetSurfaceAlphaMod(copy, entry.alpha);
    SDL_SetSurfaceColorMod(copy, entry.r, entry.g, entry.b);
    SDL_BlitSurface(copy, nullptr, target, &place);
    SDL_FreeSurface(copy);
}

// A followed frame is drawn as far as it was followed: its background over the tiles the
// frame shown drew over (everywhere else `screen` holds it already), then the images that
// frame drew, which this one drew too. The log becomes those draws, and the frame recording.
static void catch_up() {
    DrawnRecord& r = drawn_record;
    PixelRows from = {static_cast<Uint8*>(r.background->pixels), r.background->pitch};
    PixelRows into = {static_cast<Uint8*>(r.target->pixels), r.target->pitch};
    copy_marked_tiles(r.tiles, DRAWN_BEFORE, from, into);
    r.log.valid = true;
    r.log.entries.assign(r.shown_log.entries.begin(),
                         r.shown_log.entries.begin() + long(r.matched));
    r.log.copies = r.shown_log.copies;
    for (size_t i = 1; i < r.matched; ++i) {
        redraw(r.log.entries[i], r.log, r.target);
    }
    r.state = DrawnState::recording;
}

const TileMarks* note_background(SDL_Surface* background, SDL_Surface* target) {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::following) {
        catch_up();
    }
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
    r.target = target;
    if (r.before_known) {
        age_marks(r.tiles);
    } else {
        start_marks(r.tiles, background->w, background->h);
        r.kept_valid = false;
    }
    r.kept.resize(size_t(background->w) * size_t(background->h) * 4);
    DrawnEntry entry = {background,
                        0,
                        background->w,
                        background->h,
                        background->format->format,
                        SDL_BLENDMODE_NONE,
                        255,
                        255,
                        255,
                        255,
                        {0, 0}};
    r.log.valid = true;
    r.log.entries.assign(1, entry);
    r.log.copies.clear();
    r.same_so_far = r.before_known && r.shown_log.valid && !r.shown_log.entries.empty() &&
                    same_draw(entry, r.log, r.shown_log.entries[0], r.shown_log);
    r.matched = r.same_so_far ? 1 : 0;
    if (r.same_so_far && r.shown_repeats) {
        r.state = DrawnState::following;
    }
    return r.before_known ? &r.tiles : nullptr;
}

bool note_image(SDL_Surface* image, int x, int y) {
    DrawnRecord& r = drawn_record;
    if (r.state != DrawnState::recording && r.state != DrawnState::following) {
        return false;
    }
    DrawnEntry entry;
    size_t copies_before = r.log.copies.size();
    if (!entry_of(image, x, y, r.log, entry)) {
        note_unlogged_drawing();
        return false;
    }
    if (r.state == DrawnState::following) {
        if (r.matched < r.shown_log.entries.size() &&
            same_draw(entry, r.log, r.shown_log.entries[r.matched], r.shown_log)) {
            ++r.matched;
            r.log.copies.resize(copies_before);
            note_drawn({x, y, image->w, image->h});
            return true;
        }
        r.log.copies.resize(copies_before);
        catch_up();
        entry_of(image, x, y, r.log, entry);
    }
    r.log.entries.push_back(entry);
    r.same_so_far = r.same_so_far && r.matched < r.shown_log.entries.size() &&
                    same_draw(entry, r.log, r.shown_log.entries[r.matched], r.shown_log);
    r.matched += r.same_so_far ? 1 : 0;
    return false;
}

void note_unlogged_drawing() {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::following) {
        catch_up();
    }
    r.log.valid = false;
    r.same_so_far = false;
}

void note_drawn(SDL_Rect area) {
    DrawnRecord& r = drawn_record;
    if (r.state == DrawnState::recording || r.state == DrawnState::following) {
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
        r.shown_log.valid = false;
        r.shown_repeats = false;
        return false;
    }
    if (r.state == DrawnState::unknown || r.state == DrawnState::shown) {
        // Nothing drawn: the frame shown is shown again, whole, and stays what is known.
        return false;
    }
    if (r.state == DrawnState::following && r.matched < r.shown_log.entries.size()) {
        // The frame drew less than the frame shown: it is drawn as far as it went.
        catch_up();
    }
    if (r.state == DrawnState::following ||
        (r.same_so_far && r.log.valid && r.matched == r.shown_log.entries.size())) {
        // The same draws as the frame shown, over the same background: the same picture. The
        // kept pixels, if any, are this frame's too.
        changes = {};
        r.state = DrawnState::shown;
        r.shown_repeats = true;
        r.before_known = false;
        return true;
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
    r.shown_repeats = false;
    std::swap(r.log, r.shown_log);
    return known;
}

void forget_drawn_areas() {
    drawn_record.state = DrawnState::unknown;
    drawn_record.background = nullptr;
    drawn_record.before_known = false;
    drawn_record.kept_valid = false;
    drawn_record.log.valid = false;
    drawn_record.shown_log.valid = false;
    drawn_record.same_so_far = false;
    drawn_record.shown_repeats = false;
}
