#include "LocaleNumbers.h"

namespace LocaleNumbers {

QLocale locale()
{
    return QLocale();
}

static QString withPoint(const QString &text)
{
    QString copy = text.trimmed();
    copy.replace(locale().decimalPoint(), QLatin1Char('.'));
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    return copy;
}

QString toStored(const QString &typed)
{
    const QString stored = withPoint(typed);
    bool ok = false;
    stored.toDouble(&ok);
    return ok ? stored : typed.trimmed();
}

double toNumber(const QString &text, bool *ok)
{
    bool read = false;
    const double value = withPoint(text).toDouble(&read);
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

QString toShown(const QString &stored)
{
    bool ok = false;
    stored.toDouble(&ok);
    if (!ok)
        return stored;
    QString copy = stored;
    return copy.replace(QLatin1Char('.'), locale().decimalPoint());
}

QString shown(double value, int decimals)
{
    return toShown(QString::number(value, 'f', decimals));
}

} // namespace LocaleNumbers
