// Start-up: from launch to the main menu.
#pragma once

// Starts the media layer, opens the window, starts the soundtrack and loads every image,
// sound and face. A step that fails writes one line naming it to standard error and ends
// the process with status 1.
void start_up();
