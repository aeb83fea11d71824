// The held directions of play, as the keyboard and the pads give them.
#pragma once

// Which of the two arrow keys are held right now.
struct HeldKeys {
    bool left;
    bool right;
};
