// Start-up: from launch to the main menu.
#pragma once

#include <string>

// Starts the media layer, opens the window, starts the soundtrack and loads every image,
// sound and face. A step that fails writes one line naming it to standard error and ends
// the process with status 1.
void start_up();

// Ends start-up at a step that failed: writes "plumadrift: STEP: ERROR" to standard error,
// shows it where the system shows a player such failures, and ends the process with status 1.
[[noreturn]] void fail_start_up(const std::string& step, const std::string& error);
