// Finding the areas in which a frame differs from the one before it, tile by tile.
#include "platform/changes.h"

#include <algorithm>
#include <cstring>
#include <vector>

static const Uint8* row_of(PixelRows picture, int y) {
    return picture.pixels + size_t(y) * size_t(picture.pitch);
}

void start_marks(TileMarks& tiles, int width, int height) {
    tiles.width = std::max(0, width);
    tiles.height = std::max(0, height);
    tiles.columns = (tiles.width + CHANGE_TILE_W - 1) / CHANGE_TILE_W;
    tiles.rows = (tiles.height + CHANGE_TILE_H - 1) / CHANGE_TILE_H;
    tiles.marks.assign(size_t(tiles.columns) * size_t(tiles.rows), 0);
}

void mark_area(TileMarks& tiles, SDL_Rect area) {
    SDL_Rect picture = {0, 0, tiles.width, tiles.height};
    if (!SDL_IntersectRect(&area, &picture, &area)) {
        return;
    }
    for (int row = area.y / CHANGE_TILE_H; row <= (area.y + area.h - 1) / CHANGE_TILE_H; ++row) {
        Uint8* row_marks = tiles.marks.data() + size_t(row) * size_t(tiles.columns);
        for (int column = area.x / CHANGE_TILE_W; column <= (area.x + area.w - 1) / CHANGE_TILE_W;
             ++column) {
            row_marks[column] |= DRAWN_NOW;
        }
    }
}

void age_marks(TileMarks& tiles) {
    for (Uint8& mark : tiles.marks) {
        mark = (mark & DRAWN_NOW) != 0 ? DRAWN_BEFORE : 0;
    }
}

// Whether any pixel of one tile differs between `now` and the frame before, known as `before`
// there.
static bool tile_differs(const TileMarks& tiles, int column, int row, PixelRows now,
                         PixelRows before) {
    int x = column * CHANGE_TILE_W;
    size_t bytes = size_t(std::min(CHANGE_TILE_W, tiles.width - x)) * 4;
    int last = std::min(tiles.height, (row + 1) * CHANGE_TILE_H);
    for (int y = row * CHANGE_TILE_H; y < last; ++y) {
        if (std::memcmp(row_of(now, y) + x * 4, row_of(before, y) + x * 4, bytes) != 0) {
            return true;
        }
    }
    return false;
}

// Copies the tiles `first` to `end` - 1 of one row of tiles from `from` into `into`.
static void copy_tiles(const TileMarks& tiles, int first, int end, int row, PixelRows from,
                       PixelRows into) {
    int x = first * CHANGE_TILE_W;
    size_t bytes = size_t(std::min(end * CHANGE_TILE_W, tiles.width) - x) * 4;
    int last = std::min(tiles.height, (row + 1) * CHANGE_TILE_H);
    for (int y = row * CHANGE_TILE_H; y < last; ++y) {
        std::memcpy(into.pixels + size_t(y) * size_t(into.pitch) + size_t(x) * 4,
                    row_of(from, y) + size_t(x) * 4, bytes);
    }
}

void copy_marked_tiles(const TileMarks& tiles, Uint8 mark, PixelRows from, PixelRows into) {
    for (int row = 0; row < tiles.rows; ++row) {
        const Uint8* row_marks = tiles.marks.data() + size_t(row) * size_t(tiles.columns);
        for (int column = 0; column < tiles.columns;) {
            if ((row_marks[column] & mark) == 0) {
                ++column;
                continue;
            }
            // Neighbouring marked tiles in one copy a row.
            int first = column;
            while (column < tiles.columns && (row_marks[column] & mark) != 0) {
                ++column;
            }
            copy_tiles(tiles, first, column, row, from, into);
        }
    }
}

// The tiles found changed in one frame, kept from frame to frame.
static TileMarks changed;

