#pragma once

#include <QLoggingCategory>
#include <QString>

// One message handler for the whole process. Every diagnostic line reads
// "[mm:ss.sss function-signature line] values"; lines of the category
// "kanoro.plain" are written as they stand.
Q_DECLARE_LOGGING_CATEGORY(lcPlain)

namespace Logging {
// Installs the handler; safe to call more than once.
void install();
// The text the handler writes for one message, without the line end.
QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
} // namespace Logging
