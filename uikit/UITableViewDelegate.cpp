/*
 * Supplies the default of 0 that delegates may override per row.
 */
#include "UITableViewDelegate.h"

int UITableViewDelegate::reservedForRowAtIndex(int)
{
    return 0;
}
