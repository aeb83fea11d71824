// Finding the changed areas of a frame: every pixel that differs lies in an area, areas stay
// few and near what changed, and the copy afterwards holds the new frame.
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
    Changes find() { return find_changes(rows(now), rows(before), width, height); }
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

// After the copy the kept frame is the new one, padding aside: the next frame's changes are
// found against it, so nothing changed is found again.
TEST(CopyChanges, TheKeptFrameThenHoldsTheNewOne) {
    TwoFrames frames(300, 200);
    frames.change({31, 15, 3, 3});
    frames.change({250, 180, 50, 20});
    Changes changes = frames.find();
    copy_changes(frames.rows(frames.now), frames.rows(frames.before), changes);
    int different = 0;
    for (int y = 0; y < frames.height; ++y) {
        for (int x = 0; x < frames.width; ++x) {
            size_t at = size_t(y * frames.pitch + x);
            different += frames.now[at] != frames.before[at];
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(frames.find().count, 0);
}

} // namespace
