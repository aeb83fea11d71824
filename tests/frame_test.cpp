// What a frame of play shows, pixel by pixel: the paused frame, the order in which the world
// and the HUD are drawn, which picture each object shows, the texts of the menu and the loss
// screen, and where the bird top-up makes birds.
#include "platform/draw.h"
#include "platform/window.h"
#include "play/round.h"
#include "screens/menu.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "support/frames.h"
#include "support/game_media.h"
#include "support/rounds.h"
#include "support/script.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every test starts with no record and leaves none behind.
class Frames : public testing::Test {
  protected:
    void SetUp() override {
        script::reset();
        RECORD_NUMBER.reset();
    }
    void TearDown() override { SetUp(); }
};

// A copy of the window's drawing surface with nothing on it yet.
SDL_Surface* blank_frame() {
    return SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, screen->format->format);
}

void draw_line_on(SDL_Surface* frame, TTF_Font* font, const std::string& text, int x, int y) {
    SDL_Surface* line = render_text(font, text, BLACK);
    SDL_Rect place = {x, y, 0, 0};
    SDL_BlitSurface(line, nullptr, frame, &place);
    SDL_FreeSurface(line);
}

// The paused frame as the player should see it, built here from its parts: the sky, the
// HUD's two lines, a white layer at alpha 128 over both, and the pause line on top.
SDL_Surface* expected_paused_frame(int round_number, int record_number) {
    SDL_Surface* frame = blank_frame();
    SDL_BlitSurface(sky_image, nullptr, frame, nullptr);
    std::string round_line = "Round " + std::to_string(round_number);
    draw_line_on(frame, FONT, round_line, WIDTH - text_width(FONT, round_line) - 10, 10);
    std::string record_line = "Record " + std::to_string(record_number);
    draw_line_on(frame, SMALL_FONT, record_line, WIDTH - text_width(SMALL_FONT, record_line) - 12,
                 50);
    SDL_Surface* white = blank_frame();
    SDL_FillRect(white, nullptr, SDL_MapRGB(white->format, 255, 255, 255));
    SDL_SetSurfaceBlendMode(white, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(white, 128);
    SDL_BlitSurface(white, nullptr, frame, nullptr);
    SDL_FreeSurface(white);
    const std::string pause_line = "Press any key to continue";
    int height = 0;
    TTF_SizeUTF8(FONT, pause_line.c_str(), nullptr, &height);
    draw_line_on(frame, FONT, pause_line, WIDTH / 2 - text_width(FONT, pause_line) / 2,
                 HEIGHT / 2 - height / 2);
    return frame;
}

using PausedFrame = Frames;

// The first paused frame drew its HUD before its events paused the game; the frames after it
// are paused from their start and must draw the HUD all the same.
TEST_F(PausedFrame, VeilsTheSkyAndTheHudAtHalfStrengthInWhite) {
    RECORD_NUMBER = 7;
    Round round = round_at_start(3);
    int checked = 0;
    script::on_tick = [&](int tick) {
        if (tick == 20) {
            script::push_key(SDLK_ESCAPE);
        } else if (tick >= 21 && tick <= 23) {
            SCOPED_TRACE("paused frame " + std::to_string(tick - 20));
            // Open sky, away from the HUD, the pause line, Vexlo's column and the balloon:
            // each channel comes out halfway between the sky's and white.
            for (SDL_Point at : {SDL_Point{60, 60}, SDL_Point{900, 250}, SDL_Point{200, 700}}) {
                SDL_Color sky = pixel_at(sky_image, at.x, at.y);
                SDL_Color seen = pixel_at(screen, at.x, at.y);
                EXPECT_NEAR(seen.r, (sky.r + 255) / 2, 1) << at.x << ", " << at.y;
                EXPECT_NEAR(seen.g, (sky.g + 255) / 2, 1) << at.x << ", " << at.y;
                EXPECT_NEAR(seen.b, (sky.b + 255) / 2, 1) << at.x << ", " << at.y;
            }
            // The whole window: the HUD's lines lie under the veil, the pause line over
            // it, and nothing of the world shows.
            SDL_Surface* expected = expected_paused_frame(3, 7);
            EXPECT_TRUE(shows_background({0, 0, WIDTH, HEIGHT}, expected));
            SDL_FreeSurface(expected);
            ++checked;
            if (tick == 23) {
                script::push_key(SDLK_ESCAPE);
            }
        }
    };
    random_numbers.seed(5);
    play_round(round, random_numbers);
    EXPECT_EQ(checked, 3);
}

// From round 4 on the quotas are 8 gas clouds and 2 birds. A game paused from its first
// frame still fills both lists while it stands still.
TEST_F(PausedFrame, BothTopUpsFillTheirListsWhilePaused) {
    Round round = round_at_start(4);
    size_t clouds_at_pause = 0;
    size_t birds_at_pause = 0;
    size_t clouds_later = 0;
    size_t birds_later = 0;
    script::push_key(SDLK_ESCAPE);
    script::on_tick = [&](int tick) {
        if (tick == 1) {
            clouds_at_pause = round.obstacles.size();
            birds_at_pause = round.birds.size();
        } else if (tick == 90) {
            clouds_later = round.obstacles.size();
            birds_later = round.birds.size();
            script::push_key(SDLK_ESCAPE);
        }
    };
    random_numbers.seed(11);
    play_round(round, random_numbers);
    EXPECT_EQ(std::count(script::ticks.begin(), script::ticks.begin() + 89, FPS / 2), 89)
        << "the first 89 frames are paused";
    // With this seed the first frame fills neither list, so the rest came while paused.
    ASSERT_LT(clouds_at_pause, 8u);
    ASSERT_LT(birds_at_pause, 2u);
    EXPECT_EQ(clouds_later, 8u);
    EXPECT_EQ(birds_later, 2u);
}

// The centre pixel of each sprite is opaque; a round set up by hand puts the centres of the
// balloon, a gas cloud, a bird and Vexlo on one pixel, or moves the later ones away.
using WorldOrder = Frames;

constexpr SDL_Point CROSSING = {400, 400};
constexpr SDL_Point ELSEWHERE = {1000, 300};

SDL_Point placed_at(SDL_Surface* sprite, SDL_Point centre) {
    return {centre.x - sprite->w / 2, centre.y - sprite->h / 2};
}

SDL_Color centre_colour(SDL_Surface* sprite) {
    SDL_Color colour = pixel_at(sprite, sprite->w / 2, sprite->h / 2);
    EXPECT_EQ(colour.a, 255) << "the fixture needs an opaque centre";
    return colour;
}

bool near_colour(SDL_Color a, SDL_Color b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(WorldOrder, BalloonThenGasThenBirdsThenVexloEachCoverTheOneBefore) {
    SDL_Surface* balloon = balloon_image;
    SDL_Surface* gas = gas_sprites[0];
    SDL_Surface* bird = bird_sprites_right[0];
    SDL_Surface* vexlo = vexlo_sprites[0];
    SDL_Color colours[] = {centre_colour(balloon), centre_colour(gas), centre_colour(bird),
                           centre_colour(vexlo)};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            ASSERT_FALSE(near_colour(colours[i], colours[j])) << "sprites " << i << ", " << j;
        }
    }
    struct Case {
        const char* on_the_crossing;
        bool gas;
        bool bird;
        bool vexlo;
        SDL_Color seen;
    };
    const Case cases[] = {
        {"balloon, gas", true, false, false, colours[1]},
        {"balloon, gas, bird", true, true, false, colours[2]},
        {"balloon, gas, bird, Vexlo", true, true, true, colours[3]},
    };
    for (const Case& c : cases) {
        Round round = round_at_start(5);
        SDL_Point at = placed_at(balloon, CROSSING);
        round.balloon_x = at.x;
        round.balloon_y = at.y;
        if (c.gas) {
            at = placed_at(gas, CROSSING);
            round.obstacles.push_back({at.x, at.y, 0, 0, 0.1, 6});
        }
        if (c.bird) {
            at = placed_at(bird, CROSSING);
            round.birds.push_back(
                {at.y, 4, 0, 0, 0.1, Direction::right, at.x, &bird_sprites_right});
        }
        at = placed_at(vexlo, c.vexlo ? CROSSING : ELSEWHERE);
        round.vexlo_x = at.x;
        round.vexlo_y = at.y;
        draw_background(sky_image);
        draw_world(round);
        SDL_Color seen = pixel_at(screen, CROSSING.x, CROSSING.y);
        EXPECT_TRUE(near_colour(seen, c.seen))
            << c.on_the_crossing << ": seen " << int(seen.r) << ", " << int(seen.g) << ", "
            << int(seen.b) << ", the last one's " << int(c.seen.r) << ", " << int(c.seen.g) << ", "
            << int(c.seen.b);
    }
}

