#include "UIControlState.h"

#include <QtGlobal>

namespace UIControl {

void checkState(int state)
{
    if (state < Normal || state > Disabled)
        qFatal("unknown control state %d", state);
}

}
