// The cost of one frame of play and of one menu pass, next to the bare full-window copy of
// their backgrounds, in one run on SDL's dummy video and audio drivers. After Google
// Benchmark's own table comes a summary of the ratios.
//
//   bench_frames [--benchmark_filter=...] [--benchmark_repetitions=N]
#include "bench_rounds.h"
#include "bench_setup.h"
#include "platform/draw.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "play/hazards.h"
#include "play/player.h"
#include "play/round.h"
#include "screens/menu.h"
#include "shell/assets.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/state.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// One frame of play as the round loop runs it, short of taking events, presenting and
// pacing. Every pass starts again from the same round, so that nothing drifts out of the
// window and the round never ends; the copy reuses the lists' storage.
static void frame_of_play(benchmark::State& state, int round_number, bool full) {
    const Round start = round_at(round_number, full);
    Round round = start;
    Rng rng(1);
    RECORD_NUMBER = 49;
    for (auto _ : state) {
        round = start;
        draw_background(sky_image);
        draw_hud(round.round_number);
        top_up_obstacles(round, rng);
        top_up_birds(round, rng);
        if (advance_round(round, {false, true}, rng) != Outcome::none) {
            state.SkipWithError("the round ended");
            break;
        }
        draw_world(round);
    }
    state.counters["clouds"] = double(round.obstacles.size());
    state.counters["birds"] = double(round.birds.size());
}

// Single stages of the frame, to tell where its cost beyond the sky copy goes.
static void hud_stage(benchmark::State& state) {
    RECORD_NUMBER = 49;
    for (auto _ : state) {
        draw_hud(10);
    }
}

static void world_stage(benchmark::State& state, int round_number) {
    const Round round = round_at(round_number, true);
    for (auto _ : state) {
        draw_world(round);
    }
}

static void balloon_stage(benchmark::State& state) {
    const Round round = round_at(1, false);
    for (auto _ : state) {
        draw_balloon(round);
    }
}

static void full_window_copy(benchmark::State& state, SDL_Surface** image) {
    for (auto _ : state) {
        draw_background(*image);
    }
}

// The pointer on "1. Play", so that the highlight triangle is drawn too.
static void menu_pass(benchmark::State& state) {
    SDL_Point pointer = {WIDTH / 2, HEIGHT / 2 + 60};
    for (auto _ : state) {
        menu::draw_menu(&pointer);
    }
}

static void dummy_present(benchmark::State& state) {
    for (auto _ : state) {
        present_frame();
    }
}

// Presenting in a window of another size than the game's: on a screen too small for
// 1280x960, or fullscreen on a larger one. The game's frame is scaled into the largest 4:3
// rectangle of the window's surface, then the dummy driver's update, which costs nothing.
// The game's own window and screen are put back afterwards.
static void scaled_present(benchmark::State& state, SDL_Point size) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    window = SDL_CreateWindow("scaled", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !set_up_screen()) {
        state.SkipWithError(SDL_GetError());
    } else {
        draw_background(sky_image);
        for (auto _ : state) {
            present_frame();
        }
        SDL_Rect picture = picture_place(size.x, size.y);
        state.counters["picture_w"] = picture.w;
        state.counters["picture_h"] = picture.h;
    }
    close_window();
    window = game_window;
    screen = game_screen;
}

// One frame of play drawn and presented in a window of the given size, the frames taking
// turns between a round and the same round one frame on, so that each present finds the
// motion of one frame: only the changed areas presented, or with `whole` every frame whole.
static void changed_present(benchmark::State& state, SDL_Point size, int round_number, bool whole) {
    SDL_Window* game_window = window;
    SDL_Surface* game_screen = screen;
    window = SDL_CreateWindow("changes", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
    Round frames[2] = {round_at(round_number, true), round_at(round_number, true)};
    Rng rng(1);
    advance_round(frames[1], {false, true}, rng);
    RECORD_NUMBER = 49;
    present_whole_frames = whole;
    if (window == nullptr || !set_up_screen()) {
        state.SkipWithError(SDL_GetError());
    } else {
        int turn = 0;
        for (auto _ : state) {
            draw_background(sky_image);
            draw_hud(round_number);
            draw_world(frames[turn]);
            present_frame();
            turn = 1 - turn;
        }
    }
    present_whole_frames = false;
    close_window();
    window = game_window;
    screen = game_screen;
}

// The same scaling done by SDL's linear stretch, which draws the same pixels, for comparison
// with what present_frame does.
static void sdl_stretch(benchmark::State& state, SDL_Point size) {
    SDL_Surface* into =
        SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, sky_image->format->format);
    SDL_Rect picture = picture_place(size.x, size.y);
    for (auto _ : state) {
        SDL_SoftStretchLinear(sky_image, nullptr, into, &picture);
    }
    SDL_FreeSurface(into);
}

