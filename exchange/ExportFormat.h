#pragma once

#include "app/Settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// The two export files (comma-separated text and SpreadsheetML 2003) built
// from the agent's "getGlucosedata" reply. Plain code: the writer threads and
// the tests call it alike, and it reads settings only through a snapshot.
namespace ExportFormat {

enum class WriteStatus { Written, NoReply, OpenFailed, StreamFailed, CommitFailed };
const char *statusText(WriteStatus status);

// The pet line: name, species, birthday and the already translated sex text.
struct PetLine {
    QString name;
    QString species;
    QString birthday;
    QString sex;
};
PetLine petLine(const QJsonObject &pet, const QString &sexText);
// The translation key of a "pet_sex" code; anything unknown is male.
const char *sexKey(const QString &petSex);
// The "pet_sex" code ("M", "MN", "F", "FS") a pet line's sex text stands for:
// the code itself, its key, or what either writer makes of the key in any
// language the program ships; empty for any other text.
QString sexCode(const QString &text);

int readingCount(const QJsonObject &reply);
QJsonObject readingAt(const QJsonObject &reply, int k);
// Hands each reading to write in the order the files list them: the agent's,
// by clock time, newest first, but the readings of an hour the local clock
// repeats by instant, newest first. By clock time the two passes of that
// hour interleave, and without its utc_offset column a file would not tell
// them apart; by instant, the one place where the times go up again is where
// the earlier pass begins. Only the readings of that hour are held.
void forEachInWritingOrder(const QJsonObject &reply, const std::function<void(const QJsonObject &)> &write);
// The reading columns: the eighteen of the older layout, then the UTC offset
// of column 1's wall-clock time, which readers that take fields by position
// never reach.
QStringList columnHeadings(const QString &unit);
QString dateTimeField(const QJsonObject &reading);
// "UTC+09:00", "UTC-03:30", or "UTC" for the zero offset written as "Z"; empty
// when the reading's time names no offset (it was local time then).
QString offsetField(const QJsonObject &reading);
// The values of a reading in column order, memo unconverted.
QStringList readingValues(const QJsonObject &reading, const SettingsSnapshot &settings);

// A text a spreadsheet would take for a formula gets a leading apostrophe;
// a text that already looked guarded gets one more, so reading takes exactly
// one off again.
bool needsFormulaGuard(const QString &value);
QString withFormulaGuard(const QString &value);
// A field with a comma, a quote, CR or LF becomes one quoted field (quotes
// doubled); every other text stays as it is.
bool csvNeedsQuotes(const QString &value);
QString csvQuoted(const QString &value);
// Guarded, then quoted where needed: every field of the comma-separated file.
QString csvField(const QString &value);
QString memoThroughCodePage(const QString &memo);
WriteStatus writeCsv(
    const QString &path, const QJsonObject &reply, const PetLine &pet, const SettingsSnapshot &settings);

// Cell text: &, < and > as entities, CR, LF and tab as character references,
// and characters XML cannot hold dropped.
QString xmlText(const QString &value);
QString workbookHead();
QString workbookTail();
WriteStatus writeXls(
    const QString &path, const QJsonObject &reply, const PetLine &pet, const SettingsSnapshot &settings);

// A pet name as part of a file name: no separators or characters file systems refuse.
QString safeFileNamePart(const QString &name);
QString exportFilePath(
    const QString &folder, const QString &petName, const QDateTime &at, const QString &title, const QString &suffix);

} // namespace ExportFormat
