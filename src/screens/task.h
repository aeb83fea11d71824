// The rules screen.
#pragma once

// Shows the rules over the menu background until Escape; returns after that pass's events.
void draw_task();