// Vexlo falls through the round line in the top-right corner and covers its letters: the
// HUD is drawn before the world.
TEST_F(WorldOrder, TheWorldCoversTheHud) {
    const std::string line = "Round 1";
    int line_x = WIDTH - text_width(FONT, line) - 10;
    SDL_Surface* vexlo = vexlo_sprites[0];
    SDL_Rect box = {line_x + 4, 20, vexlo->w, vexlo->h};
    Round round = round_at_start(1);
    round.max_obstacles = 0;
    round.vexlo_x = box.x;
    round.vexlo_y = box.y - 1;
    // The sky with the round line and Vexlo, in both orders.
    SDL_Surface* world_on_top = blank_frame();
    SDL_Surface* hud_on_top = blank_frame();
    SDL_BlitSurface(sky_image, nullptr, world_on_top, nullptr);
    SDL_BlitSurface(sky_image, nullptr, hud_on_top, nullptr);
    draw_line_on(world_on_top, FONT, line, line_x, 10);
    SDL_Rect place = box;
    SDL_BlitSurface(vexlo, nullptr, world_on_top, &place);
    place = box;
    SDL_BlitSurface(vexlo, nullptr, hud_on_top, &place);
    draw_line_on(hud_on_top, FONT, line, line_x, 10);
    bool checked = false;
    script::on_tick = [&](int tick) {
        if (tick == 1) {
            ASSERT_FALSE(shows_background(box, hud_on_top)) << "the fixture needs letters there";
            EXPECT_TRUE(shows_background(box, world_on_top));
            checked = true;
        }
    };
    play_round(round, random_numbers);
    EXPECT_TRUE(checked);
    SDL_FreeSurface(world_on_top);
    SDL_FreeSurface(hud_on_top);
}

