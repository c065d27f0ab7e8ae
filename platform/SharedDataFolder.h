#pragma once

#include <QString>

// Where the agent's database lives on this machine: the machine-wide folder
// "/var/lib/kanoro" when it exists and this user may write it, otherwise the
// user's own data folder plus "Kanoro". KANORO_MACHINE_DATA_DIR names another
// machine-wide folder (tests use it to keep away from the real one).
namespace SharedDataFolder {
QString machineWideFolder();
// The folder; empty when no usable folder can be named (never the root).
QString path();
// The user's own data folder, whether or not it is the one used; empty when
// none can be named.
QString userFolder();
// Whether the folder lies in the machine-wide place shared by several users.
bool isMachineWide(const QString &folder);
// Creates the folder with its parents; false when that fails or it is empty.
bool ensure(const QString &folder);
} // namespace SharedDataFolder
