#pragma once

// Runs the command-line tools a test reads files with (pdfinfo, pdftotext,
// pdfimages) and hands back what they print.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What program prints on its standard output; empty when it does not finish
// within ms.
inline QString programOutput(const QString &program, const QStringList &args, int ms = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF file as pdfinfo counts them, -1 when it names none.
inline int pdfPageCount(const QString &path)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(programOutput(QStringLiteral("pdfinfo"), { path }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
