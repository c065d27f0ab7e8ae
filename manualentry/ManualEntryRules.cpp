/*
 * Decides, without any widget, whether typed values can be saved and how they are worded for the
 * agent. The checks return a balloon key, with null meaning there is nothing to report, so a
 * caller can test the result directly. Times pass through one text builder, which keeps the ISO
 * text and the millisecond text on the same moment. shownReading and shownAfterSave maintain the
 * picture of the stored reading that goes along with an edit.
 */
#include "ManualEntryRules.h"

#include "app/LocaleNumbers.h"
#include "app/ReadingTime.h"
#include "app/RecordReply.h"
#include "app/Settings.h"

#include <QJsonArray>
#include <QJsonValue>

namespace ManualEntryRules {

bool hasExponentCharacters(const QString &text)
{
    return text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('+'));
}

int radioForChoice(const QString &choice)
{
    if (choice == QLatin1String("good"))
        return 3;
    if (choice == QLatin1String("normal"))
        return 2;
    if (choice == QLatin1String("bad"))
        return 1;
    return 0;
}

// The inverse of radioForChoice; the two must be changed together or a saved choice comes back on
// another radio.
QString choiceForRadio(int radio)
{
    switch (radio) {
    case 3:
        return QStringLiteral("good");
    case 2:
        return QStringLiteral("normal");
    case 1:
        return QStringLiteral("bad");
    default:
        return QString();
    }
}

QStringList offeredInsulinNames(const QString &insulinsInDB)
{
    QStringList offered;
    if (insulinsInDB.isEmpty())
        return offered;
    for (const QString &name : insulinsInDB.split(QLatin1Char('|'))) {
        // Ends the list instead of skipping the entry: "A|B||C" and "A|B|A|C" both offer only A
        // and B.
        if (name.isEmpty() || offered.contains(name))
            break;
        offered << name;
    }
    return offered;
}

QString shortenedName(const QString &name, int maxChars)
{
    // The dots come on top of the limit: with maxChars 10, a name of 12 characters is shown as 13.
    return name.size() > maxChars ? name.left(maxChars) + QStringLiteral("...") : name;
}

GlucoseCheck checkGlucose(const QString &text)
{
    if (text.isEmpty())
        return GlucoseCheck::Empty;
    Settings *settings = Settings::instance();
    // The typed number is compared in the unit now set, without converting it first.
    if (!settings->isGlucoseInRange(LocaleNumbers::toNumber(text), settings->getGlucoseUnit()))
        return GlucoseCheck::OutOfRange;
    return GlucoseCheck::Ok;
}

const char *glucoseMessageKey(GlucoseCheck check)
{
    switch (check) {
    case GlucoseCheck::Empty:
        return "MANUALINPUT_GLUCOSE_EMPTY_POPUP";
    case GlucoseCheck::OutOfRange:
        return Settings::instance()->isMmolUnit() ? "MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP"
                                                  : "MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP";
    case GlucoseCheck::Ok:
        break;
    }
    return nullptr;
}

// The result is an index into amounts: "2.5" and "0" give 1.
int firstMissingAmount(const QStringList &amounts)
{
    for (int i = 0; i < amounts.size(); ++i) {
        if (LocaleNumbers::toNumber(amounts.at(i)) <= 0)
            return i;
    }
    return -1;
}

// Pads to two digits, so 7 and 5 become "07:05", as the "HH:mm" pattern of both callers demands.
static QString formTimeText(const QDate &date, int hour, int minute)
{
    return Settings::dateToIsoDateString(date) + QLatin1Char(' ') + QString::asprintf("%02d:%02d", hour, minute);
}

QString timeText(const QDate &date, int hour, int minute)
{
    return Settings::textToIsoDateTimeString(formTimeText(date, hour, minute), QStringLiteral("yyyy-MM-dd HH:mm"));
}

const char *timeMessageKey(const QDate &date, int hour, int minute)
{
    return timeText(date, hour, minute).isEmpty() ? "MANUALINPUT_TIME_NOT_EXIST_POPUP" : nullptr;
}

