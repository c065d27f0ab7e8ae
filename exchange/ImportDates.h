#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Dates and times as the import readers read them: the export's own form,
// the forms a spreadsheet writes, the UTC offset column, and the ISO text a
// reading is handed on with.
namespace ImportReaders {

// The date order of a pet line that names none: the export's.
extern const QString kDefaultOrder;

struct WallClock {
    QDate date;
    int seconds = 0; // of the day
};

// What a reading's time field says.
enum class TimeText {
    Read, // one wall-clock time, read for sure
    // A date and a time of day written in another form than the export's
    // (a two-digit year, day and month in an unknown order, a date before
    // 1900...): which moment it means cannot be told for sure.
    Unsure,
    // A time of day alone, as a spreadsheet shows a cell formatted as a
    // time: the day it belongs to is lost.
    TimeOfDay,
    NotTime,
};

// Digits only, at most maxDigits of them; -1 otherwise.
int digitsValue(const QString &text, int maxDigits);
// The date in the pet line's date order. In the export's own order, year
// first, the year is told by its four digits: a date whose year comes last is
// read when its day is past 12, which tells it from the month. Every locale
// that writes dots with the year last writes the day first ("13.05.2026", as
// German and Russian spreadsheets show dates): such a date is read whatever
// its day.
QDate dateFrom(const QString &order, const QString &text);
// The date, a blank and the time of day; blanks may follow, as the export
// writes one. Anything else after the time, and any date or time that could
// mean another moment, is not read.
TimeText wallClockFrom(const QString &dateOrder, const QString &text, WallClock *out);
// Digits only, n of them at p; -1 otherwise.
int digits(const char *p, int n);
// The export's own "yyyy-MM-dd HH:mm[:ss]" without going through texts; false
// when the field has another shape (the general reading then decides).
bool wallClockFast(const QByteArray &field, WallClock *out);
qint64 wallSeconds(const WallClock &w);
// A UTC offset as the export writes it: "UTC", or "UTC" and "+HH:MM" / "-HH:MM".
bool offsetFrom(const QByteArray &field, int *seconds, bool *zulu);
// ISO 8601 with the wall-clock time as written and the offset it was taken
// with; "Z" for the zero offset, as the app writes its own times.
QByteArray isoText(const WallClock &w, int offset, bool zulu);

} // namespace ImportReaders
