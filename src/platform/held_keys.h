// The held directions of play, as the keyboard, the pads and a touch screen give them.
#pragma once

// Which of the two arrow keys are held right now.
struct HeldKeys {
    bool left;
    bool right;
};

// The held directions with one finger more held on a touch screen, at `x` across the window
// from 0 (its left edge) to 1 (its right edge): a finger on the left half of the picture
// steers left as the Left arrow does, one on the right half steers right. The picture is
// centred in the window, so its halves are the window's.
inline HeldKeys with_finger(HeldKeys keys, float x) {
    if (x < 0.5f) {
        keys.left = true;
    } else {
        keys.right = true;
    }
    return keys;
}
