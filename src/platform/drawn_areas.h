// What the screens drew on `screen` since the frame last presented, which tells where the
// next frame can differ from it without comparing the whole picture.
//
// A frame of play or of a menu is its background copied whole over the frame presented
// before, then images and shapes over that, all through draw.h, which notes each area it
// draws. Two frames in a row over the same background can differ only in the tiles drawn
// over in either, and everywhere else both equal the background. So a present keeps the
// frame's pixels in the tiles drawn over in it, and the next present compares only the tiles
// drawn over in either frame: with those kept pixels, or with the background.
// This holds as long as nothing writes on `screen` but draw.h, and no background image is
// changed once drawn. A background image that is freed must forget the record first
// (forget_drawn_areas): a new image may be given the same address, and would be taken for it.
//
// The record also keeps each frame's drawing, one entry a draw: the background, and each image
// with its place and how it is blended. A frame begins with its background copied whole, so
// two frames with the same entries are the same picture, pixel for pixel, and a present needs
// to compare and send nothing: a paused round shows one picture again and again. Images that
// last from start-up to the end and are never changed (the asset catalogue's, given to
// note_lasting_image) are known by their address; any other, such as a line of text made for
// one frame, by a copy of its pixels. Once the frame shown was the same as the one before it,
// the next frame is followed rather than drawn: while its entries are those of the frame
// shown, `screen` keeps that frame and nothing is copied or blended. At the first entry that
// differs, and at the latest when the frame is presented, the record draws what the frame drew
// so far (the background over the tiles the frame shown drew over, then its images again), and
// the drawing goes on as usual. So `screen` holds the frame drawn once it is presented; in
// between, only while a frame is followed, it may still hold the frame shown.
#pragma once

#include "platform/changes.h"

#include <SDL2/SDL.h>
#include <vector>

// Where the record stands, from one present to the next. Each present ends the frame being
// drawn; what it knew of that frame becomes what is known of the frame shown.
enum class DrawnState {
    // Nothing is known of the frame last presented, and nothing was drawn since: no frame yet,
    // `screen` made anew, or the frame last presented was drawn without a record.
    unknown,
    // The frame last presented was recorded over `background`: its tiles drawn over are the
    // DRAWN_NOW marks of `tiles`, and `kept` holds its pixels there when `kept_valid`.
    // Nothing was drawn since.
    shown,
    // This frame is recorded over `background`, copied with nothing drawn before it since the
    // last present: its drawing is marked DRAWN_NOW. When `before_known`, the frame last
    // presented was recorded over the same background, and its drawing is marked
    // DRAWN_BEFORE (with its pixels in `kept` when `kept_valid`); else nothing is known of it.
    recording,
    // This frame is recorded as above over the background of the frame shown, and its drawing
    // so far is that frame's: the first `matched` entries of `shown_log`. Nothing of it was
    // done on `screen`, which holds the frame shown.
    following,
    // This frame is drawn without a record: something was drawn before its background, or it
    // has none. It is presented whole, and nothing is known of it afterwards.
    unrecorded,
};

// One draw of a frame: its background, or an image at a place.
struct DrawnEntry {
    // The background or a lasting image; none for an image known by its pixels, which lie
    // in the log's `copies` from `copy_at`, `w` x `h` of them in `format`.
    SDL_Surface* image;
    size_t copy_at;
    int w;
    int h;
    Uint32 format;
    SDL_BlendMode blend;
    Uint8 alpha;
    Uint8 r, g, b;
    SDL_Point at;
};

// A frame's draws, in order. Not `valid` when the frame drew what no entry tells (a shape, or
// an image the record cannot copy), or was drawn without a record.
struct DrawnLog {
    bool valid;
    std::vector<DrawnEntry> entries;
    std::vector<Uint8> copies;
};

struct DrawnRecord {
    DrawnState state;
    // shown and recording: the background of the frame shown, or of this one.
    SDL_Surface* background;
    // recording and following: the surface this frame is drawn on.
    SDL_Surface* target;
    // recording: whether the frame last presented was recorded over the same background.
    bool before_known;
    // shown and recording: whether `kept` holds the frame last presented in the tiles it drew
    // over; not when that frame was presented whole without keeping them.
    bool kept_valid;
    TileMarks tiles;
    std::vector<Uint8> kept;
    // The draws of this frame, and of the frame shown.
    DrawnLog log;
    DrawnLog shown_log;
    // recording and following: how many of this frame's draws so far are the first ones of
    // the frame shown; `same_so_far` while all of them are.
    size_t matched;
    bool same_so_far;
    // shown, recording and following: the frame shown was the same picture as the frame before
    // it, so that the next frame is followed.
    bool shown_repeats;
};

// The record itself, read by the tests.
extern DrawnRecord drawn_record;

// A background is about to be copied over `target`, the surface the frame is drawn on
// (`screen`), on which a followed frame is drawn when it stops being followed. Returns the tiles
// outside which `screen` already holds it, those marked DRAWN_BEFORE, when that is known: the frame
// before was drawn over the same background and recorded. Else none, and it must be copied whole.
const TileMarks* note_background(SDL_Surface* background, SDL_Surface* target);
// An area of `screen` drawn over.
void note_drawn(SDL_Rect area);
// `image` is about to be drawn at (x, y). True when the frame is followed and the draw is the
// one the frame shown made here: then it is noted, and must not be done.
bool note_image(SDL_Surface* image, int x, int y);
// Something is about to be drawn that no entry of the log tells, such as a shape: a followed
// frame is drawn as far as it is followed, and the frame cannot be known the same as another.
void note_unlogged_drawing();
// An image that lasts until release_assets and is never changed: known by its address.
void note_lasting_image(SDL_Surface* image);
// Forgets the lasting images, before they are freed.
void forget_lasting_images();
// Ends the record at a present of `now`, and keeps its pixels where it drew. True when this
// frame and the frame presented before it were both recorded from their background on, over
// the same background, and the tiles drawn over in them were compared: then `changes` holds
// the areas in which `now` differs from that one (none when this frame drew what that one
// drew). False when they were not, and the whole picture must be presented. Unless `compare_most`,
// a frame drawn over in most of its tiles is not compared.
bool take_drawn_changes(PixelRows now, bool compare_most, Changes& changes);
// Forgets the frames recorded, as when `screen` is made anew or a background is freed.
void forget_drawn_areas();
