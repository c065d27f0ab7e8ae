/*
 * Holds the state rules as plain functions of their arguments, with no state of their own.
 */
#include "UIControlState.h"

#include <QtGlobal>

namespace UIControl {

void checkState(int state)
{
    if (state < Normal || state > Disabled)
        qFatal("unknown control state %d", state);
}

bool changeShows(int changed, int current, bool enabled)
{
    // Normal always shows because other states borrow its layers when theirs are unset.
    return changed == Normal || (changed == Over && current == Over)
        || (changed == Disabled && (!enabled || current == Disabled));
}

int stateAfterSelection(bool selected, int current)
{
    if (selected)
        return Over;
    return current == Over ? Normal : current;
}

} // namespace UIControl
