#pragma once

// Look of the kit's image buttons: 0 normal, 1 over (pointer over, pressed or
// selected), 2 disabled.
typedef int UIControlState;

namespace UIControl {
enum : int { Normal = 0, Over = 1, Disabled = 2 };

// Ends the process with a fatal message for a state outside 0 to 2: a caller
// passing one has a bug we want to see at once.
void checkState(int state);
}
