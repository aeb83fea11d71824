#include "support/counted_display.h"

#include "platform/display.h"

namespace counted {

std::atomic<int> presents = 0;
std::atomic<bool> stop = false;

} // namespace counted

// Counts a frame shown, or ends the screen that shows it when a test asked for that.
static void count_present() {
    ++counted::presents;
    if (counted::stop) {
        counted::stop = false;
        throw counted::Stop{};
    }
}

bool update_window(SDL_Window* window) {
    count_present();
    return SDL_UpdateWindowSurface(window) == 0;
}

bool update_window_parts(SDL_Window* window, const SDL_Rect* parts, int count) {
    count_present();
    return count == 0 || SDL_UpdateWindowSurfaceRects(window, parts, count) == 0;
}
