#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <sys/stat.h>

// What lies under a folder, each entry by its path: what it is, its owner,
// its mode, and a link's target or a file's bytes (as a hash). Names in
// leftOut are not looked at (the agent's key and log, which it writes
// wherever it may). Two states compare equal when nothing was made, removed
// or changed there.
inline QMap<QString, QByteArray> treeState(const QString &root, const QStringList &leftOut = QStringList())
{
    QMap<QString, QByteArray> state;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (leftOut.contains(it.fileName()))
            continue;
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QByteArray entry = QByteArray::number(uint(info.st_mode), 8) + ':' + QByteArray::number(uint(info.st_uid));
        if (S_ISLNK(info.st_mode)) {
            entry += ":link:" + QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            entry += ':'
                + (file.open(QIODevice::ReadOnly)
                        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                        : QByteArray("unread"));
        }
        state.insert(path.mid(root.size()), entry);
    }
    return state;
}
