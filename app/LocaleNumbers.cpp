#include "LocaleNumbers.h"

namespace LocaleNumbers {

QLocale locale()
{
    return QLocale();
}

static bool isDecimalMark(QChar c, QChar localeMark)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == localeMark;
}

static QString withPoint(const QString &text)
{
    const QChar mark = locale().decimalPoint();
    QString copy = text.trimmed();
    for (QChar &c : copy) {
        if (isDecimalMark(c, mark))
            c = QLatin1Char('.');
        else if (c.isDigit())
            c = QLatin1Char(char('0' + c.digitValue()));
    }
    return copy;
}

QString toStored(const QString &typed)
{
    const QString stored = withPoint(typed);
    // Two marks fail here: "1.234,5" becomes "1.234.5", which is no number, so the typed text
    // comes back with only its outer blanks gone.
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
    // Parsed without withPoint: "5,6" is not in stored form and is returned as it is.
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

QValidator::State typedState(const QString &text, double bottom, double top, int decimals)
{
    const QChar mark = locale().decimalPoint();
    int marks = 0;
    int wholeDigits = 0;
    int fractionDigits = 0;
    for (const QChar c : text) {
        if (isDecimalMark(c, mark))
            ++marks;
        else if (!c.isDigit())
            return QValidator::Invalid;
        else if (marks)
            ++fractionDigits;
        else
            ++wholeDigits;
    }
    if (marks > (decimals > 0 ? 1 : 0) || fractionDigits > decimals)
        return QValidator::Invalid;
    // More whole digits than the top has can never come back into range.
    if (wholeDigits > QString::number(qint64(top)).size())
        return QValidator::Invalid;
    // Nothing typed yet, or a lone mark: more keys can still make a number.
    if (wholeDigits + fractionDigits == 0)
        return QValidator::Intermediate;
    // With a top of 33.3, "100" has already failed on its three digits, while "50" gets here and
    // is Intermediate.
    const double value = toNumber(text);
    return value < bottom || value > top ? QValidator::Intermediate : QValidator::Acceptable;
}

} // namespace LocaleNumbers
