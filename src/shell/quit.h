// How the game ends: the media layer is released and the process exits with status 0.
#pragma once

// Closes the window, stops all sound and shuts the media layer down.
void release_media();
[[noreturn]] void quit_game();
