#include "shell/startup.h"

#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/pad.h"
#include "shell/quit.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/sounds.h"
#include "shell/x11_errors.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

// What went wrong when the display and the audio output were started; reported at the
// first step that needs them.
static std::string video_error;
static std::string audio_error;

[[noreturn]] static void fail(const std::string& step, const std::string& error) {
    std::fprintf(stderr, "plumadrift: %s: %s\n", step.c_str(), error.c_str());
    release_media();
    std::exit(1);
}

static std::string sound_path(const std::string& name) {
    return (std::filesystem::path(ASSETS) / SOUNDS / name).string();
}

// Start-up reads only regular files, following links: a FIFO would block the read for good,
// a device such as /dev/zero would never end it, and a directory or a broken link cannot be
// read at all. Anything else ends start-up at the step that wanted the file.
static void need_regular_file(const std::string& step, const std::string& path) {
    std::error_code error;
    std::filesystem::file_type type = std::filesystem::status(path, error).type();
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
static SDL_Surface* load_image(SDL_Surface* (*load)(const std::string&), const std::string& name) {
    return load_file(load, (std::filesystem::path(ASSETS) / name).string());
}

// Sprite frames are numbered files: assets/<folder>/<folder><n>.png for n in [first, last].
static std::vector<SDL_Surface*> load_sprites(const std::string& folder, int first, int last) {
    std::vector<SDL_Surface*> frames;
    for (int n = first; n <= last; ++n) {
        std::string path =
            std::string(ASSETS) + "/" + folder + "/" + folder + std::to_string(n) + ".png";
        frames.push_back(load_file(load_alpha, path));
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

// SDL's dummy and off-screen video drivers draw nowhere and invent a display of their own.
static bool draws_into_nothing(const char* driver) {
    return driver != nullptr &&
           (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// Without a display SDL falls back to a video driver that draws nowhere; the game would run
// unseen. That counts as no display, unless such a driver was asked for by name.
static bool draws_nowhere() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return draws_into_nothing(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0);
}

// Without a sound card ALSA writes lines of its own on stderr for every step of its search
// that fails. The game says in one line of its own why it has no audio output, so ALSA's
// lines are dropped while the output opens.
static void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Under SDL 3 the sound server PipeWire is asked first; without one its library logs
// warnings and errors of its own (a missing client.conf, no server to connect to). Its log
// level comes from PIPEWIRE_DEBUG when the library starts, so the game sets it to nothing
// while the output opens, unless the player set it, and takes it away again afterwards.
static bool quiet_pipewire() {
    if (std::getenv("PIPEWIRE_DEBUG") != nullptr) {
        return false;
    }
    setenv("PIPEWIRE_DEBUG", "0", 1);
    return true;
}

// SDL 3 tries a Wayland compositor before an X server. Without XDG_RUNTIME_DIR (a session
// without a login manager, su, CI) and without a path to a compositor's socket, Wayland's
// client library cannot find one and says so on stderr, though the game then opens its
// window on X11 or reports in its own line that it found no display. Its lines are dropped
// while the video driver is chosen in that case only; its own handler writes them to stderr,
// as the one put back afterwards does.
static bool no_wayland_compositor_to_find() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::getenv("XDG_RUNTIME_DIR") == nullptr && std::getenv("WAYLAND_SOCKET") == nullptr &&
           (display == nullptr || display[0] != '/');
}

static void ignore_wayland_log(const char*, va_list) {}

static void print_wayland_log(const char* format, va_list args) {
    std::vfprintf(stderr, format, args);
}

// Sets the log handler of Wayland's client library, which SDL loads as this same library.
static void set_wayland_log(void* library, void (*handler)(const char*, va_list)) {
    using SetHandler = void (*)(void (*)(const char*, va_list));
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(library, "wl_log_set_handler_client"));
    if (set_handler != nullptr) {
        set_handler(handler);
    }
}

static void start_media() {
    forgive_late_wakeups();
    SDL_Init(0);
    void* wayland =
        no_wayland_compositor_to_find() ? dlopen("libwayland-client.so.0", RTLD_LAZY) : nullptr;
    if (wayland != nullptr) {
        set_wayland_log(wayland, ignore_wayland_log);
    }
    int video_status = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (wayland != nullptr) {
        set_wayland_log(wayland, print_wayland_log);
        dlclose(wayland);
    }
    if (video_status != 0) {
        video_error = SDL_GetError();
    } else if (draws_nowhere()) {
        video_error = std::string("no display found, only the ") + SDL_GetCurrentVideoDriver() +
                      " video driver";
    }
    SDL_InitSubSystem(SDL_INIT_TIMER);
    start_pads();
    snd_lib_error_set_handler(ignore_alsa_error);
    bool quieted_pipewire = quiet_pipewire();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_error = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        audio_error = Mix_GetError();
    } else {
        Mix_AllocateChannels(16);
    }
    snd_lib_error_set_handler(nullptr);
    if (quieted_pipewire) {
        unsetenv("PIPEWIRE_DEBUG");
    }
    Mix_Init(MIX_INIT_MP3);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
}

// The plain window framebuffer is kept where the video driver has one: under X11 an
// accelerated one would make SDL rebuild the window, which then shows twice. SDL's X11
// framebuffer knows no format for a deep-colour (30-bit) screen, whose desktop mode it
// reports as unknown; there, and with drivers without one (Wayland, the console's KMSDRM),
// the window's surface is left to SDL's own choice, which rebuilds the window while it is
// still hidden.
static void choose_framebuffer() {
    SDL_DisplayMode mode;
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
        SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

// Rows kept free for a desktop's panel above the title bar where the video driver cannot
// tell the panel's place: weston's panel is 32 rows high, those of larger desktops up to 40.
static constexpr int PANEL_ROOM = 40;

// Where the window opens and how large: smaller than the game only on a real display too
// small to hold it, twice or three times its size on one that holds that. SDL's dummy and
// off-screen drivers invent a display size of their own, so there the window keeps the
// game's size. Under Wayland SDL reports the whole output as usable, panels and all, so
// there room is kept for a panel too.
static SDL_Rect window_rect() {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect usable = {0, 0, 0, 0};
    if (draws_into_nothing(driver) || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return window_place({0, 0, 0, 0});
    }
    SDL_Rect whole = {0, 0, 0, 0};
    if (SDL_strcmp(driver, "wayland") == 0 && SDL_GetDisplayBounds(0, &whole) == 0 &&
        SDL_RectEquals(&whole, &usable)) {
        usable.y += PANEL_ROOM;
        usable.h -= PANEL_ROOM;
    }
    return window_place(usable);
}

// The window is made hidden, with its icon, caption and drawing surface set so that it
// carries them from its first appearance; it shows with the main menu's first frame.
static void open_window() {
    if (!video_error.empty()) {
        fail("cannot open the window (no display)", video_error);
    }
    choose_framebuffer();
    SDL_Rect place = window_rect();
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
             audio_error + "; to play without sound: SDL_AUDIODRIVER=dummy plumadrift");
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

static void make_veil() {
    veil_image = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, screen->format->format);
    if (veil_image == nullptr) {
        fail("cannot make the pause veil", SDL_GetError());
    }
    SDL_FillRect(veil_image, nullptr, SDL_MapRGB(veil_image->format, WHITE.r, WHITE.g, WHITE.b));
    SDL_SetSurfaceBlendMode(veil_image, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(veil_image, 128);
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
        TTF_CloseFont(face);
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
