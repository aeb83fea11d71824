// Finding the changed areas of a frame: every pixel that differs lies in an area, areas stay
// few and near what changed, each tile is compared with what the frame before had there, and
// the frame before's pixels are kept where it drew.
#include "platform/changes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Two pictures of 32-bit pixels, the same to start with; rows are padded past their width,
// as a surface's may be, and the padding differs between the two, which must not count.
struct TwoFrames {
    int width, height, pitch;
    std::vector<Uint32> now, before;

    TwoFrames(int w, int h) : width(w), height(h), pitch(w + 3), now(), before() {
        now.assign(size_t(pitch) * size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                now[size_t(y * pitch + x)] = Uint32(x * 2654435761u ^ y * 40503u);
            }
            now[size_t(y * pitch + w)] = 1;
        }
        before = now;
        for (int y = 0; y < h; ++y) {
            before[size_t(y * pitch + w)] = 2;
        }
    }
    PixelRows rows(std::vector<Uint32>& pixels) {
        return {reinterpret_cast<Uint8*>(pixels.data()), pitch * 4};
    }
    void change(SDL_Rect box) {
        for (int y = box.y; y < box.y + box.h; ++y) {
            for (int x = box.x; x < box.x + box.w; ++x) {
                now[size_t(y * pitch + x)] ^= 0x00808080;
            }
        }
    }
    // Every tile drawn over in both frames, so that every tile is compared with `before`.
    Changes find() {
        TileMarks tiles;
        start_marks(tiles, width, height);
        mark_area(tiles, {0, 0, width, height});
        age_marks(tiles);
        mark_area(tiles, {0, 0, width, height});
        return drawn_changes(tiles, rows(now), rows(before), rows(before));
    }
};

// The pixels that differ and lie in no area, and the area of all areas, in pixels.
struct Coverage {
    int missed;
    long covered;
};

Coverage coverage(TwoFrames& frames, const Changes& changes) {
    Coverage result = {0, 0};
    for (int i = 0; i < changes.count; ++i) {
        result.covered += long(changes.areas[i].w) * changes.areas[i].h;
    }
    for (int y = 0; y < frames.height; ++y) {
        for (int x = 0; x < frames.width; ++x) {
            size_t at = size_t(y * frames.pitch + x);
            if (frames.now[at] == frames.before[at]) {
                continue;
            }
            SDL_Point p = {x, y};
            bool inside = false;
            for (int i = 0; i < changes.count && !inside; ++i) {
                inside = SDL_PointInRect(&p, &changes.areas[i]);
            }
            result.missed += inside ? 0 : 1;
        }
    }
    return result;
}

TEST(FindChanges, AreasCoverEveryChangedPixelAndLittleElse) {
    struct Case {
        std::string what;
        int width, height;
        std::vector<SDL_Rect> changed;
        int most_areas;
        long most_covered;
    };
    const int T = CHANGE_TILE_W, H = CHANGE_TILE_H;
    const std::vector<Case> cases = {
        {"nothing", 1280, 960, {}, 0, 0},
        {"one pixel", 1280, 960, {{100, 100, 1, 1}}, 1, T * H},
        {"one pixel at the bottom-right corner", 1280, 960, {{1279, 959, 1, 1}}, 1, T * H},
        {"a sprite straddling four tiles", 1280, 960, {{T - 3, H - 2, 6, 4}}, 1, 4 * T * H},
        {"the top-left corner", 1280, 960, {{0, 0, 40, 20}}, 1, 4 * T * H},
        {"a picture whose width and height are no whole number of tiles",
         100,
         37,
         {{98, 30, 2, 7}, {0, 0, 1, 1}},
         2,
         2 * T * H},
        {"two sprites far apart",
         1280,
         960,
         {{64, 64, 40, 40}, {1000, 800, 40, 40}},
         2,
         2 * 9 * T * H},
        {"a column down the whole picture", 1280, 960, {{640, 0, 2, 960}}, 1, 960L * T},
        {"everything", 1280, 960, {{0, 0, 1280, 960}}, 1, 1280L * 960},
    };
    for (const Case& c : cases) {
        TwoFrames frames(c.width, c.height);
        for (const SDL_Rect& box : c.changed) {
            frames.change(box);
        }
        Changes changes = frames.find();
        Coverage seen = coverage(frames, changes);
        EXPECT_EQ(seen.missed, 0) << c.what << ": changed pixels outside every area";
        EXPECT_LE(changes.count, c.most_areas) << c.what;
        EXPECT_LE(seen.covered, c.most_covered) << c.what
                                                << ": areas larger than the tiles "
                                                   "changed";
        EXPECT_EQ(changes.count == 0, c.changed.empty()) << c.what;
        for (int i = 0; i < changes.count; ++i) {
            const SDL_Rect& a = changes.areas[i];
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= c.width && a.y + a.h <= c.height)
                << c.what << ": area " << a.x << "," << a.y << " " << a.w << "x" << a.h
                << " outside the picture";
        }
    }
}

