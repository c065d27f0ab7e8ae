/*
 * Works out report periods, file names and the placing of a page on paper from its arguments
 * alone, keeping no state. Both period functions share one table of days, and both path functions
 * share the name cleaning and the time stamp. pageOffset calls pageScale itself, so both need the
 * same paper, margins and resolution.
 */
#include "ReportRules.h"

#include <QDir>
#include <QLocale>
#include <algorithm>

namespace {

// The time in a file's name, in ASCII digits whatever the system locale.
QString fileStamp(const QDateTime &now)
{
    return QLocale::c().toString(now, QStringLiteral("yyyyMMddhhmmss"));
}

} // namespace

namespace ReportRules {

int daysBackForDuration(int position)
{
    // Each entry is one less than the days covered, because the last day counts too. Other
    // positions, all data among them, give 0.
    static const int back[] = { 0, 2, 6, 13, 29, 59, 89 };
    return position >= 0 && position <= 6 ? back[position] : 0;
}

QPair<QDate, QDate> durationRange(int index, const QDate &today)
{
    if (index < 0 || index > 6)
        return { QDate(), QDate() };
    return { today.addDays(-daysBackForDuration(index)), today };
}

// Separators are replaced before the leading dots, so "../Rex" becomes "___Rex". Dots further in
// stay.
QString safeFileNamePart(const QString &name, int maxBytes)
{
    QString part = name;
    part.replace(QLatin1Char('/'), QLatin1Char('_'));
    part.replace(QChar(0), QLatin1Char('_'));
    for (int i = 0; i < part.size() && part.at(i) == QLatin1Char('.'); ++i)
        part[i] = QLatin1Char('_');
    // Cut whole characters until the UTF-8 form fits.
    while (part.toUtf8().size() > maxBytes) {
        // A character outside the basic plane takes two UTF-16 units. Cutting between them would
        // leave half a character, so both go.
        int cut = part.size() - 1;
        if (cut > 0 && part.at(cut).isLowSurrogate())
            --cut;
        part.truncate(cut);
    }
    return part;
}

QString pdfFilePath(
    const QString &folder, const QString &petName, const QString &prefix, const QString &suffix, const QDateTime &now)
{
    // Prefix, name and suffix share one byte limit, so a very long name costs the suffix its end.
    return QDir(folder).filePath(
        safeFileNamePart(prefix + petName + suffix) + QLatin1Char('_') + fileStamp(now) + QStringLiteral(".pdf"));
}

QString jpgFilePath(const QString &folder, int page, const QString &petName, const QString &title, const QDateTime &now)
{
    // The title goes in as given, so it must already suit a file name. Page 7 starts the name with
    // "007_".
    return QDir(folder).filePath(QString::asprintf("%03d_", page) + safeFileNamePart(petName) + QLatin1Char('_') + title
        + QLatin1Char('_') + fileStamp(now) + QStringLiteral(".jpg"));
}

double pageScale(const QSizeF &paperMM, const QMarginsF &marginsMM, double dotsPerInch)
{
    if (paperMM.width() <= 0 || paperMM.height() <= 0)
        return 1.0;
    const double h = (marginsMM.left() + marginsMM.right()) / paperMM.width();
    const double v = (marginsMM.top() + marginsMM.bottom()) / paperMM.height();
    // The larger margin share counts for both directions. A4 portrait with 10 mm margins at 300
    // dpi gives 1 - 20/210 = 0.905 and a scale near 2.52.
    const double fill = 1.0 - std::max(h, v);
    const double widthInches = paperMM.width() / 25.4;
    const double widthScale = dotsPerInch * fill / (kPageWidth / widthInches);
    // On a landscape sheet the width would leave the page taller than the
    // sheet: the printable height then sets the scale.
    const double printableHeightInches = (paperMM.height() - marginsMM.top() - marginsMM.bottom()) / 25.4;
    return std::min(widthScale, dotsPerInch * printableHeightInches / kPageHeight);
}

QPointF pageOffset(const QSizeF &paperMM, const QMarginsF &marginsMM, double dotsPerInch)
{
    if (paperMM.width() <= 0 || paperMM.height() <= 0)
        return QPointF();
    const double dotsPerMM = dotsPerInch / 25.4;
    const double pageWidth = kPageWidth * pageScale(paperMM, marginsMM, dotsPerInch);
    const double printableWidth = (paperMM.width() - marginsMM.left() - marginsMM.right()) * dotsPerMM;
    const double centred = (paperMM.width() * dotsPerMM - pageWidth) / 2 - marginsMM.left() * dotsPerMM;
    // Wide left margins can make the centred start negative, hence the lower bound. The inner max
    // keeps the upper bound from falling below it, which std::clamp requires.
    return QPointF(std::clamp(centred, 0.0, std::max(0.0, printableWidth - pageWidth)), 0.0);
}

} // namespace ReportRules
