// Presenting only the changed areas shows, pixel for pixel, what scaling and sending the
// whole picture shows: at every size and format, with motion across the tiles' borders and
// at the picture's edges, and when everything changes.
#include "platform/changes.h"
#include "platform/draw.h"
#include "platform/drawn_areas.h"
#include "platform/geometry.h"
#include "platform/scaling.h"
#include "platform/window.h"
#include "play/round.h"
#include "shell/assets.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "support/script.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The frames presented in turn, drawn as the screens draw them, a background and then images
// over it: a picture in which every pixel differs from its neighbours (so that any pixel
// scaled from the wrong place shows), then sprites over it, one across the corner of four
// tiles, then moved by a few pixels with more along the picture's edges and in its corners,
// then another picture drawn over everything, then the first alone again, then another
// background, then the same again.
constexpr int FRAMES = 7;

// A picture of the game's size in `format`, every pixel unlike its neighbours.
SDL_Surface* patterned_picture(Uint32 format, Uint32 seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format);
    if (s == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < s->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r = Uint8(x * 7 + y + seed), g = Uint8(y * 13 + x / 3), b = Uint8((x ^ y) * 5);
            row[x] = SDL_MapRGB(s->format, r, g, b);
        }
    }
    return s;
}

// The two pictures and the sprites, in `screen`'s format.
struct FramePictures {
    SDL_Surface* pictures[2];
    SDL_Surface* red;
    SDL_Surface* white;
};

FramePictures make_frame_pictures(Uint32 format) {
    FramePictures made = {{patterned_picture(format, 0), patterned_picture(format, 77)},
                          SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, format),
                          SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, format)};
    if (made.red != nullptr && made.white != nullptr) {
        SDL_FillRect(made.red, nullptr, SDL_MapRGB(made.red->format, 255, 0, 0));
        SDL_FillRect(made.white, nullptr, SDL_MapRGB(made.white->format, 255, 255, 255));
    }
    return made;
}

void free_frame_pictures(FramePictures& made) {
    for (SDL_Surface* s : {made.pictures[0], made.pictures[1], made.red, made.white}) {
        SDL_FreeSurface(s);
    }
}

// A part of `sprite`, `box` large, drawn at the box's place.
void draw_part(SDL_Surface* sprite, SDL_Rect box) {
    SDL_Rect part = {0, 0, box.w, box.h};
    SDL_Surface* piece =
        SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, sprite->format->format);
    SDL_BlitSurface(sprite, &part, piece, nullptr);
    draw_image(piece, box.x, box.y);
    SDL_FreeSurface(piece);
}

void draw_frame(const FramePictures& made, int frame) {
    draw_background(made.pictures[frame >= 5 ? 1 : 0]);
    if (frame == 1 || frame == 2) {
        int shift = frame == 2 ? 3 : 0;
        draw_part(made.red, {5 * CHANGE_TILE_W - 7 + shift, 7 * CHANGE_TILE_H - 5 + shift, 15, 11});
    }
    if (frame == 2) {
        const SDL_Rect edges[] = {
            {0, 0, 9, 9},    {WIDTH - 9, HEIGHT - 9, 9, 9}, {WIDTH - 5, 400, 5, 30},
            {600, 0, 20, 3}, {0, HEIGHT - 1, 40, 1},        {WIDTH - 1, 0, 1, 1}};
        for (const SDL_Rect& edge : edges) {
            draw_part(made.white, edge);
        }
    }
    if (frame == 3) {
        draw_image(made.pictures[1], 0, 0);
    }
}

// The pixels in which two surfaces of one size and format differ.
int pixels_differing(SDL_Surface* a, SDL_Surface* b) {
    int bytes = a->format->BytesPerPixel;
    int differing = 0;
    for (int y = 0; y < a->h; ++y) {
        const Uint8* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const Uint8* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        if (std::memcmp(ra, rb, size_t(a->w) * size_t(bytes)) == 0) {
            continue;
        }
        for (int x = 0; x < a->w; ++x) {
            differing += std::memcmp(ra + x * bytes, rb + x * bytes, size_t(bytes)) != 0;
        }
    }
    return differing;
}

