// The window's size on displays of every size, the scaled present into windows of any size
// and format, and the pointer mapped back into the game's coordinates.
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/scaling.h"
#include "platform/window.h"
#include "shell/settings.h"
#include "support/frames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(WindowPlace, TwiceOrThriceWhereThatFitsTheGamesSizeWhereItFitsElseTheLargest4By3) {
    const SDL_Rect plain = {int(SDL_WINDOWPOS_UNDEFINED), int(SDL_WINDOWPOS_UNDEFINED), WIDTH,
                            HEIGHT};
    struct Case {
        const char* what;
        SDL_Rect usable;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {"large screen", {0, 0, 1600, 1200}, plain},
        {"exactly the window and its title bar", {0, 0, 1280, 1000}, plain},
        {"size unknown", {0, 0, 0, 0}, plain},
        {"no room at all", {0, 0, 1280, 40}, plain},
        {"one row short", {0, 0, 1280, 999}, {2, 1, 1276, 957}},
        {"1366x768 laptop", {0, 0, 1366, 768}, {199, 1, 968, 726}},
        {"1280x800 laptop", {0, 0, 1280, 800}, {134, 0, 1012, 759}},
        {"1440x900 less a 27-row panel", {0, 27, 1440, 873}, {166, 28, 1108, 831}},
        {"narrow and tall", {0, 0, 1000, 1200}, {0, 205, 1000, 750}},
        {"second monitor to the right", {1920, 0, 1366, 768}, {2119, 1, 968, 726}},
        {"800x600", {0, 0, 800, 600}, {28, 1, 744, 558}},
        {"1920x1080", {0, 0, 1920, 1080}, plain},
        {"2560x1440", {0, 0, 2560, 1440}, plain},
        {"exactly twice the window and its title bar", {0, 0, 2560, 1960}, {0, 0, 2560, 1920}},
        {"twice, one row short", {0, 0, 2560, 1959}, plain},
        {"twice, one column short", {0, 0, 2559, 1960}, plain},
        {"3840x2160", {0, 0, 3840, 2160}, {640, 100, 2560, 1920}},
        {"3840x2160 less a 30-row panel", {0, 30, 3840, 2130}, {640, 115, 2560, 1920}},
        {"exactly three times and its title bar", {0, 0, 3840, 2920}, {0, 0, 3840, 2880}},
        {"5120x2880", {0, 0, 5120, 2880}, {1280, 460, 2560, 1920}},
        {"7680x4320", {0, 0, 7680, 4320}, {1920, 700, 3840, 2880}},
        {"4K monitor right of a 1920x1080 one", {1920, 0, 3840, 2160}, {2560, 100, 2560, 1920}},
    };
    for (const Case& c : cases) {
        SDL_Rect got = window_place(c.usable);
        EXPECT_TRUE(got.x == c.expected.x && got.y == c.expected.y && got.w == c.expected.w &&
                    got.h == c.expected.h)
            << c.what << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
        if (got.w != WIDTH) {
            EXPECT_EQ(got.w * 3, got.h * 4) << c.what << ": not 4:3";
            EXPECT_LE(got.x + got.w, c.usable.x + c.usable.w) << c.what;
            EXPECT_LE(got.y + got.h + TITLE_BAR_ROOM, c.usable.y + c.usable.h) << c.what;
            EXPECT_GE(got.y, c.usable.y) << c.what;
        }
    }
}

TEST(PicturePlace, TheLargest4By3RectangleCentredInTheWindow) {
    struct Case {
        int width, height;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {WIDTH, HEIGHT, {0, 0, WIDTH, HEIGHT}}, {1600, 1200, {0, 0, 1600, 1200}},
        {1920, 1080, {240, 0, 1440, 1080}},     {1000, 750, {0, 0, 1000, 750}},
        {1000, 1000, {0, 125, 1000, 750}},      {1366, 768, {171, 0, 1024, 768}},
        {1281, 960, {0, 0, WIDTH, HEIGHT}},     {1279, 960, {1, 1, 1276, 957}},
    };
    for (const Case& c : cases) {
        SDL_Rect got = picture_place(c.width, c.height);
        EXPECT_TRUE(SDL_RectEquals(&got, &c.expected))
            << c.width << "x" << c.height << ": got " << got.x << "," << got.y << " " << got.w
            << "x" << got.h;
    }
}

