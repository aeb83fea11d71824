// What Linux needs done around SDL: X's errors, the sound and display libraries' own log
// lines, and the X11 window surface.
#include "platform/system.h"

#include "platform/linux/x11_errors.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

// Under SDL 3 the sound server PipeWire is asked first; without one its library logs warnings
// and errors of its own (a missing client.conf, no server to connect to). Its log level comes
// from PIPEWIRE_DEBUG when the library starts, so the game sets it to nothing unless the
// player set it. It is set before any thread starts, since SDL's and PipeWire's threads may
// read the environment, and left for the whole run: a later change could race with them.
static void quiet_pipewire() {
    setenv("PIPEWIRE_DEBUG", "0", 0);
}

// The launcher that starts the game changes to its data folder first.
FolderFailure enter_game_folder() {
    return {};
}

void prepare_platform() {
    forgive_late_wakeups();
    quiet_pipewire();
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

// The client library as loaded while SDL looks for a display, or nullptr.
static void* wayland = nullptr;

void quiet_video_logs(bool quiet) {
    if (quiet && wayland == nullptr && no_wayland_compositor_to_find()) {
        wayland = dlopen("libwayland-client.so.0", RTLD_LAZY);
        if (wayland != nullptr) {
            set_wayland_log(wayland, ignore_wayland_log);
        }
    } else if (!quiet && wayland != nullptr) {
        set_wayland_log(wayland, print_wayland_log);
        dlclose(wayland);
        wayland = nullptr;
    }
}

// Without a sound card ALSA writes lines of its own on stderr for every step of its search
// that fails. The game says in one line of its own why it has no audio output, so ALSA's
// lines are dropped while the output opens.
static void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quiet_audio_logs(bool quiet) {
    snd_lib_error_set_handler(quiet ? ignore_alsa_error : nullptr);
}

// The plain window framebuffer is kept where the video driver has one: under X11 an
// accelerated one would make SDL rebuild the window, which then shows twice. SDL's X11
// framebuffer knows no format for a deep-colour (30-bit) screen, whose desktop mode it
// reports as unknown; there, and with drivers without one (Wayland, the console's KMSDRM),
// the window's surface is left to SDL's own choice, which rebuilds the window while it is
// still hidden.
void choose_framebuffer() {
    SDL_DisplayMode mode;
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
        SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

// The window itself goes fullscreen.
bool toggle_system_fullscreen() {
    return false;
}

// A player sees standard error, in the terminal or the desktop's log, and nothing more.
void report_failure(const std::string&) {}

const char* command_without_sound() {
    return "SDL_AUDIODRIVER=dummy plumadrift";
}
