// Gamepads: opened and closed as they come and go, their events sorted, their held directions.
#include "platform/pad.h"

#include <algorithm>

// One open pad, with the zone its left stick was last seen in vertically: -1 up past the
// dead zone, 1 down past it, 0 within it.
struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    int stick_zone;
};

static std::vector<Pad> pads;

// How often an idle screen's wait looks at the pads, in milliseconds. Each look wakes the
// process, at about 0.1 ms of CPU time on a small virtual machine
// (bench/notes/2026-12-16-idle-screens-with-a-gamepad.md), and looks every 40 ms took an idle
// screen with a pad to 0.9% of a core, mixer included. So the wait looks once a frame's time while
// a pad is in use, for PAD_USE_MS after its last press, release or push of the stick; ten times a
// second while the pads rest, where a press acts within a tenth of a second; and four times a
// second with no pad open, for one plugged in. In play the pads are read with every frame's events.
static constexpr int PAD_LOOK_MS = 16;
static constexpr int PAD_USE_MS = 2000;
static constexpr int RESTING_PAD_LOOK_MS = 100;
static constexpr int PLUG_LOOK_MS = 250;

// When a batch last held a press, a release or a push of the stick.
static Uint32 last_use_ms = 0;

static int stick_zone(int value) {
    return value < -PAD_DEAD_ZONE ? -1 : value > PAD_DEAD_ZONE ? 1 : 0;
}

// SDL would read the pads itself whenever it reads the window's events; but then its wait
// for events polls every millisecond while any joystick is connected, at several per cent of
// a core. The game reads them itself instead, when it takes events and now and then while
// it waits, and SDL's wait sleeps.
void start_pads() {
    SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void look_at_pads() {
    SDL_GameControllerUpdate();
}

int pad_look_interval() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return -1;
    }
    if (pads.empty()) {
        return PLUG_LOOK_MS;
    }
    bool in_use = last_use_ms != 0 && SDL_GetTicks() - last_use_ms < PAD_USE_MS;
    return in_use ? PAD_LOOK_MS : RESTING_PAD_LOOK_MS;
}

static std::vector<Pad>::iterator find_pad(SDL_JoystickID id) {
    return std::find_if(pads.begin(), pads.end(), [id](const Pad& pad) { return pad.id == id; });
}

// A plug event names a device by its place in SDL's list, which a later plug event may
// change; so every game controller not open yet is opened, whichever event told of it.
static void open_new_pads() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index) ||
            find_pad(SDL_JoystickGetDeviceInstanceID(index)) != pads.end()) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (controller != nullptr) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            int zone = stick_zone(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
            pads.push_back({controller, id, zone});
        }
    }
}

// Closes the pad pulled out; false when it was not an open pad.
static bool close_pad(SDL_JoystickID id) {
    auto pad = find_pad(id);
    if (pad == pads.end()) {
        return false;
    }
    SDL_GameControllerClose(pad->controller);
    pads.erase(pad);
    return true;
}

// Whether the event moves a pad's left stick vertically into the zone past the dead zone on
// one side from anywhere else; every motion of that axis records the stick's new zone.
static bool pushes_stick(const SDL_ControllerAxisEvent& motion) {
    if (motion.axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return false;
    }
    auto pad = find_pad(motion.which);
    if (pad == pads.end()) {
        return false;
    }
    int zone = stick_zone(motion.value);
    bool pushed = zone != 0 && zone != pad->stick_zone;
    pad->stick_zone = zone;
    return pushed;
}

// Whether the event stays in the batch; plug events open and close pads on the way, and a
// press, a release or a push of the stick marks the pads in use.
static bool keeps(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open_new_pads();
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        return close_pad(event.cdevice.which);
    case SDL_CONTROLLERAXISMOTION:
        if (!pushes_stick(event.caxis)) {
            return false;
        }
        last_use_ms = SDL_GetTicks();
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        last_use_ms = SDL_GetTicks();
        return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    default:
        // The joystick events that SDL's game controllers are made from, and the
        // controllers' touchpads and sensors: the rest of SDL's joystick and controller
        // events, up to the touch events.
        return event.type < SDL_JOYAXISMOTION || event.type >= SDL_FINGERDOWN;
    }
}

// In order of arrival: a pad opened by an earlier event may push its stick in a later one.
void sort_pad_events(std::vector<SDL_Event>& batch) {
    size_t kept = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (keeps(batch[i])) {
            batch[kept++] = batch[i];
        }
    }
    batch.resize(kept);
}

HeldKeys held_with_pads(HeldKeys keys) {
    for (const Pad& pad : pads) {
        int x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
        keys.left = keys.left ||
                    SDL_GameControllerGetButton(pad.controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
                    stick_zone(x) < 0;
        keys.right =
            keys.right ||
            SDL_GameControllerGetButton(pad.controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
            stick_zone(x) > 0;
    }
    return keys;
}

void close_pads() {
    for (const Pad& pad : pads) {
        SDL_GameControllerClose(pad.controller);
    }
    pads.clear();
}

bool is_pad_up(const SDL_Event& event) {
    return is_pad_press(event, SDL_CONTROLLER_BUTTON_DPAD_UP) ||
           (event.type == SDL_CONTROLLERAXISMOTION &&
            event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY && event.caxis.value < -PAD_DEAD_ZONE);
}

bool is_pad_down(const SDL_Event& event) {
    return is_pad_press(event, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ||
           (event.type == SDL_CONTROLLERAXISMOTION &&
            event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY && event.caxis.value > PAD_DEAD_ZONE);
}
