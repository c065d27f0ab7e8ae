#pragma once

#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <functional>

// What the download views decide without widgets: which list a downloaded
// reading belongs to, what an "uploadData" reply means, and the generated
// test readings.
namespace DownloadRules {

constexpr int SlotsPerSpecies = 4;

// The breed code of a reading: its `breed` text read as a decimal number, 0
// when it is missing or no number.
int breedCode(const QJsonObject &reading);
// 11 to 14 are dog slots 1 to 4, 21 to 24 cat slots 1 to 4; nothing else has a list.
bool hasList(int code);
bool isCatCode(int code);

// The readings of a download, by meter pet slot.
struct SortedReadings {
    QList<QJsonArray> dog; // codes 11 to 14
    QList<QJsonArray> cat; // codes 21 to 24
    int assigned = 0;
    // Readings whose code has no list: they cannot be given to a pet.
    int unassigned = 0;
};
// Sorts a download list; its element 0 (the serial-number entry) is dropped.
SortedReadings sortReadings(const QJsonArray &downloadList);

// The agent's answer to "uploadData": stored only when the reply exists and
// carries "return" with an empty code; the counts come from its "upload".
struct UploadOutcome {
    bool stored = false;
    int received = 0;
    int added = 0;
    int duplicates = 0;
    int rejected = 0;
    // Whether "upload" says of each reading whether it was kept: its counts
    // add up to what it received. A reply refusing every reading carries an
    // error code and still says so.
    bool perReading = false;
    // The refused readings by position in the sent list, with the agent's reason.
    QMap<int, QString> rejections;
    // True when the answer tells reading by reading what became of the n sent.
    bool accountsFor(int sent) const { return perReading && received == sent; }
};
UploadOutcome readUploadReply(const QJsonObject *reply);

// The width of a list's time column: the form's width, or more where the
// widest time of day the format writes in the locale needs more (under fa_IR
// "AP h:mm" writes a word of nine letters before the hour), with the label's
// margins on both sides. A column narrower than its text cuts off the hour.
int timeColumnWidth(
    const QFontMetrics &metrics, const QString &format, const QLocale &locale, int formWidth, int margin);

// "time_diff" after a clock setting: how far the meter's answer lies from the
// time sent, in milliseconds.
qint64 timeDiffMsecs(const QDateTime &meterTime, const QDateTime &sentTime);

// The generated test readings: `days` days back from today, `perDay`
// readings each, newest day first in the making and last in the array.
// `draw` gives non-negative pseudo-random integers.
QJsonArray generateReadings(
    int days, int perDay, bool mmol, const QString &petIdx, const QDate &today, const std::function<quint32()> &draw);
// One reading's time of day in milliseconds after midnight, from a fraction
// f in [0, 1) for reading i of perDay.
qint64 generatedTimeOfDay(double f, int i, int perDay);
// A drawn mg/dL value in mmol/L, cut (not rounded) to one decimal.
float mmolCutToOneDecimal(float mgdl);

} // namespace DownloadRules
