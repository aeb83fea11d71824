// The three loading modes and the text faces, on files of our own making.
#include "platform/draw.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "support/frames.h"

#include <SDL2/SDL_image.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Writes small pictures and broken files to a temporary folder, loads them through the three
// loaders and checks size, pixel format and sample colours. Google Test builds a new fixture for
// each test, so the folder is made before and deleted after each one, and no test sees another's
// files. Loaded surfaces belong to the test, which frees them. The loaders' results are compared
// with the window's surface, so the window must exist before these tests run. The Faces tests
// further down need no folder and check rendered text lines instead.
class Loading : public testing::Test {
  protected:
    // The process id keeps test programs running at the same time from deleting each other's
    // files.
    fs::path folder =
        fs::temp_directory_path() / ("plumadrift-loading-" + std::to_string(getpid()));

    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    // An image whose left half is red and right half blue, with a transparent top-left
    // pixel, saved as PNG or JPEG.
    std::string make_image(int width, int height, const std::string& name) {
        SDL_Surface* image =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        // The red half takes the odd column: a width of 7 gives 4 red and 3 blue columns, so no
        // column is left unpainted.
        SDL_Rect left = {0, 0, (width + 1) / 2, height};
        SDL_Rect right = {(width + 1) / 2, 0, width / 2, height};
        SDL_FillRect(image, &left, SDL_MapRGBA(image->format, 255, 0, 0, 255));
        SDL_FillRect(image, &right, SDL_MapRGBA(image->format, 0, 0, 255, 255));
        SDL_Rect corner = {0, 0, 1, 1};
        // A fill writes the pixel as it is, without blending, so the alpha of 0 really lands in
        // the image. JPEG has no alpha channel, so only PNG files keep the transparency.
        SDL_FillRect(image, &corner, SDL_MapRGBA(image->format, 0, 0, 0, 0));
        std::string path = (folder / name).string();
        bool jpeg = name.ends_with(".jpg");
        int saved = jpeg ? IMG_SaveJPG(image, path.c_str(), 95) : IMG_SavePNG(image, path.c_str());
        SDL_FreeSurface(image);
        // This has to be an EXPECT: an ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(saved, 0) << SDL_GetError();
        return path;
    }

