#include "Logging.h"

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
    const QString function = context.function ? QString::fromUtf8(context.function) : QStringLiteral("?");
    return QStringLiteral("[%1 %2 %3] %4")
        .arg(QTime::currentTime().toString(QStringLiteral("mm:ss.zzz")), function)
        .arg(context.line)
        .arg(message);
}

} // namespace Logging
