/*
 * Plays the effects that start-up loads.
 */
#include "shell/sounds.h"

Mix_Chunk* menu_sound = nullptr;
Mix_Chunk* win_sound = nullptr;
Mix_Chunk* lose_sound = nullptr;

void play_sound(Mix_Chunk* sound) {
    // -1 takes any free channel; when none is free, nothing plays.
    Mix_PlayChannel(-1, sound, 0);
}
