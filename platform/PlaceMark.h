#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What lies at a few paths as it stands, in a form that is only compared:
// a cause the program saw in the file system (a folder where a file
// belongs, a mode, an owner, a missing disk) has changed when the mark has.
// Each look costs a few system calls and reads nothing of the files.
namespace PlaceMark {

// For each path: its kind, owner, group, mode, file identity and, for a
// plain file, its size (no times, which a log or a lock changes); where a
// link points, the same of what lies there; whether its disk takes writes.
// Nothing at the path is marked by the reason it cannot be looked at.
QByteArray of(const QStringList &paths);
// About how much room the disk that holds the folder has for this account:
// the power of two under the free bytes, so that it changes only when the
// room doubles or halves; -1 where it cannot be told.
int roomScale(const QString &folder);
// Whether the disk that holds the folder has at least this many bytes free
// for this account.
bool hasRoom(const QString &folder, qint64 bytes);
// The same scale for the memory the system could give to programs now.
int memoryScale();

} // namespace PlaceMark
