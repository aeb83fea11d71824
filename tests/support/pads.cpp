#include "support/pads.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace pads {

// The tests' own handle on each device plugged in, through which its state is set.
static std::map<SDL_JoystickID, SDL_Joystick*> plugged;

[[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "virtual pad: %s: %s\n", what, SDL_GetError());
    std::abort();
}

// Whether a mapping holds every item of another (its name and the device aside).
static bool maps_alike(const char* mapping, const std::string& items) {
    std::string all = std::string(",") + mapping + ",";
    size_t from = 0;
    for (size_t end = items.find(',', from); end != std::string::npos;
         from = end + 1, end = items.find(',', from)) {
        if (all.find("," + items.substr(from, end - from) + ",") == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The pad's button n as the controller's button n and its axis n as the controller's axis n,
// given by the tests themselves where SDL maps it otherwise: SDL finds that mapping for a
// virtual pad by itself, except in its Emscripten build, which maps every device without a
// mapping of its own by the browser's standard gamepad layout, virtual ones too. Where SDL
// refuses the mapping, it keeps its own, and says why. A mapping given to a pad already
// plugged in is news that SDL 3 puts in the queue (the pad remapped); the tests' own setup is
// no news to the game, so it is taken out again.
static void map_in_order(int index) {
    // A mapping names the device without the checksum of its name, in bytes 2 and 3.
    SDL_JoystickGUID device = SDL_JoystickGetDeviceGUID(index);
    device.data[2] = 0;
    device.data[3] = 0;
    char guid[33];
    SDL_JoystickGetGUIDString(device, guid, sizeof guid);
    std::string items;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        items +=
            std::string(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button))) +
            ":b" + std::to_string(button) + ",";
    }
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        items += std::string(SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis))) +
                 ":a" + std::to_string(axis) + ",";
    }
    char* current = SDL_GameControllerMappingForDeviceIndex(index);
    bool in_order = current != nullptr && maps_alike(current, items);
    SDL_free(current);
    if (in_order) {
        return;
    }
    std::string mapping = std::string(guid) + ",test pad," + items;
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
        std::fprintf(stderr, "virtual pad: SDL keeps its own mapping: %s\n", SDL_GetError());
    }
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_CONTROLLERDEVICEREMAPPED);
}

static SDL_JoystickID plug(Uint16 type, int axes, int buttons, const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = type;
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        fail("cannot attach");
    }
    if (type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        map_in_order(index);
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        fail("cannot open");
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    plugged[id] = joystick;
    return id;
}

SDL_JoystickID attach() {
    return plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                SDL_CONTROLLER_BUTTON_MAX, "test pad");
}

SDL_JoystickID attach_joystick() {
    return plug(SDL_JOYSTICK_TYPE_UNKNOWN, 0, 2, "test joystick");
}

void detach(SDL_JoystickID pad) {
    SDL_JoystickClose(plugged.at(pad));
    plugged.erase(pad);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == pad) {
            if (SDL_JoystickDetachVirtual(index) != 0) {
                fail("cannot detach");
            }
            return;
        }
    }
    fail("no such device");
}

void detach_all() {
    while (!plugged.empty()) {
        detach(plugged.begin()->first);
    }
}

static void set_button(SDL_JoystickID pad, SDL_GameControllerButton button, Uint8 value) {
    if (SDL_JoystickSetVirtualButton(plugged.at(pad), button, value) != 0) {
        fail("cannot set a button");
    }
}

void hold(SDL_JoystickID pad, SDL_GameControllerButton button) {
    set_button(pad, button, SDL_PRESSED);
}

void let_go(SDL_JoystickID pad, SDL_GameControllerButton button) {
    set_button(pad, button, SDL_RELEASED);
}

void tap(SDL_JoystickID pad, SDL_GameControllerButton button) {
    hold(pad, button);
    SDL_GameControllerUpdate();
    let_go(pad, button);
}

void tilt(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    if (SDL_JoystickSetVirtualAxis(plugged.at(pad), axis, value) != 0) {
        fail("cannot set an axis");
    }
}

} // namespace pads
