// The main menu: the game's outer loop.
#pragma once

#include <SDL2/SDL.h>
#include <vector>

namespace menu {

// Draws and presents one menu frame; with a pointer, a triangle marks every option whose
// rendered line spans the pointer's height. Once the pad has marked an option, the triangle
// stands beside that one alone until the pointer moves.
void draw_menu(const SDL_Point* cursor_pos);
// Handles one batch of events against the pointer position read for this pass.
void handle_menu_events(const SDL_Point& cursor_pos, const std::vector<SDL_Event>& batch);
// Runs the menu for the rest of the process; it never returns.
[[noreturn]] void main();

} // namespace menu