// What SDL's own software renderer costs for the same present, as games that present through
// SDL's renderer do it: the frame uploaded to a streaming texture, the window cleared and the
// texture copied, scaled linearly, into the picture's rectangle. With a GPU the last two
// steps would be the GPU's; here they are the CPU's.
static void renderer_present(benchmark::State& state, SDL_Point size) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* into = SDL_CreateWindow("renderer", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        into != nullptr ? SDL_CreateRenderer(into, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer != nullptr
                               ? SDL_CreateTexture(renderer, sky_image->format->format,
                                                   SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)
                               : nullptr;
    SDL_Rect picture = picture_place(size.x, size.y);
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, sky_image->pixels, sky_image->pitch);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &picture);
            SDL_RenderPresent(renderer);
        }
    }
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (into != nullptr) {
        SDL_DestroyWindow(into);
    }
}

// The window that the game opens on a screen of the given usable size.
static SDL_Point window_on(int width, int height) {
    SDL_Rect place = window_place({0, 0, width, height});
    return {place.w, place.h};
}

// Whether a run went through without SkipWithError: Google Benchmark 1.8 replaced the run's
// error flag with a skip state, and this reads whichever the installed version has.
template <typename Run> static bool ran_through(const Run& run) {
    if constexpr (requires { run.error_occurred; }) {
        return !run.error_occurred;
    } else {
        return !run.skipped;
    }
}

