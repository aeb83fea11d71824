// Built-in settings of the game: every one is a constant, nothing reads them from outside.
#pragma once

#include <SDL2/SDL.h>

inline constexpr const char* ASSETS = "assets";
inline constexpr const char* SOUNDS = "sounds";
inline constexpr int WIDTH = 1280;
inline constexpr int HEIGHT = 960;
inline constexpr int FPS = 60;
inline constexpr int INITIAL_OBSTACLE_SPEED = 1;
inline constexpr SDL_Color WHITE = {255, 255, 255, 255};
inline constexpr SDL_Color BLACK = {0, 0, 0, 255};
inline constexpr const char* CAPTION = "Plumadrift";
