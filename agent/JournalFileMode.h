#pragma once

#include <QString>
#include <sys/types.h>

namespace agent {

// SQLite gives a journal it opens empty the database's mode (its Unix layer
// does so at every write, as the journal is opened for it). In the
// machine-wide folder a database copied in without the folder's mode would
// so pass its mode on to the journal, and every other member would be
// refused for the journal until its maker's next save, whatever was done to
// the database meanwhile. The name of a VFS over the system's that gives the
// journal the given mode instead, each time SQLite opens it (where this
// account made it: only its owner may change a file's mode).
const char *journalModeVfs(mode_t mode);

// The same for a journal already there.
void keepJournalMode(const QString &journal, mode_t mode);

} // namespace agent
