#pragma once

#include "ImportReaders.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What the import's readers share: their texts, the summary they keep, the
// pets their files name, and the heading lines of the two layouts.
namespace ImportReaders {

// One line or row, one cell or field: far beyond anything the export writes
// (a memo holds at most a few thousand characters).
constexpr int kMaxRecordBytes = 1 << 20;

// UTF-8 as text, a leading U+FEFF kept (QString::fromUtf8 takes it for a byte-order mark).
QString utf8Text(const QByteArray &bytes);
QString withoutLineBreaks(QString text);
bool allEmpty(const QVector<QByteArray> &fields);
QString fieldText(const QVector<QByteArray> &fields, int i);

// A reading handed on, at that moment.
void counted(Summary &summary, qint64 moment);
// A line not read, at that line of the file, and why.
void skippedAt(Summary &summary, int line, SkipReason reason);
Summary failed(Status status, int line = 0);

QString petName(const QJsonObject &pet);
bool samePet(const QJsonObject &a, const QJsonObject &b);
// Another pet's export begins at line.
Summary severalPets(const QJsonObject &first, const QJsonObject &second, int line);
// Another export begins at line without the pet line that would name its pet.
Summary unnamedPet(const QJsonObject &first, int line);
// A part of the other layout begins at line, in a file of this layout.
Summary otherLayout(const QJsonObject &first, Layout layout, int line);

// A line of headings saved again with ";" or tabs between its fields in place
// of commas: Semicolons or Tabs where the heading given stands at column
// once the line is split so, quoted or not.
std::optional<Status> savedWithOtherSeparator(const QVector<QByteArray> &fields, int column, const char *heading);

// A diary's heading line begins with this column; the comma-separated import
// knows a diary by it on line 4.
constexpr char kDiaryFirstHeading[] = "device_id";

// Three groups of digits with one separator between them, as a birthday is
// written, also after a spreadsheet wrote it again.
bool looksLikeDate(const QString &text);
// A line in the shape of a diary's pet line, a spreadsheet's empty cells
// after it aside: a name, then a birthday (a date, or empty) and a sex in any
// words (not a number, a date or a time, or empty), not both empty, nothing
// more. It is asked only of lines that gave no reading. No other line of a
// diary or an export has that shape: a reading line holds its glucose value
// (a number, or empty) second, then its date and more; the title above the
// pet line is a single field; heading lines hold no date; and an export's
// pet line holds its species second and its sex fourth.
bool shapedAsDiaryPet(QStringList fields);
// The first field of a diary's heading line, as the export reader meets it.
bool isDiaryHeadingField(const QByteArray &field);
// A heading line of either layout, whole: the export's pet heading or its
// reading headings, or a diary's heading line. Such a line begins a part of
// a file, never the rest of a field.
bool isHeadingLine(const QVector<QByteArray> &fields);

} // namespace ImportReaders