// Compares each marked tile, and keeps it while its pixels are in cache.
static void find_changed_tiles(const TileMarks& tiles, PixelRows now, PixelRows kept,
                               PixelRows background) {
    if (changed.width != tiles.width || changed.height != tiles.height) {
        start_marks(changed, tiles.width, tiles.height);
    }
    for (int row = 0; row < tiles.rows; ++row) {
        for (int column = 0; column < tiles.columns; ++column) {
            size_t at = size_t(row) * size_t(tiles.columns) + size_t(column);
            Uint8 mark = tiles.marks[at];
            PixelRows before = (mark & DRAWN_BEFORE) != 0 ? kept : background;
            bool differs = mark != 0 && tile_differs(tiles, column, row, now, before);
            changed.marks[at] = differs ? 1 : 0;
            // A tile found the same as the one kept is kept already: the HUD, and every tile
            // of a paused frame under its veil.
            if ((mark & DRAWN_NOW) != 0 && (differs || (mark & DRAWN_BEFORE) == 0)) {
                copy_tiles(tiles, column, column + 1, row, now, kept);
            }
        }
    }
}

// The groups of one frame and the tiles still to visit, kept from frame to frame so that a
// present allocates nothing once they have grown to a frame's needs.
static std::vector<SDL_Rect> groups;
static std::vector<int> pending;

// The bounding boxes, in tiles, of the groups of changed tiles that touch one another, sides
// or corners, into `groups`. Each tile found is cleared, so that it is taken once.
static void find_tile_groups(TileMarks& grid) {
    groups.clear();
    for (int start = 0; start < grid.columns * grid.rows; ++start) {
        if (grid.marks[size_t(start)] == 0) {
            continue;
        }
        int left = start % grid.columns, right = left, top = start / grid.columns, bottom = top;
        grid.marks[size_t(start)] = 0;
        pending.push_back(start);
        while (!pending.empty()) {
            int tile = pending.back();
            pending.pop_back();
            int x = tile % grid.columns;
            int y = tile / grid.columns;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int ny = std::max(0, y - 1); ny <= std::min(grid.rows - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(grid.columns - 1, x + 1); ++nx) {
                    size_t next = size_t(ny) * size_t(grid.columns) + size_t(nx);
                    if (grid.marks[next] != 0) {
                        grid.marks[next] = 0;
                        pending.push_back(int(next));
                    }
                }
            }
        }
        groups.push_back({left, top, right - left + 1, bottom - top + 1});
    }
}

static long area(const SDL_Rect& r) {
    return long(r.w) * long(r.h);
}

// How many more tiles the box around both takes than the two apart; below zero where they
// overlap.
static long merge_cost(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return area(both) - area(a) - area(b);
}

// Merges boxes two at a time, the pair that adds the least first: every pair that overlaps,
// then more while there are more than MOST_CHANGES.
static void merge_groups() {
    while (groups.size() > 1) {
        size_t best_a = 0, best_b = 1;
        long best = merge_cost(groups[0], groups[1]);
        for (size_t a = 0; a < groups.size(); ++a) {
            for (size_t b = a + 1; b < groups.size(); ++b) {
                long cost = merge_cost(groups[a], groups[b]);
                if (cost < best) {
                    best = cost;
                    best_a = a;
                    best_b = b;
                }
            }
        }
        if (best > 0 && groups.size() <= size_t(MOST_CHANGES)) {
            return;
        }
        SDL_UnionRect(&groups[best_a], &groups[best_b], &groups[best_a]);
        groups.erase(groups.begin() + long(best_b));
    }
}

Changes drawn_changes(const TileMarks& tiles, PixelRows now, PixelRows kept, PixelRows background) {
    Changes changes = {};
    find_changed_tiles(tiles, now, kept, background);
    find_tile_groups(changed);
    merge_groups();
    for (const SDL_Rect& g : groups) {
        SDL_Rect pixels = {g.x * CHANGE_TILE_W, g.y * CHANGE_TILE_H, g.w * CHANGE_TILE_W,
                           g.h * CHANGE_TILE_H};
        pixels.w = std::min(pixels.w, tiles.width - pixels.x);
        pixels.h = std::min(pixels.h, tiles.height - pixels.y);
        changes.areas[changes.count++] = pixels;
    }
    return changes;
}
