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
    // This frame is drawn without a record: something was drawn before its background, or it
    // has none. It is presented whole, and nothing is known of it afterwards.
    unrecorded,
};

struct DrawnRecord {
    DrawnState state;
    // shown and recording: the background of the frame shown, or of this one.
    SDL_Surface* background;
    // recording: whether the frame last presented was recorded over the same background.
    bool before_known;
    // shown and recording: whether `kept` holds the frame last presented in the tiles it drew
    // over; not when that frame was presented whole without keeping them.
    bool kept_valid;
    TileMarks tiles;
    std::vector<Uint8> kept;
};

// The record itself, read by the tests.
extern DrawnRecord drawn_record;

// A background is about to be copied over `screen`. Returns the tiles outside which `screen`
// already holds it, those marked DRAWN_BEFORE, when that is known: the frame before was drawn
// over the same background and recorded. Else none, and it must be copied whole.
const TileMarks* note_background(SDL_Surface* background);
// An area of `screen` drawn over.
void note_drawn(SDL_Rect area);
// Ends the record at a present of `now`, and keeps its pixels where it drew. True when this
// frame and the frame presented before it were both recorded from their background on, over
// the same background, and the tiles drawn over in them were compared: then `changes` holds
// the areas in which `now` differs from that one. False when they were not, and the whole
// picture must be presented. Unless `compare_most`, a frame drawn over in most of its tiles
// is not compared.
bool take_drawn_changes(PixelRows now, bool compare_most, Changes& changes);
// Forgets the frames recorded, as when `screen` is made anew or a background is freed.
void forget_drawn_areas();