SDL_Surface* black_surface(int w, int h, Uint32 format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    if (s != nullptr) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    return s;
}

// The window sizes: the game's own, a smaller 4:3 window, twice and three times the game's
// size, and fullscreen on a 3840x2160 screen, a 2880x2160 picture between bars. Three times
// takes the same paths as twice in every format, so the formats skip it.
const SDL_Point SIZES[] = {
    {WIDTH, HEIGHT}, {968, 726}, {2 * WIDTH, 2 * HEIGHT}, {3 * WIDTH, 3 * HEIGHT}, {3840, 2160}};
const SDL_Point FORMAT_SIZES[] = {
    {WIDTH, HEIGHT}, {968, 726}, {2 * WIDTH, 2 * HEIGHT}, {3840, 2160}};

// Copies the pixels of `from` into `into`, of the same size and format, as they are.
void copy_rows(SDL_Surface* from, SDL_Surface* into) {
    for (int y = 0; y < from->h; ++y) {
        std::memcpy(static_cast<Uint8*>(into->pixels) + y * into->pitch,
                    static_cast<const Uint8*>(from->pixels) + y * from->pitch,
                    size_t(from->w) * from->format->BytesPerPixel);
    }
}

// What the display was given: the window's surface as it was in each rectangle sent, as the
// frames were presented. On SDL's dummy driver the window's surface is all there is to see,
// and at the game's own size it is `screen` itself, so that only this tells what a display
// would show.
struct Shown {
    SDL_Surface* picture = nullptr;

    // Takes in what was sent since the last look, and forgets it.
    SDL_Surface* look() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (picture == nullptr || picture->w != surface->w || picture->h != surface->h) {
            SDL_FreeSurface(picture);
            picture = black_surface(surface->w, surface->h, surface->format->format);
        }
        const SDL_Rect all = {0, 0, surface->w, surface->h};
        for (SDL_Rect part : script::sent) {
            if (!SDL_IntersectRect(&part, &all, &part)) {
                continue;
            }
            int bytes = surface->format->BytesPerPixel;
            for (int y = part.y; y < part.y + part.h; ++y) {
                std::memcpy(static_cast<Uint8*>(picture->pixels) + y * picture->pitch +
                                part.x * bytes,
                            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                                part.x * bytes,
                            size_t(part.w) * size_t(bytes));
            }
        }
        script::sent.clear();
        return picture;
    }
    ~Shown() { SDL_FreeSurface(picture); }
};

// The display, given a window `size` large, shows what the whole picture scaled into a black
// window of its size shows.
void expect_whole_present_shown(Shown& display, SDL_Point size, int frame) {
    SDL_Surface* shown = display.look();
    SDL_Surface* whole = black_surface(shown->w, shown->h, shown->format->format);
    ASSERT_NE(whole, nullptr) << SDL_GetError();
    ASSERT_TRUE(scale_picture(screen, whole, picture_place(size.x, size.y))) << SDL_GetError();
    EXPECT_EQ(pixels_differing(shown, whole), 0) << size.x << "x" << size.y << ", frame " << frame;
    SDL_FreeSurface(whole);
}

// Gives the screens back the game's own window and screen, set up again as start-up set them
// up: a test's own windows leave the window's kept state (the size to come back to from
// fullscreen, the surface, the drawing format) as their own.
void give_back(SDL_Window* game_window, SDL_Surface* game_screen) {
    window = game_window;
    screen = game_screen;
    ASSERT_TRUE(set_up_screen()) << SDL_GetError();
}

// Through the game's own present, on the dummy driver's window: after every frame the window
// holds what the whole picture scaled into a black window of its size holds.
TEST(ChangedPresent, TheWindowShowsWhatAWholePresentWouldAtEverySize) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    for (SDL_Point size : SIZES) {
        window = SDL_CreateWindow("changes", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(set_up_screen()) << SDL_GetError();
        script::sent.clear();
        Shown display;
        FramePictures made = make_frame_pictures(screen->format->format);
        for (int frame = 0; frame < FRAMES; ++frame) {
            draw_frame(made, frame);
            present_frame();
            expect_whole_present_shown(display, size, int(frame));
        }
        free_frame_pictures(made);
        close_window();
    }
    give_back(game_window, game_screen);
}

