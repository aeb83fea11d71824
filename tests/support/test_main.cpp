#include "support/game_media.h"

#include "shell/assets.h"
#include "shell/quit.h"
#include "shell/sounds.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

int sounds_playing(Mix_Chunk* sound) {
    int playing = 0;
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == sound) {
            ++playing;
        }
    }
    return playing;
}

void stop_sounds() {
    Mix_HaltChannel(-1);
}

static int menu_sounds_cut_off = 0;

void report_menu_sounds_at_exit() {
    Mix_ChannelFinished([](int channel) {
        if (Mix_GetChunk(channel) == menu_sound) {
            ++menu_sounds_cut_off;
        }
    });
    std::atexit([] { std::fprintf(stderr, "menu sounds cut off: %d\n", menu_sounds_cut_off); });
}

static void pause_audio_devices(SDL_AudioStatus from, int pause_on) {
    for (SDL_AudioDeviceID device = 1; device < 16; ++device) {
        if (SDL_GetAudioDeviceStatus(device) == from) {
            SDL_PauseAudioDevice(device, pause_on);
        }
    }
}

void freeze_mixer() {
    pause_audio_devices(SDL_AUDIO_PLAYING, 1);
}

void thaw_mixer() {
    pause_audio_devices(SDL_AUDIO_PAUSED, 0);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests start the test program anew, so the child does not share the mixer's
    // thread with its parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver, or where there are no threads an output that plays to nobody.
    SDL_setenv("SDL_AUDIODRIVER", PLUMADRIFT_TEST_AUDIO_DRIVER, 1);
    // The dummy video driver never gives the window the keyboard's focus, and without it SDL
    // drops the presses of pads, as it does for a game in the background.
    SDL_setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::error_code error;
    std::filesystem::current_path(PLUMADRIFT_SOURCE_DIR, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", PLUMADRIFT_SOURCE_DIR, error.message().c_str());
        return 1;
    }
    // Listing the tests needs no window.
    if (!GTEST_FLAG_GET(list_tests)) {
        start_up();
        freeze_mixer();
    }
    int failed = RUN_ALL_TESTS();
    release_media();
    return failed;
}
