#pragma once

#include <QString>

// Shared memory outlives a crashed process here and is seen by every user of
// the machine, so the single-instance block gets a native key of its own per
// user and a block left behind by a crash is cleared before the guard runs.
namespace SingleInstanceKey {
// A native key for the given application key, private to the current user.
QString nativeKey(const QString &key);
// Removes the block under the native key when no live process holds it.
void clearAbandonedBlock(const QString &nativeKey);
}
