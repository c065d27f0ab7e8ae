#pragma once

// A pet whose readings lie on three days of 2023 only, and what the print and
// mail dialogs show and make for it while "All Data" is their choice.
#include "../agent/AgentSeed.h"
#include "reports/ReportDialog.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiHIconTextButton.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QtTest>

namespace AllDataSpan {

inline const QDate first(2023, 2, 10);
inline const QDate last(2023, 8, 1);

inline QJsonArray readings(const QString &pet)
{
    QJsonArray list;
    for (const char *at : { "2023-02-10T12:00:00+01:00", "2023-05-20T09:30:00+02:00", "2023-08-01T18:00:00+02:00" })
        list << seed::reading(pet, QStringLiteral("120"), QString::fromLatin1(at));
    return list;
}

inline void addRows()
{
    QTest::addColumn<bool>("fromScreen");
    QTest::addColumn<QString>("language");
    QTest::newRow("chosen in the dialog, English") << false << "en_US";
    // The report screen hands over its own dates, today's when it has shown nothing.
    QTest::newRow("from the report screen, Korean") << true << "ko_KR";
}

// The logbook alone, opened as the row says: from the report screen with its
// "All Data", or on another period with "All Data" then chosen.
template <typename Dialog> Dialog *open(bool fromScreen)
{
    const QDate today = QDate::currentDate(), may(2024, 5, 1);
    Dialog *dialog = fromScreen ? new Dialog(&today, &today, 3, 7) : new Dialog(&may, &may, 3, 0);
    dialog->show();
    if (!fromScreen)
        emit dialog->periodButtons().at(7)->onClickedButton();
    return dialog;
}

// Empty when "All Data" alone is highlighted and the period reads the span.
inline QString shownWrong(const ReportDialog *dialog)
{
    const QList<UiHIconTextButton *> &periods = dialog->periodButtons();
    for (int i = 0; i < periods.size(); ++i) {
        if (periods.at(i)->isSelected() != (i == 7))
            return QStringLiteral("period button %1 highlighted: %2").arg(i).arg(periods.at(i)->isSelected());
    }
    const QDate from = dialog->calendarWidget()->fromDate(), to = dialog->calendarWidget()->toDate();
    if (from != first || to != last)
        return QStringLiteral("period %1 ~ %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    return QString();
}

// Empty when the pages (pdftotext) hold each day of the span and each
// sheet names its period as "All Data".
inline QString pagesWrong(const QString &text)
{
    for (const char *day : { "2023-02-10", "2023-05-20", "2023-08-01" }) {
        if (!text.contains(QLatin1String(day)))
            return QStringLiteral("no %1 in %2").arg(QLatin1String(day), text.left(2000));
    }
    // Blanks aside: how a Korean blank reads back is the text layer's matter.
    const QRegularExpression blanks(QStringLiteral("[\\s\\x{1}]"));
    const QString allData = QCoreApplication::translate("PDFMakerModel", "PDF_EXPORT_ALLDATA").remove(blanks);
    if (allData == QLatin1String("PDF_EXPORT_ALLDATA"))
        return QStringLiteral("no translation loaded");
    for (const QString &sheet : text.split(QChar('\f'), Qt::SkipEmptyParts)) {
        if (!QString(sheet).remove(blanks).contains(allData))
            return QStringLiteral("a sheet without its period: ") + sheet.left(600);
    }
    return QString();
}

} // namespace AllDataSpan
