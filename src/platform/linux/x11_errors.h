// Linux: what the game does about X errors that SDL leaves to Xlib.
#pragma once

// Makes the X errors of SDL's late wake-up messages harmless. Called before the media layer
// starts.
void forgive_late_wakeups();
