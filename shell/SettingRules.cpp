/*
 * Holds the settings page's format lists, language table and target checks as plain functions with
 * no state of their own. The page stores a format as text but picks it by list index, so each list
 * comes with a lookup in both directions, and unknown input falls back to a fixed entry instead of
 * failing. The order of each list is therefore part of its meaning.
 */
#include "SettingRules.h"

#include "app/LocaleNumbers.h"

#include <algorithm>

namespace SettingRules {

QStringList dateFormats()
{
    return { QStringLiteral("yyyy/MM/dd"), QStringLiteral("dd/MMM/yyyy"), QStringLiteral("MMM/dd/yyyy"),
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd-MMM-yyyy"), QStringLiteral("MMM-dd-yyyy") };
}

QString dateFormatForIndex(int index)
{
    const QStringList formats = dateFormats();
    return index >= 0 && index < formats.size() ? formats.at(index) : formats.first();
}

int indexOfDateFormat(const QString &format)
{
    // indexOf gives -1 for an unknown text, which max turns into 0, the same entry
    // dateFormatForIndex falls back to.
    return std::max(0, int(dateFormats().indexOf(format)));
}

static QStringList allTimeFormats()
{
    // The two lower-case forms must stay last: timeFormatsFor drops them by cutting the tail, so
    // an index in the short list means the same format in the full one.
    return { QStringLiteral("hh:mm"), QStringLiteral("AP h:mm"), QStringLiteral("h:mm AP"), QStringLiteral("ap h:mm"),
        QStringLiteral("h:mm ap") };
}

QStringList timeFormatsFor(const QString &languageCode)
{
    QStringList formats = allTimeFormats();
    if (languageCode == QLatin1String("ko_KR") || languageCode == QLatin1String("es_ES")
        || languageCode == QLatin1String("zh_CN"))
        formats = formats.mid(0, 3);
    return formats;
}

QString timeFormatForIndex(int index)
{
    const QStringList formats = allTimeFormats();
    return index >= 0 && index < formats.size() ? formats.at(index) : QStringLiteral("h:mm AP");
}

int indexOfTimeFormat(const QString &format)
{
    const int index = allTimeFormats().indexOf(format);
    // Index 2 is "h:mm AP", the fallback of timeFormatForIndex, and it exists in the short list
    // too.
    return index < 0 ? 2 : index;
}

QDateTime sampleDate()
{
    return QDateTime(QDate(2015, 1, 15), QTime(0, 0));
}

QDateTime sampleTime()
{
    // An afternoon time makes the formats tell apart: "hh:mm" shows 15:10, while "h:mm AP" shows
    // 3:10 PM.
    return QDateTime(QDate(2015, 1, 15), QTime(15, 10));
}

QString languageCodeForIndex(int index, const QString &systemLocale)
{
    switch (index) {
    case 1:
        return QStringLiteral("en_US");
    case 2:
        return QStringLiteral("ko_KR");
    default:
        return systemLocale;
    }
}

int languageIndexForCode(const QString &code, const QString &systemLocale)
{
    // The system locale is tested first, so on an en_US system the code "en_US" gives 0, the
    // system entry, and not 1.
    if (code == systemLocale)
        return 0;
    if (code == QLatin1String("en_US"))
        return 1;
    if (code == QLatin1String("ko_KR"))
        return 2;
    return 0;
}

LanguageDefaults languageDefaults(const QString &languageCode)
{
    if (languageCode == QLatin1String("en_US"))
        return { QStringLiteral("mg/dL"), QStringLiteral("MMM/dd/yyyy"), QStringLiteral("h:mm AP") };
    return { QStringLiteral("mg/dL"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("AP h:mm") };
}

// Stops at the first kind of problem, in the order missing, out of range, start against end, low
// against high. The cleared list holds TargetEntry values, which the page uses as indexes into its
// edits.
TargetResult checkTargets(const QStringList &texts, const std::function<bool(double)> &inRange)
{
    TargetResult result;
    for (int i = 0; i < 4; ++i) {
        if (texts.value(i).isEmpty()) {
            result.check = TargetCheck::Missing;
            return result;
        }
    }
    // A text that is not a number reads as 0, which no range holds.
    double values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = LocaleNumbers::toNumber(texts.value(i));
    // Goes through all four entries before returning, so several bad values are reported in one
    // go.
    for (int entry : { BeginTarget, EndTarget, HighLimit, LowLimit }) {
        if (!inRange(values[entry]))
            result.cleared.append(entry);
    }
    if (!result.cleared.isEmpty()) {
        result.check = TargetCheck::OutOfRange;
        return result;
    }
    // Equal values fail as well. With start 130 and end 80, both in range, the result clears only
    // the end entry and keeps the 130.
    if (values[BeginTarget] >= values[EndTarget]) {
        result.check = TargetCheck::StartNotBelowEnd;
        result.cleared.append(EndTarget);
        return result;
    }
    if (values[LowLimit] >= values[HighLimit]) {
        result.check = TargetCheck::LowNotBelowHigh;
        result.cleared.append(HighLimit);
    }
    return result;
}

QString withoutExponentChars(const QString &text)
{
    QString copy = text;
    // For example, "1e+2" becomes "12": the characters are dropped, the exponent is not worked
    // out.
    copy.remove(QLatin1Char('e')).remove(QLatin1Char('E')).remove(QLatin1Char('+'));
    return copy;
}

} // namespace SettingRules