// Frames drawn as the screens draw them, the sky and then images over it, so that only the
// tiles the drawing noted are compared: the balloon across tile borders, moved, then partly
// off every edge of the picture, then gone, then the veil over everything, then the sky
// alone twice. Then a dot that moves within one tile, so that a wrong idea of what the frame
// before held there shows as a stale dot: over the sky, over the veil as the background, and
// back and forth over the sky, and on either side of a frame under the veil, which the
// game's own window presents whole without comparing. Then a frame that draws an opaque block over
// a balloon before its sky and again after it, the same frame shown again with nothing drawn, and a
// last balloon. After every frame `screen` holds what drawing it over the whole background gives,
// and the window what a whole present shows.
TEST(ChangedPresent, FramesDrawnOverTheSkyShowWhatAWholePresentWould) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    const int bw = balloon_image->w, bh = balloon_image->h;
    // The block covers exactly the tiles of the balloon at (40, 40), so that what it covers is
    // compared alone and not within a larger changed area.
    const SDL_Point block_at = {40 / CHANGE_TILE_W * CHANGE_TILE_W,
                                40 / CHANGE_TILE_H * CHANGE_TILE_H};
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(
        0, ((40 + bw - 1) / CHANGE_TILE_W + 1) * CHANGE_TILE_W - block_at.x,
        ((40 + bh - 1) / CHANGE_TILE_H + 1) * CHANGE_TILE_H - block_at.y, 32,
        screen->format->format);
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, screen->format->format);
    ASSERT_TRUE(block != nullptr && dot != nullptr) << SDL_GetError();
    SDL_FillRect(block, nullptr, SDL_MapRGB(block->format, 200, 30, 90));
    SDL_FillRect(dot, nullptr, SDL_MapRGB(dot->format, 20, 230, 90));
    struct Draw {
        SDL_Surface* image;
        SDL_Point at;
    };
    struct Frame {
        SDL_Surface* background; // none: nothing is drawn, the frame before is shown again
        std::vector<Draw> draws;
        bool block_first = false;
    };
    const SDL_Point dot_p = {10 * CHANGE_TILE_W + 2, 20 * CHANGE_TILE_H + 2};
    const SDL_Point dot_q = {10 * CHANGE_TILE_W + 20, 20 * CHANGE_TILE_H + 9};
    const std::vector<Frame> frames = {
        {sky_image, {{balloon_image, {3 * CHANGE_TILE_W - 5, 2 * CHANGE_TILE_H - 3}}}},
        {sky_image, {{balloon_image, {3 * CHANGE_TILE_W - 2, 2 * CHANGE_TILE_H + 1}}}},
        {sky_image,
         {{balloon_image, {-bw / 2, -bh / 2}},
          {balloon_image, {WIDTH - bw / 2, HEIGHT - bh / 2}},
          {balloon_image, {WIDTH - 3, 300}},
          {balloon_image, {500, -bh + 2}}}},
        {sky_image, {}},
        {sky_image, {{veil_image, {0, 0}}}},
        {sky_image, {}},
        {sky_image, {}},
        {sky_image, {{dot, dot_q}}},
        {veil_image, {{dot, dot_q}}},
        {sky_image, {{dot, dot_p}}},
        {sky_image, {{dot, dot_q}}},
        {sky_image, {{dot, dot_p}}},
        {sky_image, {{dot, dot_q}}},
        {sky_image, {{veil_image, {0, 0}}}},
        {sky_image, {{dot, dot_p}}},
        {sky_image, {{dot, dot_q}}},
        {sky_image, {{balloon_image, {40, 40}}}},
        {sky_image, {{block, block_at}}, true},
        {nullptr, {}},
        {sky_image, {{balloon_image, {90, 60}}}},
    };
    for (SDL_Point size : {SDL_Point{WIDTH, HEIGHT}, SDL_Point{3840, 2160}}) {
        window = SDL_CreateWindow("drawn", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(set_up_screen()) << SDL_GetError();
        script::sent.clear();
        Shown display;
        // The frame as drawn with the background copied whole every time.
        SDL_Surface* expected = black_surface(WIDTH, HEIGHT, screen->format->format);
        ASSERT_NE(expected, nullptr) << SDL_GetError();
        for (size_t frame = 0; frame < frames.size(); ++frame) {
            const Frame& f = frames[frame];
            if (f.block_first) {
                draw_image(block, block_at.x, block_at.y);
            }
            if (f.background != nullptr) {
                draw_background(f.background);
                copy_rows(f.background, expected);
            }
            for (const Draw& d : f.draws) {
                draw_image(d.image, d.at.x, d.at.y);
                SDL_Rect at = {d.at.x, d.at.y, 0, 0};
                SDL_BlitSurface(d.image, nullptr, expected, &at);
            }
            EXPECT_EQ(pixels_differing(screen, expected), 0)
                << size.x << "x" << size.y << ", frame " << frame << " as drawn";
            present_frame();
            expect_whole_present_shown(display, size, int(frame));
        }
        SDL_FreeSurface(expected);
        close_window();
    }
    SDL_FreeSurface(block);
    SDL_FreeSurface(dot);
    give_back(game_window, game_screen);
}

