#include "screens/task.h"

#include "platform/draw.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/sounds.h"

#include <vector>

// The title ends at the window's middle row; the lines keep a 50-pixel pitch, with an empty
// line between the title and the rules and another before the way back.
static void draw_task_frame() {
    draw_background(main_menu_image);
    int top = draw_title("Game Task");
    draw_text_centred(FONT, "1. Use Arrow Keys to Move Vexlo Left and Right", BLACK, top + 100);
    draw_text_centred(FONT, "2. Avoid Carbon Dioxide Emissions and Birds on the way", BLACK,
                      top + 150);
    draw_text_centred(FONT, "3. Land Vexlo on the Balloon to Win!", BLACK, top + 200);
    draw_text_centred(FONT, "Press ESC to return to the menu", BLACK, top + 300);
    present_frame();
}

// Like the menu, a pass that found no events sleeps until one is pending, and leaves it for
// the next pass.
void draw_task() {
    std::vector<SDL_Event> batch;
    bool running = true;
    while (running) {
        draw_task_frame();
        take_events(batch);
        for (const SDL_Event& event : batch) {
            if (is_close_request(event)) {
                play_sound(menu_sound);
                quit_game();
            }
            if (is_key_press(event, SDLK_ESCAPE) || is_pad_press(event, SDL_CONTROLLER_BUTTON_B) ||
                is_pad_press(event, SDL_CONTROLLER_BUTTON_BACK)) {
                play_sound(menu_sound);
                running = false;
            }
        }
        if (batch.empty()) {
            wait_for_event();
        }
    }
}
