#include "shell/assets.h"

#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/sounds.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

SDL_Surface* icon = nullptr;
std::vector<SDL_Surface*> vexlo_sprites;
std::vector<SDL_Surface*> bird_sprites_right;
std::vector<SDL_Surface*> bird_sprites_left;
SDL_Surface* balloon_image = nullptr;
std::vector<SDL_Surface*> gas_sprites;
SDL_Surface* main_menu_image = nullptr;
SDL_Surface* lose_menu_image = nullptr;
SDL_Surface* next_round_image = nullptr;
SDL_Surface* sky_image = nullptr;
SDL_Surface* veil_image = nullptr;

// The soundtrack is read from its file while it plays, so its stream stays open.
static Mix_Music* soundtrack = nullptr;
// What went wrong when the display and the audio output were started; reported at the
// first step that needs them.
static std::string video_error;
static std::string audio_error;

// The window's format with an alpha channel in the bits it leaves unused.
static Uint32 alpha_format() {
    Uint32 format = screen->format->format;
    if (SDL_ISPIXELFORMAT_ALPHA(format)) {
        return format;
    }
    return format == SDL_PIXELFORMAT_BGR888 ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

SDL_Surface* load_stored(const std::string& path) {
    return IMG_Load(path.c_str());
}

SDL_Surface* load_alpha(const std::string& path) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, alpha_format(), 0);
    SDL_FreeSurface(decoded);
    if (converted != nullptr) {
        SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_BLEND);
    }
    return converted;
}

// Bilinear resampling keeps stretched backgrounds smooth at any aspect ratio; an image that
// already has the window's size needs only its conversion.
SDL_Surface* load_stretched(const std::string& path) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (decoded == nullptr) {
        return nullptr;
    }
    Uint32 format = screen->format->format;
    if (decoded->w == WIDTH && decoded->h == HEIGHT) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, format, 0);
        SDL_FreeSurface(decoded);
        return converted;
    }
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(decoded);
    SDL_Surface* sized =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    bool stretched = opaque != nullptr && sized != nullptr &&
                     SDL_SoftStretchLinear(opaque, nullptr, sized, nullptr) == 0;
    SDL_FreeSurface(opaque);
    if (!stretched) {
        SDL_FreeSurface(sized);
        return nullptr;
    }
    if (format == SDL_PIXELFORMAT_RGB888) {
        return sized;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(sized, format, 0);
    SDL_FreeSurface(sized);
    return converted;
}

[[noreturn]] static void fail(const std::string& step, const std::string& error) {
    std::fprintf(stderr, "plumadrift: %s: %s\n", step.c_str(), error.c_str());
    release_media();
    std::exit(1);
}

static std::string sound_path(const std::string& name) {
    return (std::filesystem::path(ASSETS) / SOUNDS / name).string();
}

static SDL_Surface* need(SDL_Surface* image, const std::string& path) {
    if (image == nullptr) {
        fail("cannot load " + path, SDL_GetError());
    }
    return image;
}

// A single image straight under the assets directory, loaded in the given mode.
static SDL_Surface* load_image(SDL_Surface* (*load)(const std::string&), const std::string& name) {
    std::string path = (std::filesystem::path(ASSETS) / name).string();
    return need(load(path), path);
}

// Sprite frames are numbered files: assets/<folder>/<folder><n>.png for n in [first, last].
static std::vector<SDL_Surface*> load_sprites(const std::string& folder, int first, int last) {
    std::vector<SDL_Surface*> frames;
    for (int n = first; n <= last; ++n) {
        std::string path =
            std::string(ASSETS) + "/" + folder + "/" + folder + std::to_string(n) + ".png";
        frames.push_back(need(load_alpha(path), path));
    }
    return frames;
}

static Mix_Chunk* load_sound(const std::string& name) {
    std::string path = sound_path(name);
    Mix_Chunk* sound = Mix_LoadWAV(path.c_str());
    if (sound == nullptr) {
        fail("cannot load " + path, Mix_GetError());
    }
    return sound;
}

// Without a display SDL falls back to a video driver that draws nowhere; the game would run
// unseen. That counts as no display, unless such a driver was asked for by name.
static bool draws_nowhere() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool invisible = driver != nullptr &&
                     (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    return invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0);
}