// Frames that draw the given images over a background, one after another, through the game's
// present in a window `size` large: after each, the display shows what a whole present shows.
// `fail` gives, for each frame, how many of its presents the display fails.
struct Sprite {
    SDL_Surface* image;
    SDL_Point at;
};
struct DrawnFrame {
    SDL_Surface* background;
    std::vector<Sprite> sprites;
    int fail = 0;
};

void expect_frames_shown_whole(const std::vector<DrawnFrame>& frames, SDL_Point size,
                               const std::string& what) {
    window = SDL_CreateWindow("frames", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(set_up_screen()) << SDL_GetError();
    script::sent.clear();
    Shown display;
    bool failed_before = false;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        const DrawnFrame& f = frames[frame];
        draw_background(f.background);
        for (const Sprite& s : f.sprites) {
            draw_image(s.image, s.at.x, s.at.y);
        }
        script::failing_presents += f.fail;
        int failing = script::failing_presents;
        present_frame();
        std::string where = what + ", " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                            ", frame " + std::to_string(frame);
        if (failing - script::failing_presents >= 2) {
            // Neither the present nor its retry reached the display.
            display.look();
            failed_before = true;
            continue;
        }
        if (failed_before) {
            // The frame after a failed present sends the whole picture, at least.
            SDL_Rect place = picture_place(size.x, size.y);
            bool whole = false;
            for (const SDL_Rect& part : script::sent) {
                whole = whole || (part.x <= place.x && part.y <= place.y &&
                                  part.x + part.w >= place.x + place.w &&
                                  part.y + part.h >= place.y + place.h);
            }
            EXPECT_TRUE(whole) << where << ": the frame after a failed present sent only parts";
            failed_before = false;
        }
        SCOPED_TRACE(where);
        expect_whole_present_shown(display, size, int(frame));
    }
    close_window();
}

// A small opaque square of one colour, in `screen`'s format.
SDL_Surface* square(int side, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, screen->format->format);
    if (s != nullptr) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    }
    return s;
}

