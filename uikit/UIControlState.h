#pragma once

// Look of the kit's image buttons: 0 normal, 1 over (pointer over, pressed or
// selected), 2 disabled.
typedef int UIControlState;

namespace UIControl {
enum : int { Normal = 0, Over = 1, Disabled = 2 };

// Ends the process with a fatal message for a state outside 0 to 2: a caller
// passing one has a bug we want to see at once.
void checkState(int state);

// Whether a change to the layers of `changed` shows at once on a button now
// in `current`: state 0 always, state 1 while over, state 2 while disabled.
bool changeShows(int changed, int current, bool enabled);

// The state after the sticky selection flag changed.
int stateAfterSelection(bool selected, int current);
} // namespace UIControl