// Each object shows the picture of its frame index from its own list: Vexlo's two, the gas
// clouds' four, and the birds' five of each side, the left-flying ones from bird6.png on.
using Images = Frames;

// True when the window shows the picture of the file under assets/ at `at` over the sky.
bool shows_file(const std::string& file, SDL_Point at) {
    SDL_Surface* picture = load_alpha("assets/" + file);
    SDL_Surface* expected = blank_frame();
    SDL_BlitSurface(sky_image, nullptr, expected, nullptr);
    SDL_Rect place = {at.x, at.y, 0, 0};
    SDL_BlitSurface(picture, nullptr, expected, &place);
    bool same = shows_background({at.x, at.y, picture->w, picture->h}, expected);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(expected);
    return same;
}

TEST_F(Images, EachObjectShowsThePictureOfItsFrameFromItsOwnList) {
    struct Case {
        std::string file;
        Round round;
    };
    constexpr SDL_Point AT = {800, 300};
    std::vector<Case> cases;
    for (int frame = 0; frame < VEXLO_FRAMES; ++frame) {
        Round round = round_at_start(3);
        round.vexlo_frame = frame;
        round.vexlo_x = AT.x;
        round.vexlo_y = AT.y;
        cases.push_back({"vexlo/vexlo" + std::to_string(frame + 1) + ".png", round});
    }
    // The hazards' cases keep Vexlo away from them.
    Round hazards = round_at_start(3);
    hazards.vexlo_x = 100;
    hazards.vexlo_y = 600;
    for (int frame = 0; frame < GAS_FRAMES; ++frame) {
        Round round = hazards;
        // One cloud, set by assign: GCC 14 warns wrongly (-Warray-bounds) about the copy out
        // of a one-element braced list.
        Obstacle cloud{AT.x, AT.y, frame, 0, 0.1, 4};
        round.obstacles.assign(1, cloud);
        cases.push_back({"gas/gas" + std::to_string(frame + 1) + ".png", round});
    }
    for (int frame = 0; frame < BIRD_FRAMES; ++frame) {
        Round round = hazards;
        round.birds = {{AT.y, 4, frame, 0, 0.1, Direction::right, AT.x, &bird_sprites_right}};
        cases.push_back({"bird/bird" + std::to_string(frame + 1) + ".png", round});
        round.birds = {{AT.y, 4, frame, 0, 0.1, Direction::left, AT.x, &bird_sprites_left}};
        cases.push_back({"bird/bird" + std::to_string(frame + 1 + BIRD_FRAMES) + ".png", round});
    }
    for (const Case& c : cases) {
        draw_background(sky_image);
        draw_world(c.round);
        EXPECT_TRUE(shows_file(c.file, AT)) << c.file;
        // Every other picture of the same kind would look different there.
        for (const Case& other : cases) {
            if (other.file != c.file && other.file.substr(0, 3) == c.file.substr(0, 3)) {
                ASSERT_FALSE(shows_file(other.file, AT)) << c.file << " looks like " << other.file;
            }
        }
    }
}