TEST(GamePoint, WindowPixelsMapToTheGamePixelUnderTheirCentre) {
    struct Case {
        SDL_Point in_window;
        int width, height;
        SDL_Point expected;
    };
    const Case cases[] = {
        // The game's own size: every point stays where it is.
        {{0, 0}, WIDTH, HEIGHT, {0, 0}},
        {{777, 505}, WIDTH, HEIGHT, {777, 505}},
        {{1279, 959}, WIDTH, HEIGHT, {1279, 959}},
        // Three quarters (968x726 is 0.75625): corners stay inside, the middle stays put.
        {{0, 0}, 968, 726, {0, 0}},
        {{967, 725}, 968, 726, {1279, 959}},
        {{484, 363}, 968, 726, {640, 480}},
        // The hover band of "2. Task" is rows 550 to 580; its middle row shows at row 427.
        {{484, 427}, 968, 726, {640, 565}},
        // Half size: both game pixels under a window pixel, the centre picks the second.
        {{10, 10}, 640, 480, {21, 21}},
        // A wide fullscreen: the picture from column 240 to 1679, black bars beside it.
        {{239, 500}, 1920, 1080, {-1, -1}},
        {{240, 0}, 1920, 1080, {0, 0}},
        {{960, 540}, 1920, 1080, {640, 480}},
        {{1679, 1079}, 1920, 1080, {1279, 959}},
        {{1680, 10}, 1920, 1080, {-1, -1}},
        // A tall window: bars above and below.
        {{500, 124}, 1000, 1000, {-1, -1}},
        {{500, 125}, 1000, 1000, {640, 0}},
        {{999, 874}, 1000, 1000, {1279, 959}},
        {{500, 875}, 1000, 1000, {-1, -1}},
        // Scaled up.
        {{1599, 1199}, 1600, 1200, {1279, 959}},
        {{800, 600}, 1600, 1200, {640, 480}},
    };
    for (const Case& c : cases) {
        SDL_Point got = game_point(c.in_window, c.width, c.height);
        EXPECT_TRUE(got.x == c.expected.x && got.y == c.expected.y)
            << c.in_window.x << "," << c.in_window.y << " in " << c.width << "x" << c.height
            << " gave " << got.x << "," << got.y;
    }
}

// A window of its own replaces the game's for the test, on the dummy driver.
class Scaled : public testing::Test {
  protected:
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;

    void open(int width, int height) {
        window = SDL_CreateWindow("scaled", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(set_up_screen()) << SDL_GetError();
    }

    void TearDown() override {
        close_window();
        window = game_window;
        screen = game_screen;
    }

    // The game's test picture: white, a red left half and a blue bottom-right quarter.
    void draw_halves() {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
        SDL_Rect left = {0, 0, WIDTH / 2, HEIGHT};
        SDL_FillRect(screen, &left, SDL_MapRGB(screen->format, 255, 0, 0));
        SDL_Rect corner = {WIDTH / 2, HEIGHT / 2, WIDTH / 2, HEIGHT / 2};
        SDL_FillRect(screen, &corner, SDL_MapRGB(screen->format, 0, 0, 255));
    }

    struct Probe {
        int x, y;
        Uint8 r, g, b;
    };
    void expect_window_shows(const std::vector<Probe>& probes) {
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        for (const Probe& p : probes) {
            SDL_Color seen = pixel_at(shown, p.x, p.y);
            EXPECT_TRUE(seen.r == p.r && seen.g == p.g && seen.b == p.b)
                << "window pixel " << p.x << "," << p.y << " of " << shown->w << "x" << shown->h
                << " is " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        }
    }
};

TEST_F(Scaled, AWindowOfTheGamesSizeIsDrawnIntoDirectly) {
    open(WIDTH, HEIGHT);
    EXPECT_EQ(screen, SDL_GetWindowSurface(window));
    SDL_Point point = {1001, 77};
    SDL_Point mapped = pointer_in_game(point);
    EXPECT_TRUE(mapped.x == 1001 && mapped.y == 77);
}

// The game draws a red left half and a blue bottom-right quarter in its own coordinates;
// after presenting, the smaller window shows them at the same places scaled.
TEST_F(Scaled, TheWholeFrameIsScaledIntoASmallerWindow) {
    open(968, 726);
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(screen, shown);
    EXPECT_EQ(screen->w, WIDTH);
    EXPECT_EQ(screen->h, HEIGHT);
    EXPECT_EQ(screen->format->format, shown->format->format);

    draw_halves();
    present_frame();
    expect_window_shows({{0, 0, 255, 0, 0},
                         {480, 725, 255, 0, 0},
                         {490, 10, 255, 255, 255},
                         {967, 0, 255, 255, 255},
                         {490, 370, 0, 0, 255},
                         {967, 725, 0, 0, 255}});
    // The pointer over the window's bottom-right pixel is at the game's.
    SDL_Point mapped = pointer_in_game({967, 725});
    EXPECT_TRUE(mapped.x == WIDTH - 1 && mapped.y == HEIGHT - 1) << mapped.x << "," << mapped.y;
}

// The desktop changes the window's size under a picture that is not drawn again (a waiting
// message screen): presenting takes the window's new surface and shows the same picture,
// scaled between black bars, and back at the game's size, unscaled again.
TEST_F(Scaled, AResizedWindowShowsThePictureItHadScaledBetweenBlackBars) {
    open(WIDTH, HEIGHT);
    draw_halves();
    present_frame();

    SDL_SetWindowSize(window, 1920, 1080);
    present_frame();
    ASSERT_EQ(SDL_GetWindowSurface(window)->w, 1920);
    expect_window_shows({{0, 0, 0, 0, 0},
                         {239, 1079, 0, 0, 0},
                         {240, 0, 255, 0, 0},
                         {950, 1079, 255, 0, 0},
                         {961, 10, 255, 255, 255},
                         {1679, 1079, 0, 0, 255},
                         {1680, 0, 0, 0, 0},
                         {1919, 1079, 0, 0, 0}});

    SDL_SetWindowSize(window, 1000, 1000);
    present_frame();
    expect_window_shows(
        {{500, 124, 0, 0, 0}, {0, 125, 255, 0, 0}, {999, 874, 0, 0, 255}, {500, 875, 0, 0, 0}});

    SDL_SetWindowSize(window, WIDTH, HEIGHT);
    present_frame();
    EXPECT_EQ(screen, SDL_GetWindowSurface(window)) << "back at its size the game draws into "
                                                       "the window again";
    expect_window_shows({{0, 0, 255, 0, 0}, {639, 959, 255, 0, 0}, {1279, 959, 0, 0, 255}});
}

// Frames are scaled bilinearly, not by dropping rows and columns: a line one game pixel wide
// stays visible in the smaller window wherever it lies.
TEST_F(Scaled, AThinLineStaysVisibleInASmallerWindow) {
    open(968, 726);
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    for (int column = 600; column < 608; ++column) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
        SDL_Rect line = {column, 0, 1, HEIGHT};
        SDL_FillRect(screen, &line, SDL_MapRGB(screen->format, 0, 0, 0));
        present_frame();
        int darkest = 255;
        for (int x = 440; x < 470; ++x) {
            darkest = std::min(darkest, int(pixel_at(shown, x, 300).r));
        }
        EXPECT_LT(darkest, 220) << "the line in game column " << column << " vanished";
    }
}

