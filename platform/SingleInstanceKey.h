#pragma once

#include <QString>

// Shared memory here is seen by every user of the machine and outlives a
// crashed process, so the single-instance block gets a key of its own per user
// and a block left behind by a crash is cleared before the guard runs.
namespace SingleInstanceKey {
// The application key made private to the current user.
QString userKey(const QString &key);
// Removes the block under the key when no live process holds it.
void clearAbandonedBlock(const QString &key);
} // namespace SingleInstanceKey
