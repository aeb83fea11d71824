#include "shell/startup.h"

#include "platform/drawn_areas.h"
#include "platform/pad.h"
#include "platform/system.h"
#include "platform/video.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/sounds.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// What went wrong when the display and the audio output were started; reported at the
// first step that needs them.
static std::string video_error;
static std::string audio_error;

[[noreturn]] static void fail(const std::string& step, const std::string& error) {
    std::string line = "plumadrift: " + step + ": " + error;
    std::fprintf(stderr, "%s\n", line.c_str());
    report_failure(line);
    release_media();
    std::exit(1);
}

void fail_start_up(const std::string& step, const std::string& error) {
    fail(step, error);
}

static std::string sound_path(const std::string& name) {
    return (std::filesystem::path(ASSETS) / SOUNDS / name).string();
}

// The game's paths are UTF-8, as SDL takes them, whatever the system's own encoding of file
// names: the face's path starts with the game's folder, which may be named in any language.
static std::filesystem::path utf8_path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Start-up reads only regular files, following links: a FIFO would block the read for good,
// a device such as /dev/zero would never end it, and a directory or a broken link cannot be
// read at all. Anything else ends start-up at the step that wanted the file.
static void need_regular_file(const std::string& step, const std::string& path) {
    std::error_code error;
    std::filesystem::file_type type = std::filesystem::status(utf8_path(path), error).type();
    if (error) {
        fail(step + " " + path, error.message());
    }
    if (type == std::filesystem::file_type::regular) {
        return;
    }
    const char* kind = type == std::filesystem::file_type::directory   ? "a directory"
                       : type == std::filesystem::file_type::fifo      ? "a FIFO"
                       : type == std::filesystem::file_type::character ? "a character device"
                       : type == std::filesystem::file_type::block     ? "a block device"
                       : type == std::filesystem::file_type::socket    ? "a socket"
                                                                       : "of an unknown kind";
    fail(step + " " + path, std::string("not a regular file but ") + kind);
}

// An image file, loaded in the given mode.
static SDL_Surface* load_file(SDL_Surface* (*load)(const std::string&), const std::string& path) {
    need_regular_file("cannot load", path);
    SDL_Surface* image = load(path);
    if (image == nullptr) {
        fail("cannot load " + path, SDL_GetError());
    }
    return image;
}

// A single image straight under the assets directory, loaded in the given mode.
// Kept unchanged until release_assets, so that the drawing may know it by its address.
static SDL_Surface* load_image(SDL_Surface* (*load)(const std::string&), const std::string& name) {
    SDL_Surface* image = load_file(load, (std::filesystem::path(ASSETS) / name).string());
    note_lasting_image(image);
    return image;
}

// Sprite frames are numbered files: assets/<folder>/<folder><n>.png for n in [first, last].
static std::vector<SDL_Surface*> load_sprites(const std::string& folder, int first, int last) {
    std::vector<SDL_Surface*> frames;
    for (int n = first; n <= last; ++n) {
        std::string path =
            std::string(ASSETS) + "/" + folder + "/" + folder + std::to_string(n) + ".png";
        frames.push_back(load_file(load_alpha, path));
        note_lasting_image(frames.back());
    }
    return frames;
}

static Mix_Chunk* load_sound(const std::string& name) {
    std::string path = sound_path(name);
    need_regular_file("cannot load", path);
    Mix_Chunk* sound = Mix_LoadWAV(path.c_str());
    if (sound == nullptr) {
        fail("cannot load " + path, Mix_GetError());
    }
    return sound;
}

static void start_media() {
    prepare_platform();
    SDL_Init(0);
    video_error = start_video();
    SDL_InitSubSystem(SDL_INIT_TIMER);
    start_pads();
    quiet_audio_logs(true);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_error = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        audio_error = Mix_GetError();
    } else {
        Mix_AllocateChannels(16);
    }
    quiet_audio_logs(false);
    Mix_Init(MIX_INIT_MP3);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
}

// The window is made hidden, with its icon, caption and drawing surface set so that it
// carries them from its first appearance; it shows with the main menu's first frame.
static void open_window() {
    if (!video_error.empty()) {
        fail("cannot open the window (no display)", video_error);
    }
    choose_framebuffer();
    SDL_Rect place = opening_place();
    window = SDL_CreateWindow(CAPTION, place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        fail("cannot open the window", SDL_GetError());
    }
    SDL_SetWindowIcon(window, icon);
    SDL_SetWindowTitle(window, CAPTION);
    SDL_ClearError();
    if (!set_up_screen()) {
        std::string reason = SDL_GetError();
        fail(std::string("cannot draw in the window (video driver ") + SDL_GetCurrentVideoDriver() +
                 ")",
             reason.empty() ? "SDL gave no surface and no reason" : reason);
    }
}

