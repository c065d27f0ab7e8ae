#pragma once

#include <QString>

// One way to lose an agent's database while the agent runs, as another member
// of a shared folder or a restore would, and to put it back.
namespace LostDatabase {

// The file at db removed, or `replacement` renamed over it (a copy of the
// file as it is when empty). The file itself stays under the second name
// keptAs, to be put back.
bool lose(const QString &db, const QString &keptAs, bool replaced, const QString &replacement = QString());
// The kept file renamed back into its place (start the agent again on it).
bool putBack(const QString &keptAs, const QString &db);

} // namespace LostDatabase
