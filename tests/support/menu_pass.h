// One pass of the main menu's event handling, for the tests that drive it.
#pragma once

#include "platform/events.h"
#include "screens/menu.h"

#include <SDL2/SDL.h>
#include <functional>
#include <vector>

// Handles the events that `push` queues as one batch against the pointer position
// `cursor_pos`; the events that `later` queues arrive after the batch was taken, for a
// screen that the batch starts.
inline void handle_menu_pass(
    SDL_Point cursor_pos, const std::function<void()>& push,
    const std::function<void()>& later = [] {}) {
    push();
    std::vector<SDL_Event> batch;
    take_events(batch);
    later();
    menu::handle_menu_events(cursor_pos, batch);
}