static void start_media() {
    SDL_Init(0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        video_error = SDL_GetError();
    } else if (draws_nowhere()) {
        video_error = std::string("no display found, only the ") + SDL_GetCurrentVideoDriver() +
                      " video driver";
    }
    SDL_InitSubSystem(SDL_INIT_TIMER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_error = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        audio_error = Mix_GetError();
    } else {
        Mix_AllocateChannels(16);
    }
    Mix_Init(MIX_INIT_MP3);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
}

// The window is made hidden and shown only once its icon, caption and drawing surface are
// set, so that it carries them from its first appearance. The surface is the plain window
// framebuffer: an accelerated one would make SDL rebuild the window, which then shows twice.
static void open_window() {
    if (!video_error.empty()) {
        fail("cannot open the window (no display)", video_error);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow(CAPTION, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH,
                              HEIGHT, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        fail("cannot open the window", SDL_GetError());
    }
    SDL_SetWindowIcon(window, icon);
    SDL_SetWindowTitle(window, CAPTION);
    screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) {
        fail("cannot draw in the window", SDL_GetError());
    }
    SDL_ShowWindow(window);
}

static void start_soundtrack() {
    std::string path = sound_path("soundtrack.mp3");
    if (!audio_error.empty()) {
        fail("cannot play " + path + " (no audio output)", audio_error);
    }
    soundtrack = Mix_LoadMUS(path.c_str());
    if (soundtrack == nullptr) {
        fail("cannot load " + path, Mix_GetError());
    }
    if (Mix_PlayMusic(soundtrack, -1) != 0) {
        fail("cannot play " + path, Mix_GetError());
    }
}

static void make_veil() {
    veil_image = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, screen->format->format);
    if (veil_image == nullptr) {
        fail("cannot make the pause veil", SDL_GetError());
    }
    SDL_FillRect(veil_image, nullptr, SDL_MapRGB(veil_image->format, WHITE.r, WHITE.g, WHITE.b));
    SDL_SetSurfaceBlendMode(veil_image, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(veil_image, 128);
}

static TTF_Font* need_face(const std::string& path, int size) {
    TTF_Font* face = open_face(path, size);
    if (face == nullptr) {
        fail("cannot open the face " + path, TTF_GetError());
    }
    return face;
}

void start_up() {
    start_media();
    std::string icon_path = std::string(ASSETS) + "/icon.png";
    icon = need(load_stored(icon_path), icon_path);
    open_window();
    start_soundtrack();

    menu_sound = load_sound("menu_sound.mp3");
    win_sound = load_sound("win.wav");
    lose_sound = load_sound("lose.wav");

    vexlo_sprites = load_sprites("vexlo", 1, VEXLO_FRAMES);
    bird_sprites_right = load_sprites("bird", 1, BIRD_FRAMES);
    bird_sprites_left = load_sprites("bird", BIRD_FRAMES + 1, 2 * BIRD_FRAMES);
    balloon_image = load_image(load_stored, "baloon.png");
    gas_sprites = load_sprites("gas", 1, GAS_FRAMES);

    main_menu_image = load_image(load_stretched, "main.jpg");
    lose_menu_image = load_image(load_stretched, "lose.jpg");
    next_round_image = load_image(load_stretched, "next_round.jpg");
    sky_image = load_image(load_stretched, "sky.png");
    make_veil();

    std::string face_path = face_file_path();
    FONT = need_face(face_path, 50);
    SMALL_FONT = need_face(face_path, 30);
}

static void free_images(std::vector<SDL_Surface*>& images) {
    for (SDL_Surface* image : images) {
        SDL_FreeSurface(image);
    }
    images.clear();
}

void release_assets() {
    for (SDL_Surface** image : {&icon, &balloon_image, &main_menu_image, &lose_menu_image,
                                &next_round_image, &sky_image, &veil_image}) {
        SDL_FreeSurface(*image);
        *image = nullptr;
    }
    free_images(vexlo_sprites);
    free_images(bird_sprites_right);
    free_images(bird_sprites_left);
    free_images(gas_sprites);
    for (Mix_Chunk** sound : {&menu_sound, &win_sound, &lose_sound}) {
        Mix_FreeChunk(*sound);
        *sound = nullptr;
    }
    Mix_FreeMusic(soundtrack);
    soundtrack = nullptr;
    for (TTF_Font** face : {&FONT, &SMALL_FONT}) {
        if (*face != nullptr) {
            TTF_CloseFont(*face);
            *face = nullptr;
        }
    }
}
