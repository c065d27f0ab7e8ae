#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The lists, defaults and checks of the settings page, without widgets.
namespace SettingRules {

// Date formats of the date list, by index.
QStringList dateFormats();
QString dateFormatForIndex(int index); // any other index: "yyyy/MM/dd"
int indexOfDateFormat(const QString &format); // any other text: 0

// Time formats offered for a language: the two lower-case AM/PM forms only
// where the language writes them (not Korean, Spanish or Chinese).
QStringList timeFormatsFor(const QString &languageCode);
QString timeFormatForIndex(int index); // any other index: "h:mm AP"
int indexOfTimeFormat(const QString &format); // any other text: 2

// The sample date-time the lists show their formats with.
QDateTime sampleDate();
QDateTime sampleTime();

// Language list: 0 system language, 1 English, 2 Korean.
QString languageCodeForIndex(int index, const QString &systemLocale);
int languageIndexForCode(const QString &code, const QString &systemLocale);

// The unit and formats that picking a language brings.
struct LanguageDefaults {
    QString unit;
    QString dateFormat;
    QString timeFormat;
};
LanguageDefaults languageDefaults(const QString &languageCode);

// The check of the four target entries: target start, target end,
// hypoglycaemia, hyperglycaemia, in that order.
enum TargetEntry { BeginTarget = 0, EndTarget = 1, LowLimit = 2, HighLimit = 3 };
enum class TargetCheck { Passed, Missing, OutOfRange, StartNotBelowEnd, LowNotBelowHigh };
struct TargetResult {
    TargetCheck check = TargetCheck::Passed;
    QList<int> cleared; // entries to empty
};
TargetResult checkTargets(const QStringList &texts, const std::function<bool(double)> &inRange);

// An edited target text without the characters the number validator lets
// through but a glucose value never has.
QString withoutExponentChars(const QString &text);

} // namespace SettingRules
