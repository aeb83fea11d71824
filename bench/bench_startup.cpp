// Start-up time: the game's own start_up(), next to the bare decoding, converting and
// stretching of the same files, in one run on SDL's dummy video and audio drivers.
//
//   bench_startup [runs]
#include "bench_setup.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/startup.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static double ms_since(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 /
           double(SDL_GetPerformanceFrequency());
}

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename T> static T* need(T* loaded, const std::string& what) {
    if (loaded == nullptr) {
        std::fprintf(stderr, "bench_startup: %s: %s\n", what.c_str(), SDL_GetError());
        std::exit(1);
    }
    return loaded;
}

// start_up() leaves its media in the globals. They are dropped between runs, outside the
// timing, so that the process does not grow by some 25 MB a run; the globals are left
// empty, so that the quit path finds nothing more to free.
static void drop_start_up_media() {
    for (Mix_Chunk** sound : {&menu_sound, &win_sound, &lose_sound}) {
        Mix_FreeChunk(*sound);
        *sound = nullptr;
    }
    for (TTF_Font** face : {&FONT, &SMALL_FONT}) {
        TTF_CloseFont(*face);
        *face = nullptr;
    }
    for (auto* list : {&vexlo_sprites, &bird_sprites_right, &bird_sprites_left, &gas_sprites}) {
        for (SDL_Surface* sprite : *list) {
            SDL_FreeSurface(sprite);
        }
        list->clear();
    }
    for (SDL_Surface** image : {&icon, &balloon_image, &main_menu_image, &lose_menu_image,
                                &next_round_image, &sky_image, &veil_image}) {
        SDL_FreeSurface(*image);
        *image = nullptr;
    }
}

struct BareTimes {
    double effects;
    double sprites;
    double backgrounds;
};

struct BareMedia {
    std::vector<SDL_Surface*> images;
    std::vector<Mix_Chunk*> sounds;
};

static void load_icon(BareMedia& media) {
    media.images.push_back(need(IMG_Load("assets/icon.png"), "assets/icon.png"));
}

// The same files start_up() loads after the icon, with the same conversions, and nothing
// else: the balloon as decoded, the sprite frames in ARGB8888, the backgrounds stretched to
// the window's size in RGB888 (the dummy window's own format). The mixer must be open.
static BareTimes load_the_rest(BareMedia& media) {
    BareTimes times{};
    Uint64 start = SDL_GetPerformanceCounter();
    for (const char* name : {"menu_sound.mp3", "win.wav", "lose.wav"}) {
        std::string path = std::string("assets/sounds/") + name;
        media.sounds.push_back(need(Mix_LoadWAV(path.c_str()), path));
    }
    times.effects = ms_since(start);

    start = SDL_GetPerformanceCounter();
    std::vector<std::string> sprites;
    for (int n = 1; n <= VEXLO_FRAMES; ++n) {
        sprites.push_back("assets/vexlo/vexlo" + std::to_string(n) + ".png");
    }
    for (int n = 1; n <= 2 * BIRD_FRAMES; ++n) {
        sprites.push_back("assets/bird/bird" + std::to_string(n) + ".png");
    }
    for (int n = 1; n <= GAS_FRAMES; ++n) {
        sprites.push_back("assets/gas/gas" + std::to_string(n) + ".png");
    }
    for (const std::string& path : sprites) {
        SDL_Surface* decoded = need(IMG_Load(path.c_str()), path);
        media.images.push_back(
            need(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0), path));
        SDL_FreeSurface(decoded);
    }
    media.images.push_back(need(IMG_Load("assets/baloon.png"), "assets/baloon.png"));
    times.sprites = ms_since(start);

    start = SDL_GetPerformanceCounter();
    for (const char* name : {"main.jpg", "lose.jpg", "next_round.jpg", "sky.png"}) {
        std::string path = std::string("assets/") + name;
        SDL_Surface* decoded = need(IMG_Load(path.c_str()), path);
        if (decoded->w == WIDTH && decoded->h == HEIGHT) {
            // Already the window's size: no resizing to do, only the conversion.
            media.images.push_back(
                need(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0), path));
            SDL_FreeSurface(decoded);
            continue;
        }
        SDL_Surface* opaque =
            need(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0), path);
        SDL_FreeSurface(decoded);
        SDL_Surface* sized = need(
            SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888), path);
        if (SDL_SoftStretchLinear(opaque, nullptr, sized, nullptr) != 0) {
            need<SDL_Surface>(nullptr, path);
        }
        SDL_FreeSurface(opaque);
        media.images.push_back(sized);
    }
    times.backgrounds = ms_since(start);
    return times;
}

static void free_bare(BareMedia& media) {
    for (SDL_Surface* image : media.images) {
        SDL_FreeSurface(image);
    }
    for (Mix_Chunk* sound : media.sounds) {
        Mix_FreeChunk(sound);
    }
    media = {};
}

