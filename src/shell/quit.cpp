#include "shell/quit.h"

#include "platform/pad.h"
#include "platform/window.h"
#include "shell/assets.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <cstdlib>

// Sound stops and the window goes first: closing the audio output waits for the mixer's
// thread, some tens of milliseconds, which the player should not see as a window that
// lingers.
void release_media() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    close_window();
    release_assets();
    Mix_CloseAudio();
    Mix_Quit();
    TTF_Quit();
    IMG_Quit();
    close_pads();
    SDL_Quit();
}

void quit_game() {
    release_media();
    std::exit(0);
}
