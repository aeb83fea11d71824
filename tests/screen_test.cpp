// The window's size on displays of every size, the scaled present and the pointer mapped
// back into the game's coordinates.
#include "shell/screen.h"
#include "shell/settings.h"
#include "support/frames.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlace, TheGamesSizeWhereItFitsElseTheLargest4By3BelowATitleBar) {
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
    };
    for (const Case& c : cases) {
        SDL_Rect got = window_place(c.usable);
        EXPECT_TRUE(got.x == c.expected.x && got.y == c.expected.y && got.w == c.expected.w &&
                    got.h == c.expected.h)
            << c.what << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
        if (got.w != WIDTH) {
            EXPECT_EQ(got.w * 3, got.h * 4) << c.what << ": not 4:3";
            EXPECT_LE(got.y + got.h + TITLE_BAR_ROOM, c.usable.y + c.usable.h) << c.what;
            EXPECT_GE(got.y, c.usable.y) << c.what;
        }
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

    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    SDL_Rect left = {0, 0, WIDTH / 2, HEIGHT};
    SDL_FillRect(screen, &left, SDL_MapRGB(screen->format, 255, 0, 0));
    SDL_Rect corner = {WIDTH / 2, HEIGHT / 2, WIDTH / 2, HEIGHT / 2};
    SDL_FillRect(screen, &corner, SDL_MapRGB(screen->format, 0, 0, 255));
    present_frame();

    struct Probe {
        int x, y;
        Uint8 r, g, b;
    };
    const Probe probes[] = {
        {0, 0, 255, 0, 0},       {480, 725, 255, 0, 0}, {490, 10, 255, 255, 255},
        {967, 0, 255, 255, 255}, {490, 370, 0, 0, 255}, {967, 725, 0, 0, 255},
    };
    for (const Probe& p : probes) {
        SDL_Color seen = pixel_at(shown, p.x, p.y);
        EXPECT_TRUE(seen.r == p.r && seen.g == p.g && seen.b == p.b)
            << "window pixel " << p.x << "," << p.y << " is " << int(seen.r) << "," << int(seen.g)
            << "," << int(seen.b);
    }
    // The pointer over the window's bottom-right pixel is at the game's.
    SDL_Point mapped = pointer_in_game({967, 725});
    EXPECT_TRUE(mapped.x == WIDTH - 1 && mapped.y == HEIGHT - 1) << mapped.x << "," << mapped.y;
}

} // namespace
