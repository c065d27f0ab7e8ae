#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The readers of the import: the comma-separated and SpreadsheetML files the
// export writes, and the older diary layout. Plain code without widgets; the
// import dialog shows what they return.
namespace ImportReaders {

struct Result {
    enum Status {
        Read, // a pet was found (and perhaps readings)
        Nothing, // too short to be an export
        DiaryLayout, // a comma-separated file of the diary layout
        NotExport, // a heading that no export writes
        NotWorkbook, // not XML, or XML with a document type (entities are not expanded)
    };
    Status status = Nothing;
    QJsonObject pet; // "user_name", "species", "birthday", "sex"
    QJsonArray readings; // in the reverse of file order: oldest first for an export
    QList<qint64> times; // the moment of every reading, in file order
    int skipped = 0; // reading lines whose date could not be read
};

// Milliseconds since the epoch of a date-time text; ok false when the text has
// no date and time that can be read.
qint64 parseImportDate(const QString &dateOrder, const QString &text, bool *ok);
// The same as a local date-time; invalid when the text cannot be read.
QDateTime readMoment(const QString &dateOrder, const QString &text);
int monthFromName(const QString &name);

// The records of a comma-separated text, one per line, split at commas. A
// field is read as quoted only when its quotes close properly and it holds
// what the writer quotes (a comma, a line break, or a leading quote);
// otherwise it is read raw up to the next comma, as older files need.
QList<QStringList> splitCsvRecords(const QString &text);
// The diary's splitter: double quotes group commas, and are dropped.
QStringList splitQuotedLine(const QString &line);

// Bytes up to the first zero byte, as UTF-8.
QString decodeText(const QByteArray &bytes);

Result readCsv(const QByteArray &bytes);
Result readXls(const QByteArray &bytes);
// Needs at least four lines.
Result readDiary(const QStringList &lines);

// The earliest and latest moment, both starting from now.
struct Period {
    qint64 first = 0;
    qint64 last = 0;
};
Period period(const QList<qint64> &times, qint64 now);

} // namespace ImportReaders