// The desktop shrinks the window below 4x3, where the picture has no room: it shows black,
// and grown again it shows the picture as before.
TEST_F(Scaled, AWindowTooSmallForThePictureShowsBlackUntilItGrows) {
    open(968, 726);
    draw_halves();
    present_frame();
    SDL_SetWindowSize(window, 3, 2);
    present_frame();
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_TRUE(shown->w == 3 && shown->h == 2) << shown->w << "x" << shown->h;
    expect_window_shows({{0, 0, 0, 0, 0}, {2, 1, 0, 0, 0}});

    SDL_SetWindowSize(window, 968, 726);
    present_frame();
    expect_window_shows({{0, 0, 255, 0, 0}, {967, 0, 255, 255, 255}, {967, 725, 0, 0, 255}});
}

// The pointer as the game reads it, through the window's own mouse state, in a window that
// shows the picture between bars: over a bar it lies in no band of any screen.
TEST_F(Scaled, ThePointerIsReadInTheGamesCoordinates) {
    open(1920, 1080);
    struct Case {
        SDL_Point in_window;
        SDL_Point expected;
    };
    const Case cases[] = {
        {{240, 0}, {0, 0}},     {{960, 540}, {640, 480}}, {{1679, 1079}, {1279, 959}},
        {{100, 540}, {-1, -1}}, {{1800, 600}, {-1, -1}},  {{780, 636}, {480, 565}},
    };
    for (const Case& c : cases) {
        SDL_WarpMouseInWindow(window, c.in_window.x, c.in_window.y);
        SDL_Point got = read_pointer();
        EXPECT_TRUE(got.x == c.expected.x && got.y == c.expected.y)
            << c.in_window.x << "," << c.in_window.y << " read as " << got.x << "," << got.y;
    }
}

// The window is shown by its first frame, not before: the player never sees it empty.
TEST_F(Scaled, TheWindowShowsWithItsFirstFrame) {
    open(WIDTH, HEIGHT);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    draw_halves();
    present_frame();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
}

