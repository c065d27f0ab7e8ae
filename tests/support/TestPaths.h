#pragma once

#include <QByteArray>
#include <QString>

namespace TestPaths {
// The folder that holds kanoro, kanoro_agent and the base database.
QString binDir();
// A program from that folder, by name.
QString binary(const QString &name);
// A file of the source tree, relative to its top folder.
QString source(const QString &relativePath);
// A folder under the build tree where tests leave pictures for people to look at.
QString artifactDir();
// A loopback address of this process's own (127.x.y.z, from the process id),
// for stand-ins of servers on fixed ports: runs beside it use other addresses.
QString privateLoopback();
// Why programs run as another account cannot run here, or empty: as the
// superuser, a folder on the way to the build or to the temporary folder that
// other accounts may not pass (a clone in root's own home, say).
QByteArray closedToOtherAccounts();
} // namespace TestPaths

// For a test that runs a program of the build as another account.
#define SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS()                                                                          \
    do {                                                                                                               \
        const QByteArray closedWhy = TestPaths::closedToOtherAccounts();                                               \
        if (!closedWhy.isEmpty())                                                                                      \
            QSKIP(closedWhy.constData());                                                                              \
    } while (false)