// Google Benchmark's console table as usual, keeping each run's wall time per pass for the
// summary: the median when repetitions are asked for, else the single run.
struct KeepingReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> wall_us;
    std::map<std::string, double> cpu_us;

    KeepingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (ran_through(run) && (single || median)) {
                wall_us[run.run_name.str()] = run.GetAdjustedRealTime();
                cpu_us[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char** argv) {
    if (!enter_source_tree(true)) {
        return 1;
    }
    // By default each benchmark runs in 9 repetitions, taking turns with the others, so that
    // a change in the machine's load falls on all of them alike; flags given override these.
    std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_repetitions=9"),
                               const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                               const_cast<char*>("--benchmark_report_aggregates_only=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    start_up();

    auto in_us = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    in_us(benchmark::RegisterBenchmark("sky_copy", full_window_copy, &sky_image));
    in_us(benchmark::RegisterBenchmark("frame_round_1", frame_of_play, 1, false));
    in_us(benchmark::RegisterBenchmark("frame_round_10", frame_of_play, 10, true));
    in_us(benchmark::RegisterBenchmark("frame_round_50", frame_of_play, 50, true));
    in_us(benchmark::RegisterBenchmark("stage_hud", hud_stage));
    in_us(benchmark::RegisterBenchmark("stage_balloon", balloon_stage));
    in_us(benchmark::RegisterBenchmark("stage_world_10", world_stage, 10));
    in_us(benchmark::RegisterBenchmark("stage_world_50", world_stage, 50));
    in_us(benchmark::RegisterBenchmark("menu_copy", full_window_copy, &main_menu_image));
    in_us(benchmark::RegisterBenchmark("menu_pass", menu_pass));
    in_us(benchmark::RegisterBenchmark("dummy_present", dummy_present));
    in_us(benchmark::RegisterBenchmark("scaled_present_1366x768", scaled_present,
                                       window_on(1366, 768)));
    in_us(benchmark::RegisterBenchmark("scaled_present_1280x800", scaled_present,
                                       window_on(1280, 800)));
    in_us(benchmark::RegisterBenchmark("scaled_present_1920x1080", scaled_present,
                                       SDL_Point{1920, 1080}));
    in_us(benchmark::RegisterBenchmark("scaled_present_1600x1200", scaled_present,
                                       SDL_Point{1600, 1200}));
    in_us(benchmark::RegisterBenchmark("scaled_present_2560x1920", scaled_present,
                                       SDL_Point{2560, 1920}));
    in_us(benchmark::RegisterBenchmark("scaled_present_3840x2160", scaled_present,
                                       SDL_Point{3840, 2160}));
    for (SDL_Point size :
         {SDL_Point{WIDTH, HEIGHT}, SDL_Point{2 * WIDTH, 2 * HEIGHT}, SDL_Point{3840, 2160}}) {
        for (int round_number : {1, 5, 10}) {
            for (bool whole : {true, false}) {
                std::string name = std::string(whole ? "whole" : "changed") + "_present_" +
                                   std::to_string(size.x) + "x" + std::to_string(size.y) +
                                   "_round_" + std::to_string(round_number);
                in_us(benchmark::RegisterBenchmark(name.c_str(), changed_present, size,
                                                   round_number, whole));
            }
        }
    }
    in_us(benchmark::RegisterBenchmark("sdl_stretch_1366x768", sdl_stretch, window_on(1366, 768)));
    in_us(
        benchmark::RegisterBenchmark("sdl_stretch_1920x1080", sdl_stretch, SDL_Point{1920, 1080}));
    in_us(
        benchmark::RegisterBenchmark("sdl_stretch_1600x1200", sdl_stretch, SDL_Point{1600, 1200}));

    in_us(benchmark::RegisterBenchmark("renderer_present_2560x1920", renderer_present,
                                       SDL_Point{2560, 1920}));
    in_us(benchmark::RegisterBenchmark("renderer_present_3840x2160", renderer_present,
                                       SDL_Point{3840, 2160}));

    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::map<std::string, double>& wall = reporter.wall_us;
    std::map<std::string, double>& cpu = reporter.cpu_us;
    auto line = [&](const char* what, const char* name, const char* bare, const char* target) {
        if (wall.count(name) == 0) {
            return;
        }
        std::printf("%-52s %8.1f %8.1f", what, wall[name], cpu[name]);
        if (bare != nullptr && wall.count(bare) != 0) {
            std::printf("  %6.2f x %6.2f x   %s", wall[name] / wall[bare], cpu[name] / cpu[bare],
                        target);
        }
        std::printf("\n");
    };
    std::printf("\nper pass, median of the repetitions; ratio to the bare copy of the same "
                "background\n");
    std::printf("%-52s %8s %8s  %8s %8s\n", "", "wall us", "CPU us", "wall", "CPU");
    line("bare sky copy, draw_background(sky_image)", "sky_copy", nullptr, "");
    line("frame, round 1: sky, HUD with record, balloon, Vexlo", "frame_round_1", "sky_copy",
         "target: at most 1.3 x");
    line("frame, round 10: and 20 clouds, 5 birds", "frame_round_10", "sky_copy",
         "target: at most 1.3 x");
    line("frame, round 50: and 100 clouds, 25 birds", "frame_round_50", "sky_copy",
         "reported, no target");
    line("  stage: draw_hud, round and record lines", "stage_hud", "sky_copy", "");
    line("  stage: draw_balloon alone", "stage_balloon", "sky_copy", "");
    line("  stage: draw_world, round 10", "stage_world_10", "sky_copy", "");
    line("  stage: draw_world, round 50", "stage_world_50", "sky_copy", "");
    line("bare menu copy, draw_background(main_menu_image)", "menu_copy", nullptr, "");
    line("menu pass: draw_menu, its dummy present included", "menu_pass", "menu_copy",
         "reported, no target");
    line("present alone on the dummy driver", "dummy_present", nullptr, "");
    line("scaled present, 1366x768 screen: 968x726 window", "scaled_present_1366x768", "sky_copy",
         "reported, no target");
    line("scaled present, 1280x800 screen: 1012x759 window", "scaled_present_1280x800", "sky_copy",
         "reported, no target");
    line("scaled present, fullscreen 1920x1080: 1440x1080 picture", "scaled_present_1920x1080",
         "sky_copy", "reported, no target");
    line("scaled present, fullscreen 1600x1200", "scaled_present_1600x1200", "sky_copy",
         "reported, no target");
    line("scaled present, 2560x1920: twice the game's size", "scaled_present_2560x1920", "sky_copy",
         "reported, no target");
    line("scaled present, fullscreen 3840x2160: 2880x2160 picture", "scaled_present_3840x2160",
         "sky_copy", "reported, no target");
    line("  SDL's linear stretch instead, 968x726", "sdl_stretch_1366x768", "sky_copy", "");
    line("  SDL's linear stretch instead, 1440x1080", "sdl_stretch_1920x1080", "sky_copy", "");
    line("  SDL's linear stretch instead, 1600x1200", "sdl_stretch_1600x1200", "sky_copy", "");

    line("  SDL's software renderer instead, 2560x1920", "renderer_present_2560x1920", "sky_copy",
         "");
    line("  SDL's software renderer instead, 2880x2160", "renderer_present_3840x2160", "sky_copy",
         "");

    benchmark::Shutdown();
    release_media();
    return 0;
}
