/*
 * Starts the process unpaused, with no lost round recorded yet.
 */
#include "shell/state.h"

bool IS_PAUSED = false;
std::optional<int> RECORD_NUMBER;
