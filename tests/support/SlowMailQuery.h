#pragma once

// A stand-in for the desktop's xdg-mime, for a folder the test puts first on
// PATH: it answers as the real one does, only late. Everything that asks
// xdg-mime is slowed by it, xdg-email included.
#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>

// Writes the stand-in to file. It answers after answerAfterMs or, with -1,
// once the file release exists (at most 30 s), and writes its process id to
// pidFile first when one is given. False when there is no real xdg-mime or the
// file cannot be written.
inline bool writeSlowMailQuery(
    const QString &file, const QString &release, int answerAfterMs, const QString &pidFile = QString())
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"), { "/usr/bin", "/bin" });
    QFile script(file);
    if (real.isEmpty() || !script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Short sleeps, so that a kill leaves nothing running for long.
    const int ticks = answerAfterMs < 0 ? 300 : answerAfterMs / 100;
    QByteArray text = "#!/bin/sh\n";
    if (!pidFile.isEmpty())
        text += "echo $$ > '" + QFile::encodeName(pidFile) + "'\n";
    text += "release='" + QFile::encodeName(release) + "'\ni=0\n" + "while [ ! -e \"$release\" ] && [ $i -lt "
        + QByteArray::number(ticks) + " ]; do sleep 0.1; i=$((i+1)); done\n" + "exec '" + QFile::encodeName(real)
        + "' \"$@\"\n";
    if (script.write(text) != text.size())
        return false;
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}
