#include "TextFit.h"

#include <QFontMetrics>
#include <QString>

namespace TextFit {

QString elided(const QString &text, const QFontMetrics &metrics, int width)
{
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return text;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    return shown.isEmpty() ? QString(QChar(0x2026)) : shown;
}

} // namespace TextFit