using ScreenTexts = Frames;

TEST_F(ScreenTexts, TheMenuShowsItsTitleAndOptionsLetterForLetter) {
    menu::draw_menu(nullptr);
    SDL_Surface* title = render_text(FONT, "Plumadrift", BLACK);
    int top = HEIGHT / 2 - title->h;
    SDL_FreeSurface(title);
    const char* lines[] = {"Plumadrift", "1. Play", "2. Task", "3. Exit"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(shows_text(FONT, lines[k], BLACK, centred_x(FONT, lines[k]), top + 50 * k,
                               main_menu_image))
            << lines[k];
    }
}

TEST_F(ScreenTexts, TheLossScreenShowsItsTextAndSubtextLetterForLetter) {
    int waits = 0;
    script::on_wait = [&] {
        ++waits;
        const char* text = "You lost, but Vexlo never loses!";
        const char* subtext = "Click to return to the main menu.";
        EXPECT_TRUE(shows_text(FONT, text, WHITE, centred_x(FONT, text), 320, lose_menu_image));
        EXPECT_TRUE(
            shows_text(FONT, subtext, WHITE, centred_x(FONT, subtext), 370, lose_menu_image));
        script::push_click();
    };
    random_numbers.seed(3);
    game_loop();
    EXPECT_EQ(waits, 1);
}

// Vexlo at 939 before a frame: a bird made in that frame starts 20 pixels below it at the
// least, at 959 or 960. Had the top-up looked after the frame's fall, only 960 would be left.
TEST_F(Frames, TheBirdTopUpPlacesBirdsBelowVexloAsItWasBeforeTheFall) {
    std::vector<int> first_frame_heights;
    for (Rng::result_type seed = 1; seed <= 20; ++seed) {
        script::reset();
        Round round = round_at_start(4);
        round.max_obstacles = 0;
        round.vexlo_y = 939;
        script::on_tick = [&](int tick) {
            if (tick == 1) {
                for (const Bird& bird : round.birds) {
                    first_frame_heights.push_back(bird.y);
                }
            }
        };
        Rng rng(seed);
        play_round(round, rng);
    }
    ASSERT_FALSE(first_frame_heights.empty());
    for (int y : first_frame_heights) {
        EXPECT_GE(y, 959);
        EXPECT_LE(y, 960);
    }
    EXPECT_NE(std::count(first_frame_heights.begin(), first_frame_heights.end(), 959), 0)
        << "no bird started at 939 + 20";
}

} // namespace
