#pragma once

#include "app/Settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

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

int readingCount(const QJsonObject &reply);
QJsonObject readingAt(const QJsonObject &reply, int k);
QStringList columnHeadings(const QString &unit);
QString dateTimeField(const QJsonObject &reading);
// The eighteen values of a reading, memo unconverted.
QStringList readingValues(const QJsonObject &reading, const SettingsSnapshot &settings);

// A pet name or memo that would break the line layout becomes one quoted
// field; every other text stays as it is.
bool csvNeedsQuotes(const QString &value);
QString csvField(const QString &value);
QString memoThroughCodePage(const QString &memo);
WriteStatus writeCsv(
    const QString &path, const QJsonObject &reply, const PetLine &pet, const SettingsSnapshot &settings);

// Cell text: &, < and > as entities, CR kept as a reference, and characters
// XML cannot hold dropped.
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