// At a whole factor every game pixel becomes a block of its own colour, exactly: a grid in
// which every pixel differs from its neighbours comes out with each block uniform and the
// picture's place right, between black bars where the window is wider.
TEST_F(Scaled, AWholeFactorMakesEachPixelABlockOfItsColour) {
    struct Case {
        int width, height, factor;
        SDL_Rect place;
    };
    const Case cases[] = {
        {2560, 1920, 2, {0, 0, 2560, 1920}},
        {3840, 2880, 3, {0, 0, 3840, 2880}},
        {3000, 1920, 2, {220, 0, 2560, 1920}},
    };
    for (const Case& c : cases) {
        open(c.width, c.height);
        ASSERT_EQ(whole_factor(screen, picture_place(c.width, c.height)), c.factor);
        SDL_LockSurface(screen);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                Uint8 r = Uint8(x * 7 + y), g = Uint8(y * 13 + x / 3), b = Uint8((x ^ y) * 5);
                Uint32 pixel = SDL_MapRGB(screen->format, r, g, b);
                std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + x * 4, &pixel,
                            4);
            }
        }
        SDL_UnlockSurface(screen);
        present_frame();
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        int wrong = 0;
        for (int y = 0; y < shown->h; ++y) {
            for (int x = 0; x < shown->w; ++x) {
                SDL_Point at = {x, y};
                Uint32 expected = 0;
                if (SDL_PointInRect(&at, &c.place)) {
                    const Uint8* row = static_cast<const Uint8*>(screen->pixels) +
                                       (y - c.place.y) / c.factor * screen->pitch;
                    std::memcpy(&expected, row + (x - c.place.x) / c.factor * 4, 4);
                } else {
                    expected = SDL_MapRGB(shown->format, 0, 0, 0);
                }
                Uint32 seen = 0;
                std::memcpy(&seen,
                            static_cast<const Uint8*>(shown->pixels) + y * shown->pitch + x * 4, 4);
                wrong += seen != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << ": pixels off their block";
        close_window();
    }
}

// A pixel's colour, 8 bits to a channel; SDL's own reading has no case for 10-bit channels.
SDL_Color colour_at(SDL_Surface* surface, int x, int y) {
    if (surface->format->format != SDL_PIXELFORMAT_ARGB2101010) {
        return pixel_at(surface, x, y);
    }
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    return {Uint8(pixel >> 22), Uint8(pixel >> 12), Uint8(pixel >> 2), 255};
}

// The game's picture drawn into windows of other formats than its own: a 16-bit screen's
// RGB565, a 30-bit screen's ARGB2101010, 24-bit RGB (which pixman does not write) and the
// same 32-bit pixels in another order; at the game's size, at twice it and scaled down.
// Every colour shows as itself, to the precision of the format.
TEST(ScalePicture, TheTrueColoursInEveryFormatAndSize) {
    SDL_Surface* game =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(game, nullptr);
    const SDL_Color colours[4] = {
        {250, 30, 10, 255}, {20, 200, 40, 255}, {30, 60, 240, 255}, {200, 180, 120, 255}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        SDL_Rect box = {quarter % 2 * WIDTH / 2, quarter / 2 * HEIGHT / 2, WIDTH / 2, HEIGHT / 2};
        const SDL_Color& c = colours[quarter];
        SDL_FillRect(game, &box, SDL_MapRGB(game->format, c.r, c.g, c.b));
    }
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB2101010,
                              SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_XBGR8888,
                              SDL_PIXELFORMAT_XRGB8888};
    const SDL_Point sizes[] = {{WIDTH, HEIGHT}, {2 * WIDTH, 2 * HEIGHT}, {968, 726}};
    for (Uint32 format : formats) {
        for (SDL_Point size : sizes) {
            SDL_Surface* into =
                SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, SDL_BITSPERPIXEL(format), format);
            ASSERT_NE(into, nullptr) << SDL_GetError();
            SDL_Rect place = {0, 0, size.x, size.y};
            ASSERT_TRUE(scale_picture(game, into, place)) << SDL_GetError();
            for (int quarter = 0; quarter < 4; ++quarter) {
                // The middle of each quarter, clear of the filter's blend at the borders.
                int x = size.x / 4 + quarter % 2 * size.x / 2;
                int y = size.y / 4 + quarter / 2 * size.y / 2;
                SDL_Color seen = colour_at(into, x, y);
                const SDL_Color& c = colours[quarter];
                EXPECT_TRUE(std::abs(seen.r - c.r) <= 8 && std::abs(seen.g - c.g) <= 8 &&
                            std::abs(seen.b - c.b) <= 8)
                    << SDL_GetPixelFormatName(format) << " at " << size.x << "x" << size.y
                    << ", quarter " << quarter << ": " << int(seen.r) << "," << int(seen.g) << ","
                    << int(seen.b);
            }
            SDL_FreeSurface(into);
        }
    }
    SDL_FreeSurface(game);
}

} // namespace
