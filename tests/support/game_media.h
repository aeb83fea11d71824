// Test programs run the game's real start-up on SDL's dummy video and audio drivers, from
// the source tree, so that they load the same assets the game does.
#pragma once

#include <SDL2/SDL_mixer.h>

// How many mixer channels are playing this effect right now.
int sounds_playing(Mix_Chunk* sound);
// Stops every effect, so that a test counts only its own.
void stop_sounds();

// The mixer stops taking sound from its channels: an effect that a test started stays
// playing until the test stops it, however long the test takes to look. Every test starts
// with the mixer frozen.
void freeze_mixer();
// The mixer plays on in real time again, until freeze_mixer.
void thaw_mixer();

// For a test whose game ends the process: at exit, writes "menu sounds cut off: N" to
// standard error, N being how many menu sounds the quit path stopped.
void report_menu_sounds_at_exit();
