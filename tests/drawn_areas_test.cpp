// The record of what was drawn, state by state: each way a frame can be drawn and presented
// moves it to the state that says what the next frame may take as known.
#include "platform/drawn_areas.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int W = 4 * CHANGE_TILE_W, H = 3 * CHANGE_TILE_H;

// What a step does: a frame's background copied (the one of the frame before, or another),
// a sprite drawn (one that moves, one that stays where it was, or a shape, which no entry of
// the record tells), a present (with the comparison that a scaled picture gets, or the one of
// the game's own window, which skips a frame drawn over nearly everywhere), or `screen` made
// anew.
enum class Step {
    background,
    other_background,
    sprite,
    still_sprite,
    shape,
    cover_all,
    present,
    present_plain,
    forget
};

// The pictures, and the test's own `screen`.
struct Pictures {
    SDL_Surface* backgrounds[2];
    SDL_Surface* canvas;
    SDL_Surface* dot;
    SDL_Surface* cover;
    int sprite_x = 3;
};

// The sprite drawn at (x, y) as draw_image draws it, unless the record follows the frame.
void draw_sprite(SDL_Surface* sprite, int x, int y) {
    if (note_image(sprite, x, y)) {
        return;
    }
    SDL_Rect place = {x, y, 0, 0};
    SDL_BlitSurface(sprite, nullptr, screen, &place);
    note_drawn(place);
}

SDL_Surface* patterned(Uint32 seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_XRGB8888);
    for (int y = 0; y < H; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < W; ++x) {
            row[x] = Uint32(x * 2654435761u ^ y * 40503u) + seed;
        }
    }
    return s;
}

// Runs one step as the drawing and the present would; returns what the step answered: for a
// background whether its copy may be restricted, for a present whether its changes are known.
bool run(Step step, Pictures& p) {
    PixelRows rows = {static_cast<Uint8*>(p.canvas->pixels), p.canvas->pitch};
    Changes changes = {};
    switch (step) {
    case Step::background:
    case Step::other_background: {
        SDL_Surface* b = p.backgrounds[step == Step::background ? 0 : 1];
        const TileMarks* before = note_background(b, p.canvas);
        if (drawn_record.state != DrawnState::following) {
            std::memcpy(p.canvas->pixels, b->pixels, size_t(W) * H * 4);
        }
        return before != nullptr;
    }
    case Step::sprite:
        // A sprite that moves by a pixel each time it is drawn, within one tile.
        p.sprite_x = p.sprite_x % 20 + 1;
        draw_sprite(p.dot, CHANGE_TILE_W + p.sprite_x, CHANGE_TILE_H + 2);
        return true;
    case Step::still_sprite:
        draw_sprite(p.dot, CHANGE_TILE_W + 25, CHANGE_TILE_H + 2);
        return true;
    case Step::shape:
        note_unlogged_drawing();
        note_drawn({CHANGE_TILE_W, CHANGE_TILE_H, 1, 1});
        static_cast<Uint32*>(p.canvas->pixels)[CHANGE_TILE_H * W + CHANGE_TILE_W] = 0x123456;
        return true;
    case Step::cover_all:
        draw_sprite(p.cover, 0, 0);
        return true;
    case Step::present:
    case Step::present_plain: {
        bool known = take_drawn_changes(rows, step == Step::present, changes);
        // Known changes hold the sprite's tile and nothing else.
        if (known && changes.count > 0) {
            EXPECT_EQ(changes.count, 1);
            EXPECT_EQ(changes.areas[0].x, CHANGE_TILE_W);
            EXPECT_EQ(changes.areas[0].y, CHANGE_TILE_H);
        }
        return known;
    }
    case Step::forget:
        forget_drawn_areas();
        return true;
    }
    return false;
}

