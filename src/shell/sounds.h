// The three sound effects. The soundtrack has no handle: it is started once and loops on.
#pragma once

#include <SDL2/SDL_mixer.h>

extern Mix_Chunk* menu_sound;
extern Mix_Chunk* win_sound;
extern Mix_Chunk* lose_sound;

// Starts an effect from its beginning and returns at once; it mixes with whatever plays.
void play_sound(Mix_Chunk* sound);