static void start_soundtrack() {
    std::string path = sound_path("soundtrack.mp3");
    // A player without a sound card, or whose sound server is down, learns in the same line
    // how to play without sound: SDL's dummy audio driver takes the sound and plays it to
    // nobody.
    if (!audio_error.empty()) {
        fail("cannot play " + path + " (no audio output)",
             audio_error + "; to play without sound: " + command_without_sound());
    }
    need_regular_file("cannot load", path);
    soundtrack = Mix_LoadMUS(path.c_str());
    if (soundtrack == nullptr) {
        fail("cannot load " + path, Mix_GetError());
    }
    if (Mix_PlayMusic(soundtrack, -1) != 0) {
        fail("cannot play " + path, Mix_GetError());
    }
}

// The veil is the screen's colours without an alpha channel of its own, so that its one
// alpha (the surface's) blends it over the whole frame: SDL does that in a fast copy loop. A
// screen with an alpha channel, as a web page's canvas has, would otherwise give the veil one
// too, and SDL blends a surface alpha together with each pixel's own some twenty times more
// slowly, in its general loop: about 37 ms a paused frame rather than 1.5 ms here natively.
static void make_veil() {
    const SDL_PixelFormat* format = screen->format;
    Uint32 opaque = SDL_MasksToPixelFormatEnum(32, format->Rmask, format->Gmask, format->Bmask, 0);
    veil_image = SDL_CreateRGBSurfaceWithFormat(
        0, WIDTH, HEIGHT, 32, opaque != SDL_PIXELFORMAT_UNKNOWN ? opaque : format->format);
    if (veil_image == nullptr) {
        fail("cannot make the pause veil", SDL_GetError());
    }
    SDL_FillRect(veil_image, nullptr, SDL_MapRGB(veil_image->format, WHITE.r, WHITE.g, WHITE.b));
    SDL_SetSurfaceBlendMode(veil_image, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(veil_image, 128);
    note_lasting_image(veil_image);
}

// A damaged face file may still open and then draw nothing at all, so each face draws a line
// of the title before the game relies on it.
static TTF_Font* need_face(const std::string& path, int size) {
    TTF_Font* face = open_face(path, size);
    if (face == nullptr) {
        fail("cannot open the face " + path, TTF_GetError());
    }
    SDL_Surface* line = render_text(face, CAPTION, BLACK);
    std::string error = line == nullptr  ? TTF_GetError()
                        : !has_ink(line) ? "the line it draws is blank"
                                         : "";
    SDL_FreeSurface(line);
    if (!error.empty()) {
        close_face(face);
        fail("cannot draw text with the face " + path, error);
    }
    return face;
}

// The window system takes icons up to a size of its own; an icon of 2050 x 2050 already
// exceeds X's largest request. A larger icon is scaled down to fit ICON_SIZE x ICON_SIZE,
// keeping its shape, in steps that at most halve it so that every source pixel counts.
static constexpr int ICON_SIZE = 256;

static SDL_Surface* fit_icon(SDL_Surface* image, const std::string& path) {
    if (image->w <= ICON_SIZE && image->h <= ICON_SIZE) {
        return image;
    }
    double scale = std::min(double(ICON_SIZE) / image->w, double(ICON_SIZE) / image->h);
    int w = std::max(1, int(std::lround(image->w * scale)));
    int h = std::max(1, int(std::lround(image->h * scale)));
    SDL_Surface* fitted = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    while (fitted != nullptr && (fitted->w != w || fitted->h != h)) {
        SDL_Surface* smaller = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, fitted->w / 2),
                                                              std::max(h, fitted->h / 2), 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (smaller != nullptr && SDL_SoftStretchLinear(fitted, nullptr, smaller, nullptr) != 0) {
            SDL_FreeSurface(smaller);
            smaller = nullptr;
        }
        SDL_FreeSurface(fitted);
        fitted = smaller;
    }
    if (fitted == nullptr) {
        fail("cannot fit the icon " + path + " to " + std::to_string(ICON_SIZE) + " pixels",
             SDL_GetError());
    }
    return fitted;
}

void start_up() {
    start_media();
    std::string icon_path = std::string(ASSETS) + "/icon.png";
    icon = fit_icon(load_file(load_stored, icon_path), icon_path);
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
    need_regular_file("cannot open the face", face_path);
    FONT = need_face(face_path, 50);
    SMALL_FONT = need_face(face_path, 30);
}