// The bare side: every file start_up() loads, with the media layer and the mixer started
// beforehand, outside the timing.
static double time_bare() {
    SDL_Init(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        need<SDL_Surface>(nullptr, "Mix_OpenAudio");
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    BareMedia media;
    Uint64 start = SDL_GetPerformanceCounter();
    load_icon(media);
    load_the_rest(media);
    double ms = ms_since(start);
    free_bare(media);
    release_media();
    return ms;
}

// start_up()'s steps in its own order, made of the same library calls, each step timed:
// where the time goes that the bare side does not spend. The soundtrack plays from its
// step on, as it does in the game.
struct StepTimes {
    double media;
    double window;
    double soundtrack;
    BareTimes bare;
    double veil;
    double faces;
};

static StepTimes time_steps() {
    StepTimes times{};
    Uint64 start = SDL_GetPerformanceCounter();
    SDL_Init(0);
    SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_InitSubSystem(SDL_INIT_TIMER);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        need<SDL_Surface>(nullptr, "Mix_OpenAudio");
    }
    Mix_AllocateChannels(16);
    Mix_Init(MIX_INIT_MP3);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
    times.media = ms_since(start);

    start = SDL_GetPerformanceCounter();
    BareMedia media;
    load_icon(media);
    SDL_Window* window =
        need(SDL_CreateWindow(CAPTION, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH,
                              HEIGHT, SDL_WINDOW_HIDDEN),
             "SDL_CreateWindow");
    SDL_SetWindowIcon(window, media.images[0]);
    SDL_SetWindowTitle(window, CAPTION);
    SDL_ShowWindow(window);
    SDL_Surface* surface = need(SDL_GetWindowSurface(window), "SDL_GetWindowSurface");
    times.window = ms_since(start);

    start = SDL_GetPerformanceCounter();
    Mix_Music* music = need(Mix_LoadMUS("assets/sounds/soundtrack.mp3"), "soundtrack");
    Mix_PlayMusic(music, -1);
    times.soundtrack = ms_since(start);

    times.bare = load_the_rest(media);

    start = SDL_GetPerformanceCounter();
    SDL_Surface* veil =
        need(SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, surface->format->format), "veil");
    SDL_FillRect(veil, nullptr, SDL_MapRGB(veil->format, 255, 255, 255));
    SDL_SetSurfaceBlendMode(veil, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(veil, 128);
    times.veil = ms_since(start);

    start = SDL_GetPerformanceCounter();
    std::string face_path = face_file_path();
    TTF_Font* big = need(open_face(face_path, 50), face_path);
    TTF_Font* small = need(open_face(face_path, 30), face_path);
    times.faces = ms_since(start);

    TTF_CloseFont(big);
    TTF_CloseFont(small);
    SDL_FreeSurface(veil);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    free_bare(media);
    release_media();
    return times;
}

int main(int argc, char** argv) {
    if (!enter_source_tree(true)) {
        return 1;
    }
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // The three kinds of run take turns, so that a change in the machine's load falls on
    // all of them alike. The first round is a warm-up, kept only as the cold start.
    double cold_ms = 0;
    std::vector<double> start_up_ms;
    std::vector<double> bare_ms;
    std::vector<StepTimes> steps;
    for (int run = 0; run <= runs; ++run) {
        Uint64 start = SDL_GetPerformanceCounter();
        start_up();
        double ms = ms_since(start);
        drop_start_up_media();
        release_media();
        double bare = time_bare();
        StepTimes step = time_steps();
        if (run == 0) {
            cold_ms = ms;
            continue;
        }
        start_up_ms.push_back(ms);
        bare_ms.push_back(bare);
        steps.push_back(step);
    }
    auto step_median = [&](auto pick) {
        std::vector<double> values;
        for (const StepTimes& s : steps) {
            values.push_back(pick(s));
        }
        return median(values);
    };

    double start_up_median = median(start_up_ms);
    double bare_median = median(bare_ms);
    std::printf("Plumadrift start-up, SDL dummy video and audio drivers, median of %d runs "
                "(after one warm-up run each)\n\n",
                runs);
    std::printf("start_up()                  %8.2f ms\n", start_up_median);
    std::printf("bare decode + convert       %8.2f ms   (22 images, 4 stretched to %dx%d, "
                "3 effects)\n",
                bare_median, WIDTH, HEIGHT);
    std::printf("ratio start-up / bare       %8.2f x    target: within 1.2 x\n\n",
                start_up_median / bare_median);
    std::printf("launch to menu hand-over: not timed across fork/exec (the game has no hook\n"
                "that marks the hand-over); timed in-process instead, first start_up() of the\n"
                "process (cold):             %8.2f ms\n\n",
                cold_ms);
    std::printf("breakdown, the same library calls step by step, median of %d runs:\n", runs);
    struct Line {
        const char* name;
        double ms;
    };
    Line lines[] = {
        {"media init", step_median([](const StepTimes& s) { return s.media; })},
        {"window", step_median([](const StepTimes& s) { return s.window; })},
        {"soundtrack open", step_median([](const StepTimes& s) { return s.soundtrack; })},
        {"effects", step_median([](const StepTimes& s) { return s.bare.effects; })},
        {"sprites", step_median([](const StepTimes& s) { return s.bare.sprites; })},
        {"backgrounds", step_median([](const StepTimes& s) { return s.bare.backgrounds; })},
        {"pause veil", step_median([](const StepTimes& s) { return s.veil; })},
        {"faces", step_median([](const StepTimes& s) { return s.faces; })},
    };
    double total = 0;
    for (const Line& line : lines) {
        std::printf("  %-24s %8.2f ms\n", line.name, line.ms);
        total += line.ms;
    }
    std::printf("  %-24s %8.2f ms\n", "sum", total);
    return 0;
}