// Only asks whether the texts are whole numbers: "0" passes, empty text fails, and the range is
// not looked at.
const char *emptyTimeMessageKey(const QString &hour, const QString &minute)
{
    bool hourIsNumber = false;
    bool minuteIsNumber = false;
    hour.toInt(&hourIsNumber);
    minute.toInt(&minuteIsNumber);
    return hourIsNumber && minuteIsNumber ? nullptr : "MANUALINPUT_TIME_EMPTY_POPUP";
}

// Reads the text as local time; an invalid date or time gives empty text rather than a number.
QString dDateText(const QDate &date, int hour, int minute)
{
    const QDateTime local = QDateTime::fromString(formTimeText(date, hour, minute), QStringLiteral("yyyy-MM-dd HH:mm"));
    return local.isValid() ? QString::number(local.toMSecsSinceEpoch()) : QString();
}

QDateTime shownDateTime(const QString &time, const QString &dDate)
{
    return ReadingTime::recorded(time, dDate);
}

// An invalid loaded time has hour -1, so it matches no time a form can show.
bool sameShownTime(const QDateTime &loaded, const QDate &date, int hour, int minute)
{
    return loaded.date() == date && loaded.time().hour() == hour && loaded.time().minute() == minute;
}

bool isStored(const QJsonObject *reply)
{
    return RecordReply::withoutCode(reply);
}

namespace {
// "glucose_mgdl" is the stored value: two readings a few mg/dL apart may
// show the same mmol/L text.
const char *const kShownKeys[] = { "glucose_data", "glucose_mgdl", "time", "dDate", "manual", "memo", "exercise",
    "meal", "insulin_type", "insulin_amount", "flag_meal", "flag_fasting", "flag_ketone" };
} // namespace

// Values that are missing or not strings are left out, not sent as empty text, so the result may
// hold little more than the unit.
QJsonObject shownReading(const QJsonObject &reading, const QString &unit)
{
    QJsonObject shown { { QStringLiteral("glucose_unit"), unit } };
    for (const char *key : kShownKeys) {
        const QJsonValue value = reading.value(QLatin1String(key));
        if (value.isString())
            shown.insert(QLatin1String(key), value);
    }
    return shown;
}

QJsonObject shownAfterSave(QJsonObject shown, const QJsonObject &sent)
{
    // A new value is stored as the agent converts it: the shown text is all
    // that is known of it.
    const QLatin1String value("glucose_data");
    // Must run before the loop, which overwrites the shown value with the sent one and would make
    // the two equal. With "6.7" shown, sending "7.0" drops "glucose_mgdl", while sending "6.7"
    // again keeps it.
    if (sent.contains(value) && sent.value(value) != shown.value(value))
        shown.remove(QLatin1String("glucose_mgdl"));
    for (const char *key : kShownKeys) {
        const QLatin1String name(key);
        // The agent keeps these as they are, whatever an edit sends.
        if (name == QLatin1String("manual") || name == QLatin1String("flag_ketone"))
            continue;
        // Only keys already shown are updated; a key the reading never had is not added by a save.
        if (shown.contains(name) && sent.contains(name))
            shown.insert(name, sent.value(name));
    }
    // The agent derives the instant from a time sent with it.
    if (sent.contains(QLatin1String("time")))
        shown.remove(QLatin1String("dDate"));
    return shown;
}

// A null reply, or one without "healthinfo", returns before names is written, so the caller's text
// stays as it was.
bool insulinNamesIn(const QJsonObject *reply, QString *names)
{
    if (!reply)
        return false;
    const QJsonValue health = reply->value(QStringLiteral("healthinfo"));
    if (health.isNull() || health.isUndefined())
        return false;
    const QJsonValue value = health.toObject().value(QStringLiteral("insulins"));
    if (value.isNull())
        return false;
    *names = value.toString();
    return true;
}

// The data object is wrapped in an array of one, giving "data": [{...}] beside "ver" and "cmd".
QJsonObject agentCommand(const char *command, const QJsonObject &data)
{
    return QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QLatin1String(command) }, { QStringLiteral("data"), QJsonArray { data } } };
}

} // namespace ManualEntryRules