    std::string make_file(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed to a loader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(Loading, StretchedImagesOfAnySizeFillTheWindowExactly) {
    struct Case {
        int width;
        int height;
        const char* name;
    };
    // The sizes cover enlarging, shrinking, both kinds of wrong proportions, and an image that
    // already fits, in both file types.
    for (Case c : {Case{7, 3, "tiny.png"}, Case{1999, 1001, "wide.jpg"},
                   Case{300, 1700, "tall.png"}, Case{1280, 960, "exact.jpg"}}) {
        SDL_Surface* image = load_stretched(make_image(c.width, c.height, c.name));
        ASSERT_NE(image, nullptr) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(image->w, WIDTH) << c.name;
        EXPECT_EQ(image->h, HEIGHT) << c.name;
        EXPECT_EQ(image->format->format, screen->format->format)
            << c.name << ": drawing it must be a plain copy";
        // Samples lie near the side edges, away from the seam where stretching may mix the
        // colours, and at half height, clear of the transparent corner. In the 7 by 3 image that
        // corner grows to about 183 by 320 pixels, well above row 480. The loose limits allow for
        // JPEG loss.
        SDL_Color left = pixel_at(image, 2, HEIGHT / 2);
        SDL_Color right = pixel_at(image, WIDTH - 3, HEIGHT / 2);
        EXPECT_GT(left.r, 200) << c.name;
        EXPECT_LT(left.b, 60) << c.name;
        EXPECT_GT(right.b, 200) << c.name;
        EXPECT_LT(right.r, 60) << c.name;
        SDL_FreeSurface(image);
    }
}

TEST_F(Loading, AlphaImagesCarryPerPixelAlphaInTheWindowsLayout) {
    SDL_Surface* image = load_alpha(make_image(20, 20, "sprite.png"));
    ASSERT_NE(image, nullptr) << SDL_GetError();
    EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(image->format->format));
    // The pixel size and red mask match the window's, while the format itself differs by having an
    // alpha channel.
    EXPECT_EQ(image->format->BytesPerPixel, screen->format->BytesPerPixel);
    EXPECT_EQ(image->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(pixel_at(image, 0, 0).a, 0);
    EXPECT_EQ(pixel_at(image, 5, 5).a, 255);
    SDL_FreeSurface(image);
}

TEST_F(Loading, AlphaImagesBlendOverTheWindow) {
    SDL_Surface* image = load_alpha(make_image(20, 20, "sprite.png"));
    ASSERT_NE(image, nullptr);
    // The image has no green, so green in a sample can only come from the window and its absence
    // means the image covered it.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 255, 0));
    draw_image(image, 100, 100);
    SDL_Color see_through = pixel_at(screen, 100, 100);
    // This is image pixel (5, 5), in the opaque red half, which spans columns 0 to 9.
    SDL_Color covered = pixel_at(screen, 105, 105);
    EXPECT_EQ(see_through.g, 255) << "a transparent pixel leaves the window as it was";
    EXPECT_EQ(covered.r, 255);
    EXPECT_EQ(covered.g, 0);
    SDL_FreeSurface(image);
}

TEST_F(Loading, StoredImagesKeepTheirOwnFormat) {
    std::string path = make_image(10, 10, "stored.png");
    // A plain decode serves as the reference, so the test need not name the format the library
    // picks for a PNG.
    SDL_Surface* decoded = IMG_Load(path.c_str());
    SDL_Surface* stored = load_stored(path);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->format->format, decoded->format->format);
    EXPECT_EQ(pixel_at(stored, 0, 0).a, 0) << "its alpha channel still applies";
    SDL_FreeSurface(decoded);
    SDL_FreeSurface(stored);
}

TEST_F(Loading, MissingTruncatedOrGarbageFilesFailCleanly) {
    std::string whole = make_image(64, 64, "whole.png");
    std::ifstream in(whole, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The truncated file keeps the first third of a real PNG, so it begins correctly and must fail
    // later, while others fail from the start or cannot be opened at all.
    const std::string broken[] = {
        (folder / "missing.png").string(),
        make_file("empty.png", ""),
        make_file("garbage.png", std::string(3000, '\x5a')),
        make_file("truncated.png", bytes.substr(0, bytes.size() / 3)),
        make_file("garbage.jpg", "\xff\xd8\xff\xe0 not really a picture"),
    };
    for (const std::string& path : broken) {
        EXPECT_EQ(load_stored(path), nullptr) << path;
        EXPECT_EQ(load_alpha(path), nullptr) << path;
        EXPECT_EQ(load_stretched(path), nullptr) << path;
    }
}

TEST(Faces, TextLinesFitBetweenTheScreensLinePitch) {
    const char* lines[] = {"Plumadrift", "1. Play", "Round 10",
                           "2. Avoid Carbon Dioxide Emissions and Birds on the way",
                           "Get ready for round 12. Press any key to continue."};
    // Each height must be 26 to 39 pixels, so lines set 40 apart never touch. The long sentences
    // are there for the width limit, one with a two-digit round number.
    for (const char* text : lines) {
        SDL_Surface* line = render_text(FONT, text, BLACK);
        ASSERT_NE(line, nullptr);
        EXPECT_LT(line->h, 40) << text;
        EXPECT_GT(line->h, 25) << text << " should still read as a headline";
        EXPECT_LE(line->w, WIDTH) << text;
        EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(line->format->format)) << "transparent background";
        // The corner pixel lies outside the letters, so an alpha of 0 there means the background
        // is not painted.
        EXPECT_EQ(pixel_at(line, 0, 0).a, 0);
        SDL_FreeSurface(line);
    }
    // Both lines have the same text, so only the face can make the heights differ.
    SDL_Surface* small = render_text(SMALL_FONT, "Record 4", BLACK);
    SDL_Surface* large = render_text(FONT, "Record 4", BLACK);
    EXPECT_LT(small->h, large->h);
    SDL_FreeSurface(small);
    SDL_FreeSurface(large);
}

// Whether two lines are the same picture: the same size and the same bytes in every row.
bool same_line(SDL_Surface* a, SDL_Surface* b) {
    // Size and format are compared first because the row comparison below reads both surfaces with
    // the first one's width and height.
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        // Rows are compared one at a time because the pitch may include padding bytes that are not
        // part of the picture. The factor 4 requires four bytes per pixel, which blended text
        // surfaces have.
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<Uint8*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// A line asked for again is a copy of the one kept, which the caller frees as its own, and a
// line differing in its face, text or colour is drawn anew.
TEST(Faces, LinesAskedForAgainAreCopiesOfTheSamePicture) {
    // This surface stays alive through the whole loop. If it were freed earlier, a later line
    // could get its address and the pointer check would mean nothing.
    SDL_Surface* first = render_text(FONT, "Round 3", BLACK);
    struct Case {
        const char* name;
        TTF_Font* font;
        const char* text;
        SDL_Color color;
        bool same;
    };
    // The first line is asked for again at the end, after three others, to show that those did not
    // change what is returned for it.
    const Case cases[] = {
        {"the same line", FONT, "Round 3", BLACK, true},
        {"another round", FONT, "Round 4", BLACK, false},
        {"another face", SMALL_FONT, "Round 3", BLACK, false},
        {"another colour", FONT, "Round 3", {255, 255, 255, 255}, false},
        {"the same line once more", FONT, "Round 3", BLACK, true},
    };
    for (const Case& c : cases) {
        SDL_Surface* line = render_text(c.font, c.text, c.color);
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_NE(line, first) << c.name << ": the caller's own copy";
        EXPECT_EQ(same_line(line, first), c.same) << c.name;
        // Drawing directly with the library gives the expected picture, so a kept line and a fresh
        // one are held to the same standard.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(c.font, c.text, c.color);
        EXPECT_TRUE(same_line(line, drawn)) << c.name << ": as the face draws it";
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(line);
    }
    SDL_FreeSurface(first);
}

// A face closed and another opened, which may be given the same address, draws its own lines.
TEST(Faces, AClosedFacesLinesAreNotGivenForTheNextFace) {
    // The sizes 50 and 30 differ enough that a line left from the first face would show in its
    // height.
    TTF_Font* large = open_face(face_file_path(), 50);
    ASSERT_NE(large, nullptr);
    SDL_FreeSurface(render_text(large, "Record 9", BLACK));
    // The first face must be closed before the second is opened, or the two could not share an
    // address and the case would not arise.
    close_face(large);
    TTF_Font* small = open_face(face_file_path(), 30);
    ASSERT_NE(small, nullptr);
    SDL_Surface* line = render_text(small, "Record 9", BLACK);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(small, "Record 9", BLACK);
    EXPECT_TRUE(same_line(line, drawn))
        << "a " << line->h << "-pixel line from a face that draws " << drawn->h << "-pixel ones";
    SDL_FreeSurface(drawn);
    SDL_FreeSurface(line);
    close_face(small);
}

TEST(Faces, TheFaceFileIsFoundBesideTheProgram) {
    std::string path = face_file_path();
    char* base = SDL_GetBasePath();
    // SDL's base path already ends in a separator, so the file name is added directly. The string
    // belongs to the caller and is released with SDL_free.
    EXPECT_EQ(path, std::string(base) + "freesansbold.ttf");
    SDL_free(base);
    EXPECT_TRUE(fs::exists(path));
}

} // namespace
