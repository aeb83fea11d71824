// Starting SDL's video and finding where on the display the window opens.
#pragma once

#include <SDL2/SDL.h>
#include <string>

// Starts SDL's video and events. Empty when a display was found; else what went wrong, to be
// reported when the window is to open.
std::string start_video();
// Where the window opens and how large: smaller than the game only on a real display too
// small to hold it, twice or three times its size on one that holds that.
SDL_Rect opening_place();
