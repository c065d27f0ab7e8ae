#pragma once

#include <QLocale>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

// Numbers written with a point, as the running locale's fields show them: a
// test registered under pt_BR or es_CL expects a comma there.
inline QString localDecimal(const QString &text)
{
    return QString(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

inline QStringList localDecimal(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts)
        out << localDecimal(text);
    return out;
}

// Makes the named locale the default until the returned guard goes.
inline auto defaultLocaleUntilScopeEnds(const QString &name)
{
    const QLocale before;
    QLocale::setDefault(QLocale(name));
    return qScopeGuard([before] { QLocale::setDefault(before); });
}