// Changes scattered everywhere, as a round with many clouds and birds makes them, are merged
// into no more than MOST_CHANGES areas that still cover them all.
TEST(FindChanges, ManyScatteredChangesMergeIntoFewAreas) {
    TwoFrames frames(1280, 960);
    for (int i = 0; i < 60; ++i) {
        frames.change({(i * 397) % 1250, (i * 211) % 930, 20, 20});
    }
    Changes changes = frames.find();
    EXPECT_LE(changes.count, MOST_CHANGES);
    EXPECT_GT(changes.count, 1);
    EXPECT_EQ(coverage(frames, changes).missed, 0);
}

// A tile drawn over in the frame before is compared with the pixels kept from that frame, and
// one drawn over only now with the background, which the frame before showed there; a tile
// drawn over in neither is the background in both. One tile of each kind, and the pictures
// built so that taking the wrong one for the frame before gives the wrong answer.
TEST(DrawnChanges, EachTileIsComparedWithWhatTheFrameBeforeShowedThere) {
    struct Case {
        std::string what;
        Uint8 mark;
        bool now_is_kept, now_is_background, changed;
    };
    const std::vector<Case> cases = {
        {"the HUD drawn again as it was", DRAWN_NOW | DRAWN_BEFORE, true, false, false},
        {"a sprite moved within its tile", DRAWN_NOW | DRAWN_BEFORE, false, false, true},
        {"a sprite drawn where there was sky", DRAWN_NOW, false, false, true},
        {"a sprite's clear corner over the sky", DRAWN_NOW, true, true, false},
        {"the sky where a sprite was", DRAWN_BEFORE, false, true, true},
        {"the sky where a sprite's clear corner was", DRAWN_BEFORE, true, true, false},
    };
    const int W = 3 * CHANGE_TILE_W, H = 2 * CHANGE_TILE_H;
    const SDL_Rect tile = {CHANGE_TILE_W, CHANGE_TILE_H, CHANGE_TILE_W, CHANGE_TILE_H};
    for (const Case& c : cases) {
        // `now` and the background are the same picture outside the tile; inside, the
        // background and the kept pixels are made to equal `now` or not as the case says.
        TwoFrames now(W, H), kept(W, H), background(W, H);
        if (!c.now_is_kept) {
            kept.change(tile);
        }
        if (!c.now_is_background) {
            background.change(tile);
        }
        TileMarks tiles;
        start_marks(tiles, W, H);
        tiles.marks[size_t(tiles.columns + 1)] = c.mark;
        Changes changes = drawn_changes(tiles, now.rows(now.now), kept.rows(kept.now),
                                        background.rows(background.now));
        ASSERT_EQ(changes.count, c.changed ? 1 : 0) << c.what;
        if (c.changed) {
            EXPECT_TRUE(SDL_RectEquals(&changes.areas[0], &tile)) << c.what;
        }
    }
}

// Exactly the tiles with the mark asked for are copied: what a present keeps (drawn over now)
// and what the background's copy covers (drawn over before) are told apart, neighbouring
// tiles are copied together, a last tile narrower than the others is copied to the
// picture's edge and no further, and nothing else is touched.
TEST(CopyMarkedTiles, CopiesTheTilesWithTheMarkAskedForOnly) {
    const int W = 4 * CHANGE_TILE_W + 5, H = 3 * CHANGE_TILE_H;
    TwoFrames from(W, H);
    TileMarks tiles;
    start_marks(tiles, W, H);
    mark_area(tiles, {0, CHANGE_TILE_H, 1, 1});
    age_marks(tiles);
    mark_area(tiles, {CHANGE_TILE_W + 3, 2, CHANGE_TILE_W, 2});
    mark_area(tiles, {W - 1, 2 * CHANGE_TILE_H, 1, 1});
    auto drawn_now = [&](int x, int y) {
        return (x >= CHANGE_TILE_W && x < 3 * CHANGE_TILE_W && y < CHANGE_TILE_H) ||
               (x >= 4 * CHANGE_TILE_W && x < W && y >= 2 * CHANGE_TILE_H);
    };
    auto drawn_before = [&](int x, int y) {
        return x < CHANGE_TILE_W && y >= CHANGE_TILE_H && y < 2 * CHANGE_TILE_H;
    };
    for (Uint8 mark : {DRAWN_NOW, DRAWN_BEFORE}) {
        std::vector<Uint32> into(size_t(from.pitch) * size_t(H), 0xdeadbeef);
        copy_marked_tiles(tiles, mark, from.rows(from.now),
                          {reinterpret_cast<Uint8*>(into.data()), from.pitch * 4});
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < from.pitch; ++x) {
                bool copied = mark == DRAWN_NOW ? drawn_now(x, y) : drawn_before(x, y);
                size_t at = size_t(y * from.pitch + x);
                ASSERT_EQ(into[at], copied ? from.now[at] : 0xdeadbeef)
                    << "mark " << int(mark) << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
