// Finding the areas in which a frame differs from the one before it, and keeping a copy.
#include "platform/changes.h"

#include <algorithm>
#include <cstring>
#include <vector>

static const Uint8* row_of(PixelRows picture, int y) {
    return picture.pixels + size_t(y) * size_t(picture.pitch);
}

void start_marks(TileMarks& marks, int width, int height) {
    marks.width = std::max(0, width);
    marks.height = std::max(0, height);
    marks.columns = (marks.width + CHANGE_TILE_W - 1) / CHANGE_TILE_W;
    marks.rows = (marks.height + CHANGE_TILE_H - 1) / CHANGE_TILE_H;
    marks.changed.assign(size_t(marks.columns) * size_t(marks.rows), 0);
}

// Most rows of a frame are sky as before, so a row is compared whole first, and tile by tile
// only when it differs; a tile already marked is not compared again.
void mark_row(TileMarks& marks, int y, const Uint8* now, const Uint8* before) {
    if (std::memcmp(now, before, size_t(marks.width) * 4) == 0) {
        return;
    }
    Uint8* row_marks = marks.changed.data() + size_t(y / CHANGE_TILE_H) * size_t(marks.columns);
    for (int column = 0; column < marks.columns; ++column) {
        int x = column * CHANGE_TILE_W;
        size_t bytes = size_t(std::min(CHANGE_TILE_W, marks.width - x)) * 4;
        if (row_marks[column] == 0 && std::memcmp(now + x * 4, before + x * 4, bytes) != 0) {
            row_marks[column] = 1;
        }
    }
}

void mark_area(TileMarks& marks, SDL_Rect area) {
    SDL_Rect picture = {0, 0, marks.width, marks.height};
    if (!SDL_IntersectRect(&area, &picture, &area)) {
        return;
    }
    for (int row = area.y / CHANGE_TILE_H; row <= (area.y + area.h - 1) / CHANGE_TILE_H; ++row) {
        Uint8* row_marks = marks.changed.data() + size_t(row) * size_t(marks.columns);
        std::fill(row_marks + area.x / CHANGE_TILE_W,
                  row_marks + (area.x + area.w - 1) / CHANGE_TILE_W + 1, Uint8(1));
    }
}

// Whether any pixel of one tile differs between the two pictures.
static bool tile_differs(const TileMarks& marks, int column, int row, PixelRows now,
                         PixelRows before) {
    int x = column * CHANGE_TILE_W;
    size_t bytes = size_t(std::min(CHANGE_TILE_W, marks.width - x)) * 4;
    int last = std::min(marks.height, (row + 1) * CHANGE_TILE_H);
    for (int y = row * CHANGE_TILE_H; y < last; ++y) {
        if (std::memcmp(row_of(now, y) + x * 4, row_of(before, y) + x * 4, bytes) != 0) {
            return true;
        }
    }
    return false;
}

void confirm_marks(TileMarks& marks, PixelRows now, PixelRows before) {
    for (int row = 0; row < marks.rows; ++row) {
        for (int column = 0; column < marks.columns; ++column) {
            Uint8& mark = marks.changed[size_t(row) * size_t(marks.columns) + size_t(column)];
            if (mark != 0 && !tile_differs(marks, column, row, now, before)) {
                mark = 0;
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
        if (grid.changed[size_t(start)] == 0) {
            continue;
        }
        int left = start % grid.columns, right = left, top = start / grid.columns, bottom = top;
        grid.changed[size_t(start)] = 0;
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
                    if (grid.changed[next] != 0) {
                        grid.changed[next] = 0;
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

Changes marked_changes(TileMarks& marks) {
    Changes changes = {};
    find_tile_groups(marks);
    merge_groups();
    for (const SDL_Rect& g : groups) {
        SDL_Rect pixels = {g.x * CHANGE_TILE_W, g.y * CHANGE_TILE_H, g.w * CHANGE_TILE_W,
                           g.h * CHANGE_TILE_H};
        pixels.w = std::min(pixels.w, marks.width - pixels.x);
        pixels.h = std::min(pixels.h, marks.height - pixels.y);
        changes.areas[changes.count++] = pixels;
    }
    return changes;
}

Changes find_changes(PixelRows now, PixelRows before, int width, int height) {
    // Kept from frame to frame, like the groups: its marks are cleared, not made anew.
    static TileMarks marks;
    start_marks(marks, width, height);
    for (int y = 0; y < marks.height; ++y) {
        mark_row(marks, y, row_of(now, y), row_of(before, y));
    }
    return marked_changes(marks);
}

void copy_changes(PixelRows from, PixelRows into, const Changes& changes) {
    for (int i = 0; i < changes.count; ++i) {
        const SDL_Rect& r = changes.areas[i];
        for (int y = r.y; y < r.y + r.h; ++y) {
            std::memcpy(into.pixels + size_t(y) * size_t(into.pitch) + size_t(r.x) * 4,
                        row_of(from, y) + size_t(r.x) * 4, size_t(r.w) * 4);
        }
    }
}
