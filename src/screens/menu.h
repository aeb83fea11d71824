// The main menu: the game's outer loop.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

namespace menu {

enum class Option { none, play, task, exit };

// The option whose hover band holds the pointer's height, or none. The bands are fixed
// ranges of y, inclusive at both ends; the pointer's x plays no part.
Option hovered_option_at(int pointer_y);
// Draws and presents one menu frame; with a pointer, a triangle marks every option whose
// rendered line spans the pointer's height.
void draw_menu(const SDL_Point* cursor_pos);
// Handles one batch of events against the pointer position read for this pass.
void handle_menu_events(const SDL_Point& cursor_pos, const std::vector<SDL_Event>& batch);
// Runs the menu for the rest of the process; it never returns.
[[noreturn]] void main();

} // namespace menu