// More separate changed areas than a present sends rectangles: dots far apart over the whole
// picture, as the clouds and birds of a late round, moved, taken away and put elsewhere; and
// groups whose boxes overlap without their tiles touching (two Ls of blocks whose boxes overlap
// at their corners, a dot inside both, and a dot just past an L's arm). Every changed pixel reaches
// the display.
TEST(ChangedPresent, ManySeparateAreasAllReachTheDisplay) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    SDL_Surface* dot = square(6, 250, 20, 40);
    SDL_Surface* block = square(CHANGE_TILE_H, 20, 40, 230);
    ASSERT_TRUE(dot != nullptr && block != nullptr) << SDL_GetError();
    // 48 dots three tiles apart or more, shifted by `dx`, `dy` pixels.
    auto scattered = [&](int dx, int dy, int skip) {
        std::vector<Sprite> dots;
        for (int i = 0; i < 48; ++i) {
            if (skip > 0 && i % skip == 0) {
                continue;
            }
            int column = (i % 8) * 5 + 1, row = (i / 8) * 9 + 2;
            dots.push_back({dot, {column * CHANGE_TILE_W + 5 + dx, row * CHANGE_TILE_H + 3 + dy}});
        }
        return dots;
    };
    // An L of blocks from tile (4, 4), 8 tiles along each arm, and dots.
    auto ell = [&](int shift) {
        std::vector<Sprite> parts;
        for (int i = 0; i < 8; ++i) {
            parts.push_back({block, {(4 + i + shift) * CHANGE_TILE_W, 4 * CHANGE_TILE_H}});
            parts.push_back({block, {(4 + shift) * CHANGE_TILE_W, (4 + i) * CHANGE_TILE_H}});
        }
        // A second L, turned about, whose box overlaps the first's corner to corner.
        for (int i = 0; i < 8; ++i) {
            parts.push_back({block, {(6 + i + shift) * CHANGE_TILE_W, 12 * CHANGE_TILE_H}});
            parts.push_back({block, {(13 + shift) * CHANGE_TILE_W, (5 + i) * CHANGE_TILE_H}});
        }
        parts.push_back({dot, {(8 + shift) * CHANGE_TILE_W + 2, 8 * CHANGE_TILE_H + 2}});
        parts.push_back({dot, {(17 + shift) * CHANGE_TILE_W + 20, 6 * CHANGE_TILE_H + 9}});
        return parts;
    };
    auto both = [](std::vector<Sprite> a, const std::vector<Sprite>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<DrawnFrame> frames = {
        {sky_image, scattered(0, 0, 0)},
        {sky_image, scattered(3, 2, 0)},
        {sky_image, both(scattered(3, 2, 3), ell(0))},
        {sky_image, both(scattered(-4, 1, 0), ell(1))},
        {sky_image, {}},
        {sky_image, ell(0)},
        {sky_image, ell(1)},
        {sky_image, both(scattered(9, 7, 5), ell(0))},
    };
    for (SDL_Point size : {SDL_Point{WIDTH, HEIGHT}, SDL_Point{3840, 2160}, SDL_Point{968, 726}}) {
        expect_frames_shown_whole(frames, size, "scattered");
    }
    SDL_FreeSurface(dot);
    SDL_FreeSurface(block);
    give_back(game_window, game_screen);
}

// A present that fails, of parts or whole, and its retry with it, is never taken as shown: the
// next frame sends the whole picture, and the display shows what a whole present shows.
TEST(ChangedPresent, AFailedPresentIsFollowedByAWholeOne) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    SDL_Surface* dot = square(8, 20, 230, 90);
    ASSERT_NE(dot, nullptr) << SDL_GetError();
    // A dot moving over the sky; frame 3 changes to another background, which is presented
    // whole; frame 5 is presented with nothing changed.
    auto frames_failing = [&](int frame, int count) {
        std::vector<DrawnFrame> frames = {
            {sky_image, {{dot, {100, 100}}}},  {sky_image, {{dot, {140, 103}}}},
            {sky_image, {{dot, {600, 500}}}},  {veil_image, {{dot, {600, 500}}}},
            {veil_image, {{dot, {610, 505}}}}, {veil_image, {{dot, {610, 505}}}},
            {veil_image, {{dot, {20, 900}}}},
        };
        frames[size_t(frame)].fail = count;
        return frames;
    };
    struct Case {
        std::string what;
        int frame;
        int count;
    };
    const std::vector<Case> cases = {
        {"a present of parts fails, then its retry of the whole", 2, 2},
        {"a present of parts fails, its retry of the whole succeeds", 2, 1},
        {"a present of the whole fails, then its retry", 3, 2},
        {"presents fail two frames in a row", 1, 4},
        {"a present of nothing changed fails", 5, 2},
    };
    for (const Case& c : cases) {
        for (SDL_Point size : {SDL_Point{WIDTH, HEIGHT}, SDL_Point{3840, 2160}}) {
            expect_frames_shown_whole(frames_failing(c.frame, c.count), size, c.what);
        }
    }
    SDL_FreeSurface(dot);
    give_back(game_window, game_screen);
}

