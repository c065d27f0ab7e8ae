/*
 * Takes the database's name away while a second hard link keeps the file itself, which a running
 * agent may still have open. Both names must lie on one file system.
 */
#include "LostDatabase.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace LostDatabase {

bool lose(const QString &db, const QString &keptAs, bool replaced, const QString &replacement)
{
    if (::link(QFile::encodeName(db).constData(), QFile::encodeName(keptAs).constData()) != 0)
        return false;
    if (!replaced)
        return QFile::remove(db);
    QString other = replacement;
    if (other.isEmpty()) {
        // Copied beside db, since rename() cannot cross file systems.
        other = db + QStringLiteral(".restored");
        if (!QFile::copy(db, other))
            return false;
    }
    return ::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0;
}

bool putBack(const QString &keptAs, const QString &db)
{
    return ::rename(QFile::encodeName(keptAs).constData(), QFile::encodeName(db).constData()) == 0;
}

} // namespace LostDatabase
