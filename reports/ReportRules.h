#pragma once

#include <QDate>
#include <QDateTime>
#include <QMarginsF>
#include <QPair>
#include <QPointF>
#include <QSizeF>
#include <QString>

// The report screen's and the page maker's calculations, free of widgets.
namespace ReportRules {

// Width in pixels of the report page every output is laid out on.
constexpr int kPageWidth = 892;
constexpr int kPageHeight = 1263;

// The report screen's durations: 0..6 recent days ending today, 7 all data
// (both dates null), 8 the calendar's own range (both dates null here too).
QPair<QDate, QDate> durationRange(int index, const QDate &today);
// Days a period button counts back from the calendar's to-date.
int daysBackForDuration(int position);

// A pet name as one file-name part: no separator, no NUL, no leading dot,
// and short enough in UTF-8 bytes that the whole name stays under the file
// system's 255-byte limit.
QString safeFileNamePart(const QString &name, int maxBytes = 180);

// "<folder>/<prefix><pet><suffix>_yyyyMMddhhmmss.pdf"
QString pdfFilePath(const QString &folder, const QString &petName, const QString &prefix, const QString &suffix,
    const QDateTime &now);
// "<folder>/NNN_<pet>_<title>_yyyyMMddhhmmss.jpg"
QString jpgFilePath(
    const QString &folder, int page, const QString &petName, const QString &title, const QDateTime &now);

// Scale that makes an 892 px page fill the printable width of a sheet: the
// sheet's dots per inch times the share the margins leave, over the page's
// pixels per inch of sheet width; smaller where the page would then be
// taller than the printable height (a landscape sheet).
double pageScale(const QSizeF &paperMM, const QMarginsF &marginsMM, double dotsPerInch);

// Where the page fitted by pageScale starts, in dots from the corner of the
// printable area (where a printer's painter starts): centred across the
// sheet as far as the printable area allows, its top at the top margin. A
// page that fills the printable width, as on A4 portrait, stays where it was.
QPointF pageOffset(const QSizeF &paperMM, const QMarginsF &marginsMM, double dotsPerInch);

} // namespace ReportRules
