#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the manual-entry page and the reading edit dialog decide, without
// widgets: number texts, choices, insulin names, times and save replies.
namespace ManualEntryRules {

// The longest memo a reading keeps.
constexpr int kMemoMaxLength = 500;

bool hasExponentCharacters(const QString &text);

// "good", "normal" and "bad" are radios 3, 2 and 1; anything else none (0).
int radioForChoice(const QString &choice);
// The choice of the checked radio; empty for none.
QString choiceForRadio(int radio);

// The pet's insulin names the combo box offers: in order, up to the first
// empty name or the first repeat.
QStringList offeredInsulinNames(const QString &insulinsInDB);
// A row's shown name: cut to maxChars followed by "..." when longer.
QString shortenedName(const QString &name, int maxChars);

// Glucose typed on save, in the unit of Settings.
enum class GlucoseCheck { Ok, Empty, OutOfRange };
GlucoseCheck checkGlucose(const QString &text);
// The balloon key of a failed check.
const char *glucoseMessageKey(GlucoseCheck check);
// The first insulin amount that is empty, zero or negative; -1 when none is.
int firstMissingAmount(const QStringList &amounts);

// The local date-time of date, hour and minute as ISO 8601 text with the
// local UTC offset and seconds 00; empty when the local clock skips that
// time (summer time starting).
QString timeText(const QDate &date, int hour, int minute);
// The balloon key for a date and time that cannot be stored, or null when
// they can: a time the local clock skips does not exist on that day.
const char *timeMessageKey(const QDate &date, int hour, int minute);
// The balloon key for an hour or minute field that holds no number (left
// empty), or null when both do: an empty field is never read as 00.
const char *emptyTimeMessageKey(const QString &hour, const QString &minute);
// The same instant as milliseconds since the epoch, decimal text.
QString dDateText(const QDate &date, int hour, int minute);

// The date and clock time a stored reading shows: its "time" text as written
// (date and clock time both), or, when that is no ISO 8601 date-time, its
// "dDate" in local time.
QDateTime shownDateTime(const QString &time, const QString &dDate);
// Whether the form's date, hour and minute still show the loaded reading;
// seconds are not shown, so they do not count.
bool sameShownTime(const QDateTime &loaded, const QDate &date, int hour, int minute);

// A save or delete is stored only when the agent answered with an empty code.
bool isStored(const QJsonObject *reply);
// The pet's insulin names of a "getHealthinfo" reply ("|"-joined); false when
// the reply carries none, so the names held so far stay.
bool insulinNamesIn(const QJsonObject *reply, QString *names);
// One agent command with one data object.
QJsonObject agentCommand(const char *command, const QJsonObject &data);

// What an edit showed of a stored reading, sent beside the changes so that
// the agent stores nothing when the reading changed since: the reading's
// text keys as the agent listed them (only those it gave), and the unit its
// glucose was shown in.
QJsonObject shownReading(const QJsonObject &reading, const QString &unit);
// The same after a save the agent stored: what was sent is what is stored.
QJsonObject shownAfterSave(QJsonObject shown, const QJsonObject &sent);

} // namespace ManualEntryRules
