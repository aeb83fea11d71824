#include "support/counted_display.h"

#include "shell/display.h"

namespace counted {

std::atomic<int> presents = 0;
std::atomic<bool> stop = false;

} // namespace counted

bool update_window(SDL_Window* window) {
    ++counted::presents;
    if (counted::stop) {
        counted::stop = false;
        throw counted::Stop{};
    }
    return SDL_UpdateWindowSurface(window) == 0;
}

bool update_window_part(SDL_Window* window, SDL_Rect part) {
    ++counted::presents;
    if (counted::stop) {
        counted::stop = false;
        throw counted::Stop{};
    }
    return SDL_UpdateWindowSurfaceRects(window, &part, 1) == 0;
}