TEST(DrawnRecord, EachWayOfDrawingAFrameMovesTheRecordToWhatIsKnownAfterIt) {
    using enum Step;
    using S = DrawnState;
    // Up to a frame shown, recorded from its background with a sprite over it and compared.
    const std::vector<Step> shown_frame = {forget,     background, sprite, present,
                                           background, sprite,     present};
    struct Case {
        std::string what;
        std::vector<Step> steps;
        // After the last step: the state, whether it answered yes, and whether the frame
        // before is known (recording) or its pixels kept (shown).
        S state;
        bool answered;
        bool before_or_kept;
    };
    auto after_shown = [&](std::vector<Step> more) {
        std::vector<Step> all = shown_frame;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"nothing known: the background is copied whole",
         {forget, background},
         S::recording,
         false,
         false},
        {"the first frame presented: its changes are not known",
         {forget, background, present},
         S::shown,
         false,
         true},
        {"a frame drawn from its background over the one shown: only the tiles drawn before are "
         "copied",
         after_shown({background}), S::recording, true, true},
        {"a frame drawn from its background over the one shown: its changes are known",
         after_shown({background, sprite, present}), S::shown, true, true},
        {"a frame drawn without a background", after_shown({sprite}), S::unrecorded, true, false},
        {"a frame drawn without a background, presented", after_shown({sprite, present}),
         S::unknown, false, false},
        {"after a frame drawn without a background, the next is copied whole",
         after_shown({sprite, present, background}), S::recording, false, false},
        {"something drawn before the background", after_shown({sprite, background}), S::unrecorded,
         false, false},
        {"a second background in one frame", after_shown({background, sprite, background}),
         S::unrecorded, false, false},
        {"a present with nothing drawn shows the same frame, whole", after_shown({present}),
         S::shown, false, true},
        {"after a present with nothing drawn, the next frame's changes are known",
         after_shown({present, background, sprite, present}), S::shown, true, true},
        {"a present with nothing drawn and nothing known",
         {forget, present},
         S::unknown,
         false,
         false},
        {"a new background is copied whole", after_shown({other_background}), S::recording, false,
         false},
        {"a new background: the frame's changes are not known",
         after_shown({other_background, sprite, present}), S::shown, false, true},
        {"back to the first background after another",
         after_shown({other_background, present, background}), S::recording, false, false},
        {"screen made anew", after_shown({forget}), S::unknown, true, false},
        {"screen made anew while a frame is drawn", after_shown({background, sprite, forget}),
         S::unknown, true, false},
        {"after screen made anew, the background is copied whole",
         after_shown({forget, background}), S::recording, false, false},
        {"a frame drawn over everywhere in the game's own window: presented whole, not kept",
         after_shown({background, cover_all, present_plain}), S::shown, false, false},
        {"after a frame not kept, only its tiles are copied",
         after_shown({background, cover_all, present_plain, background}), S::recording, true, true},
        {"after a frame not kept, the next frame's changes are not known",
         after_shown({background, cover_all, present_plain, background, sprite, present}), S::shown,
         false, true},
        {"a frame drawn the same as the one shown: the same picture, nothing to compare",
         after_shown({background, still_sprite, present, background, still_sprite, present}),
         S::shown, true, true},
        {"after two frames the same, the next is followed",
         after_shown(
             {background, still_sprite, present, background, still_sprite, present, background}),
         S::following, true, true},
        {"a followed frame that draws the same sprite is still followed",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, still_sprite}),
         S::following, true, true},
        {"a followed frame that draws the same is presented as the same picture",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, still_sprite, present}),
         S::shown, true, true},
        {"a followed frame that draws another sprite is drawn as far as it was followed",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, sprite}),
         S::recording, true, true},
        {"a followed frame that draws a shape is drawn as far as it was followed",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, shape}),
         S::recording, true, true},
        {"a followed frame that draws less is drawn, and compared, at its present",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, present}),
         S::shown, true, true},
        {"a followed frame with a second background",
         after_shown({background, still_sprite, present, background, still_sprite, present,
                      background, still_sprite, background}),
         S::unrecorded, false, false},
        {"a frame with a shape is never the same as another",
         after_shown({background, shape, present, background, shape, present, background}),
         S::recording, true, true},
        {"and the one after that is known again",
         after_shown({background, cover_all, present_plain, background, present, background, sprite,
                      present}),
         S::shown, true, true},
    };
    SDL_Surface* canvas = patterned(5);
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* cover = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(canvas != nullptr && dot != nullptr && cover != nullptr) << SDL_GetError();
    SDL_FillRect(dot, nullptr, 0xff0000);
    SDL_FillRect(cover, nullptr, 0x80ffffff);
    SDL_SetSurfaceBlendMode(cover, SDL_BLENDMODE_BLEND);
    // The canvas's rows have no padding, so that its pixels are one run.
    ASSERT_EQ(canvas->pitch, W * 4);
    Pictures p = {{patterned(0), patterned(99)}, canvas, dot, cover};
    ASSERT_TRUE(p.backgrounds[0] != nullptr && p.backgrounds[1] != nullptr) << SDL_GetError();
    SDL_Surface* game_screen = screen;
    screen = canvas;
    for (const Case& c : cases) {
        bool answered = false;
        for (Step step : c.steps) {
            answered = run(step, p);
        }
        const DrawnRecord& r = drawn_record;
        EXPECT_EQ(r.state, c.state) << c.what;
        EXPECT_EQ(answered, c.answered) << c.what;
        if (c.state == S::recording) {
            EXPECT_EQ(r.before_known, c.before_or_kept) << c.what;
        } else if (c.state == S::shown) {
            EXPECT_EQ(r.kept_valid, c.before_or_kept) << c.what;
        }
    }
    forget_drawn_areas();
    screen = game_screen;
    for (SDL_Surface* s : {p.backgrounds[0], p.backgrounds[1], canvas, dot, cover}) {
        SDL_FreeSurface(s);
    }
}

// A frame over the same background restricts the copy to exactly the tiles the frame before
// drew over: those of its sprite, not those drawn two frames ago.
TEST(DrawnRecord, TheCopyIsRestrictedToTheTilesTheFrameBeforeDrewOver) {
    SDL_Surface* background = patterned(0);
    ASSERT_NE(background, nullptr) << SDL_GetError();
    std::vector<Uint32> now(size_t(W) * H);
    PixelRows rows = {reinterpret_cast<Uint8*>(now.data()), W * 4};
    Changes changes = {};
    forget_drawn_areas();
    note_background(background, screen);
    note_drawn({0, 0, 1, 1});
    take_drawn_changes(rows, true, changes);
    note_background(background, screen);
    note_drawn({W - 1, H - 1, 1, 1});
    take_drawn_changes(rows, true, changes);
    const TileMarks* before = note_background(background, screen);
    ASSERT_NE(before, nullptr);
    for (size_t tile = 0; tile < before->marks.size(); ++tile) {
        EXPECT_EQ(before->marks[tile], tile + 1 == before->marks.size() ? DRAWN_BEFORE : 0)
            << "tile " << tile;
    }
    forget_drawn_areas();
    SDL_FreeSurface(background);
}

} // namespace
