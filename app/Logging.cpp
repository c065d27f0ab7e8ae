/*
 * Replaces Qt's message output with one line per message on stderr. install() registers handler(),
 * which has formatMessage() build the text, writes it in the local 8-bit encoding and flushes at
 * once.
 */
#include "Logging.h"

#include <QLocale>
#include <QTime>
#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcPlain, "kanoro.plain")

namespace {

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = Logging::formatMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // The line is flushed before the process ends here.
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

namespace Logging {

void install()
{
    qInstallMessageHandler(handler);
}

QString formatMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, lcPlain().categoryName()) == 0)
        return message;
    // ASCII digits whatever the system locale.
    const QString time = QLocale::c().toString(QTime::currentTime(), QStringLiteral("mm:ss.zzz"));
    // Qt's own libraries are built without the context; their lines keep the time.
    if (!context.function)
        return QStringLiteral("[%1] %2").arg(time, message);
    // The message goes in last, so a "%1" inside it stays text and is not taken for a placeholder.
    return QStringLiteral("[%1 %2 %3] %4")
        .arg(time, QString::fromUtf8(context.function))
        .arg(context.line)
        .arg(message);
}

} // namespace Logging
