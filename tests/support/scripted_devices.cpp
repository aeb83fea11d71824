// Test versions of the devices' state, the blocking wait, the pacer, the window's update and
// the random draws.
#include "support/script.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/pad.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>

namespace script {

HeldKeys held{false, false};
SDL_Point pointer{0, 0};
std::vector<int> ticks;
int presents = 0;
std::vector<SDL_Rect> sent;
int failing_presents = 0;
std::function<void(int tick)> on_tick;
std::function<void()> on_wait;
std::vector<Draw> draws;
std::deque<End> answers;

static void push(SDL_Event event);

void reset() {
    held = {false, false};
    pointer = {0, 0};
    ticks.clear();
    presents = 0;
    sent.clear();
    failing_presents = 0;
    draws.clear();
    answers.clear();
    on_tick = nullptr;
    on_wait = nullptr;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // And whatever a wait took from the queue already; the window counts as shown, as a
    // test that minimized it may have left it.
    SDL_Event shown{};
    shown.type = SDL_WINDOWEVENT;
    shown.window.event = SDL_WINDOWEVENT_SHOWN;
    push(shown);
    std::vector<SDL_Event> left;
    take_events(left);
}

static void push(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) != 1) {
        std::fprintf(stderr, "cannot push a test event: %s\n", SDL_GetError());
        std::abort();
    }
}

static void push_key_event(Uint32 type, SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    push(event);
}

void push_key(SDL_Keycode key) {
    push_key_event(SDL_KEYDOWN, key, KMOD_NONE);
}

void push_key_with(SDL_Keycode key, Uint16 modifiers) {
    push_key_event(SDL_KEYDOWN, key, modifiers);
}

void push_key_release(SDL_Keycode key) {
    push_key_event(SDL_KEYUP, key, KMOD_NONE);
}

void push_click(int button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = Uint8(button);
    event.button.state = SDL_PRESSED;
    event.button.x = pointer.x;
    event.button.y = pointer.y;
    push(event);
}

void push_close_request() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}

void push_motion() {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = pointer.x;
    event.motion.y = pointer.y;
    push(event);
}

void push_window_event(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(window);
    push(event);
}

} // namespace script

HeldKeys read_held_keys() {
    return script::held;
}

SDL_Point read_pointer() {
    return script::pointer;
}

// A screen that would sleep asks the test for input instead, again and again until the
// test gives something that a batch keeps: like the game's wait, this one wakes the screen
// only then (gather_events also looks at the pads, whose presses reach the queue only
// then). A test that gives nothing would hang the game, so it stops here.
void wait_for_event() {
    for (int asked = 0; !gather_events(); ++asked) {
        if (!script::on_wait || asked == 10000) {
            std::fprintf(stderr, "a screen waits for input that the test never gives\n");
            std::abort();
        }
        script::on_wait();
    }
}

void wait_events(std::vector<SDL_Event>& batch) {
    wait_for_event();
    take_events(batch);
}

void clock_tick(int rate) {
    script::ticks.push_back(rate);
    if (script::on_tick) {
        script::on_tick(int(script::ticks.size()));
    }
}

// Whether this present fails, as the test asked.
static bool present_fails() {
    if (script::failing_presents == 0) {
        return false;
    }
    --script::failing_presents;
    SDL_SetError("the test's display failed this present");
    return true;
}

bool update_window(SDL_Window* window) {
    if (present_fails()) {
        return false;
    }
    ++script::presents;
    SDL_Rect whole = {0, 0, 0, 0};
    SDL_GetWindowSizeInPixels(window, &whole.w, &whole.h);
    script::sent.push_back(whole);
    return SDL_UpdateWindowSurface(window) == 0;
}

bool update_window_parts(SDL_Window* window, const SDL_Rect* parts, int count) {
    if (present_fails()) {
        return false;
    }
    ++script::presents;
    script::sent.insert(script::sent.end(), parts, parts + count);
    return count == 0 || SDL_UpdateWindowSurfaceRects(window, parts, count) == 0;
}

int random_between(Rng& rng, int low, int high) {
    script::draws.push_back({low, high});
    if (script::answers.empty()) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    }
    script::End end = script::answers.front();
    script::answers.pop_front();
    return end == script::End::low ? low : high;
}