// Frames of a round as the round loop draws them, playing or paused: the sky, the HUD, and
// then the world, or the veil and its line. Each paused frame is the same picture as the one
// before, and the record follows it rather than drawing it; frames that differ from it in the
// HUD, that stop short of the veil, or that go back to play are drawn where they differ. After
// every present `screen` holds what the frame drawn from scratch holds, and the display what
// a whole present shows; a paused frame the same as the one before sends one pixel at most.
TEST(ChangedPresent, PausedFramesShowWhatFramesDrawnFromScratchShow) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    std::optional<int> record = RECORD_NUMBER;
    RECORD_NUMBER = 7;
    Round round{};
    set_up_round(round, 3);
    enum Kind { play, paused, hud_only };
    struct Frame {
        Kind kind;
        int round_number;
    };
    const std::vector<Frame> frames = {
        {play, 3},   {paused, 3}, {paused, 3}, {paused, 3},   {paused, 3}, {paused, 4},
        {paused, 4}, {paused, 4}, {paused, 4}, {hud_only, 4}, {paused, 4}, {paused, 4},
        {paused, 4}, {paused, 4}, {play, 4},   {paused, 4},   {paused, 4}, {paused, 4},
    };
    auto draw = [&](const Frame& f) {
        draw_background(sky_image);
        draw_hud(f.round_number);
        if (f.kind == paused) {
            draw_paused_frame();
        } else if (f.kind == play) {
            draw_world(round);
        }
    };
    for (SDL_Point size : {SDL_Point{WIDTH, HEIGHT}, SDL_Point{3840, 2160}}) {
        // Each frame drawn from scratch, as before anything was recorded.
        std::vector<SDL_Surface*> scratch;
        window = SDL_CreateWindow("scratch", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(set_up_screen()) << SDL_GetError();
        present_whole_frames = true;
        for (const Frame& f : frames) {
            draw(f);
            scratch.push_back(black_surface(WIDTH, HEIGHT, screen->format->format));
            copy_rows(screen, scratch.back());
            present_frame();
        }
        present_whole_frames = false;
        close_window();

        window = SDL_CreateWindow("paused", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(set_up_screen()) << SDL_GetError();
        script::sent.clear();
        Shown display;
        for (size_t frame = 0; frame < frames.size(); ++frame) {
            const Frame& f = frames[frame];
            draw(f);
            bool repeat = frame >= 2 && f.kind == paused && frames[frame - 1].kind == paused &&
                          frames[frame - 1].round_number == f.round_number;
            // Followed after two paused frames the same, up to the present when it draws the
            // same or less.
            bool followed = frame >= 2 && f.kind != play && frames[frame - 1].kind == paused &&
                            frames[frame - 2].kind == paused &&
                            frames[frame - 1].round_number == f.round_number &&
                            frames[frame - 2].round_number == f.round_number;
            std::string where = std::to_string(size.x) + "x" + std::to_string(size.y) + ", frame " +
                                std::to_string(frame);
            EXPECT_EQ(drawn_record.state == DrawnState::following, followed) << where;
            // Once, an event of the window's (a change of focus) comes before a repeated frame.
            bool window_event = frame == 12;
            if (window_event) {
                SDL_Event focus = {};
                focus.type = SDL_WINDOWEVENT;
                focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                focus.window.windowID = SDL_GetWindowID(window);
                SDL_PushEvent(&focus);
                SDL_FlushEvent(SDL_WINDOWEVENT);
            }
            script::sent.clear();
            present_frame();
            if (repeat && window_event) {
                // Nothing changed, but the display's own drawing of the window may have.
                ASSERT_EQ(script::sent.size(), 1u) << where;
                EXPECT_LE(script::sent[0].w * script::sent[0].h, 1) << where;
            } else if (repeat) {
                // The display shows this frame already: it is sent nothing.
                EXPECT_TRUE(script::sent.empty()) << where;
            }
            EXPECT_EQ(pixels_differing(screen, scratch[frame]), 0) << where << " as drawn";
            SCOPED_TRACE(where);
            expect_whole_present_shown(display, size, int(frame));
        }
        close_window();
        for (SDL_Surface* s : scratch) {
            SDL_FreeSurface(s);
        }
    }
    RECORD_NUMBER = record;
    give_back(game_window, game_screen);
}

// The scaling of parts alone, into the formats of 16-bit, 30-bit and 24-bit screens as well
// as the game's own, at every size: the changed areas of each frame scaled into the picture
// of the frame before give the whole scaling of the new frame, exactly. A case for each format
// and size, as each scales whole pictures of up to 3840x2160 again and again: apart, they
// share the cores evenly, and an emulator's shards of the tests too.
using FormatAndSize = std::tuple<Uint32, SDL_Point>;

class ScalePicturePart : public testing::TestWithParam<FormatAndSize> {};

TEST_P(ScalePicturePart, TheChangedAreasScaledGiveTheWholeScaling) {
    const auto [format, size] = GetParam();
    SDL_Surface* game =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* kept =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* parts = black_surface(size.x, size.y, format);
    SDL_Surface* whole = black_surface(size.x, size.y, format);
    ASSERT_TRUE(game != nullptr && kept != nullptr && parts != nullptr && whole != nullptr)
        << SDL_GetError();
    auto rows = [](SDL_Surface* s) { return PixelRows{static_cast<Uint8*>(s->pixels), s->pitch}; };
    // Every tile counted as drawn over in both frames, so that all are compared with `kept`.
    TileMarks everywhere;
    start_marks(everywhere, WIDTH, HEIGHT);
    mark_area(everywhere, {0, 0, WIDTH, HEIGHT});
    age_marks(everywhere);
    mark_area(everywhere, {0, 0, WIDTH, HEIGHT});
    // The frames are drawn on `game` as they would be on the game's screen.
    SDL_Surface* game_screen = screen;
    screen = game;
    FramePictures made = make_frame_pictures(game->format->format);
    SDL_Rect place = picture_place(size.x, size.y);
    draw_frame(made, 0);
    SDL_BlitSurface(game, nullptr, kept, nullptr);
    ASSERT_TRUE(scale_picture(game, parts, place)) << SDL_GetError();
    for (int frame = 1; frame < FRAMES; ++frame) {
        draw_frame(made, frame);
        Changes changes = drawn_changes(everywhere, rows(game), rows(kept), rows(kept));
        SDL_BlitSurface(game, nullptr, kept, nullptr);
        for (int i = 0; i < changes.count; ++i) {
            ASSERT_TRUE(scale_picture_part(game, parts, place, changes.areas[i])) << SDL_GetError();
        }
        ASSERT_TRUE(scale_picture(game, whole, place)) << SDL_GetError();
        EXPECT_EQ(pixels_differing(parts, whole), 0) << "frame " << frame;
    }
    release_scaling();
    free_frame_pictures(made);
    forget_drawn_areas();
    screen = game_screen;
    SDL_FreeSurface(parts);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(game);
    SDL_FreeSurface(kept);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormatAndSize, ScalePicturePart,
    testing::Combine(testing::Values(Uint32(SDL_PIXELFORMAT_XRGB8888),
                                     Uint32(SDL_PIXELFORMAT_RGB565),
                                     Uint32(SDL_PIXELFORMAT_ARGB2101010),
                                     Uint32(SDL_PIXELFORMAT_RGB24)),
                     testing::ValuesIn(FORMAT_SIZES)),
    [](const testing::TestParamInfo<FormatAndSize>& info) {
        const SDL_Point size = std::get<1>(info.param);
        const std::string prefix = "SDL_PIXELFORMAT_";
        return std::string(SDL_GetPixelFormatName(std::get<0>(info.param))).substr(prefix.size()) +
               "_" + std::to_string(size.x) + "x" + std::to_string(size.y);
    });

} // namespace
