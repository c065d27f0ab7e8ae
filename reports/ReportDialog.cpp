/*
 * Builds the widgets two report dialogs share and keeps report ticks, period buttons and calendar
 * in step. setupView must run before the other members, since they use the widgets it creates and
 * the lists it fills. A period button moves the calendar with its signals blocked, while a range
 * change signalled by the calendar clears the period buttons. Choosing all data also asks m_span
 * for the dates of the readings, which showSpan puts into the calendar when they arrive.
 * checkDataforReport sends a count request for the chosen period, and its reply slot calls the
 * subclass's startReport if there are readings.
 */
#include "ReportDialog.h"

#include "PDFMakerModel.h"
#include "ReportRules.h"
#include "app/DayBounds.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "logbook/ReadingSpanQuery.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QVBoxLayout>

namespace {
// The order is shared by kReportFlags, the form's report slots and m_reportBoxes: one index means
// the same report in all four, so a new report needs an entry at the same place in each.
const char *const kReportKeys[] = { "_TREND_GRAPH", "_AVERAGE_ANALYSIS_GRAPH", "_DAILY_TREND_GRAPH", "_LOGBOOK",
    "_DIARY_LIST" };
const int kReportFlags[] = { 0x01, 0x02, 0x04, 0x20, 0x80 };
const char *const kPeriodKeys[] = { "_1DAYS", "_3DAYS", "_7DAYS", "_14DAYS", "_30DAYS", "_60DAYS", "_90DAYS",
    "_ALL_DATA" };
// Index of "_ALL_DATA" in kPeriodKeys, and so of its button. It lies just past the positions 0 to
// 6 that have a number of days.
const int kAllDataButton = 7;
} // namespace

// The dates are copied, with today standing in for a null pointer, so the caller's may go away.
// The context is kept as a bare pointer and must outlive the dialog, as a string literal does; the
// prefix is copied.
ReportDialog::ReportDialog(const char *context, const char *keyPrefix, const QDate *from, const QDate *to,
    int reportIndex, int durationIndex, QWidget *parent)
    : UIDialog(parent)
    , m_from(new QDate(from ? *from : QDate::currentDate()))
    , m_to(new QDate(to ? *to : QDate::currentDate()))
    , m_context(context)
    , m_prefix(keyPrefix)
    , m_reportIndex(reportIndex)
    , m_durationIndex(durationIndex)
    , m_span(new ReadingSpanQuery(this))
{
    connect(m_span, &ReadingSpanQuery::known, this, &ReportDialog::showSpan);
}

ReportDialog::~ReportDialog()
{
    delete m_from;
    delete m_to;
}

// Joins prefix and key before the lookup: "PRINT" and "_LOGBOOK" give "PRINT_LOGBOOK". Without a
// translation Qt returns the joined key itself, which then shows on screen.
QString ReportDialog::text(const char *key) const
{
    return QCoreApplication::translate(m_context, (m_prefix + key).constData());
}

int ReportDialog::daysBackForDuration(int position)
{
    return ReportRules::daysBackForDuration(position);
}

void ReportDialog::setupView(const FormSlots &formSlots, const QString &normalIcon, const QString &overIcon)
{
    setWindowTitle(text("_TEXT_TITLE"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    m_selectAll = new UiCheckBox(text("_SELECT_ALL_DE"), false, true, 0);
    formSlots.selectAll->addWidget(m_selectAll);
    connect(m_selectAll, &UiCheckBox::onChecked, this, &ReportDialog::onClickedCheckBoxAll);
    for (int i = 0; i < 5; ++i) {
        auto *box = new UiCheckBox(text(kReportKeys[i]), false, true, 0);
        formSlots.reports[i]->addWidget(box);
        connect(box, &UiCheckBox::onChecked, this, &ReportDialog::onClickedReportType);
        m_reportBoxes << box;
    }

    m_calendar = new UICalendarFromToView(30);
    m_calendar->setFromDate(*m_from);
    m_calendar->setToDate(*m_to);
    m_calendar->setButtonStyleSheet(QStringLiteral(
        "QPushButton {min-height: 30px; max-height: 30px; border: 2px solid #ce93b1; border-radius: 15px;"
        " color: #501c3b; font: 16px 'Arial Unicode MS';"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c0bcbe, stop:0.2 #c0bcbe, stop:0.21 #e7e7e7,"
        " stop:1 #e7e7e7);}"
        "QPushButton::menu-indicator {width: 30px; height: 30px; subcontrol-position: right center;"
        " image: url(:/images/common/icon/calendar_normal.png);}"
        "QPushButton::menu-indicator:hover {image: url(:/images/common/icon/calendar_over.png);}"
        "QPushButton::menu-indicator:pressed {image: url(:/images/common/icon/calendar_over.png);}"));
    formSlots.calendar->addWidget(m_calendar);

    // The loop index becomes the button's position, which onClickedDateDuration later passes to
    // daysBackForDuration, so the slots must come in the order of kPeriodKeys.
    for (int i = 0; i < 8; ++i) {
        auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/period_btn_normal.png"),
            QStringLiteral(":/images/common/button/period_btn_over.png"), false, true);
        // The mail dialog's one-day key is singular.
        button->setText(i == 0 && m_prefix == "MAIL" ? text("_1DAY") : text(kPeriodKeys[i]), 16);
        button->setTextStyleSheet(QStringLiteral("color: #4e5258; font: 16px;"));
        button->setOverTextStyleSheet(QStringLiteral("color: #ffffff; font: 16px;"));
        formSlots.periods[i]->addWidget(button);
        connect(button, &UiHIconTextButton::onClickedButton, this, &ReportDialog::onClickedDateDuration);
        m_periodButtons << button;
    }

    m_actionButton = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false);
    m_actionButton->setIcon(normalIcon, overIcon);
    formSlots.action->addWidget(m_actionButton);

    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        box->setChecked(false);
    m_selectAll->setChecked(false);
    // An index outside the list ticks no report, and updateActionButton below then leaves the
    // action button disabled.
    if (m_reportIndex >= 0 && m_reportIndex < m_reportBoxes.size())
        m_reportBoxes.at(m_reportIndex)->setChecked(true);
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(false);
    // This marks the button without moving the calendar, which keeps the dates given to the
    // constructor even if they don't match the period.
    if (m_durationIndex >= 0 && m_durationIndex <= kAllDataButton)
        m_periodButtons.at(m_durationIndex)->setSelected(true);
    updateActionButton();
    setStyleSheet(Settings::instance()->styleSheet());
    // Connected after the starting dates and the period button are set, so that setting them up
    // can't reach calenderRangeChanged and clear the preselected button.
    connect(m_calendar, &UICalendarFromToView::rangeChanged, this, &ReportDialog::calenderRangeChanged);
    if (allDataSelected())
        m_span->ask();
}

void ReportDialog::onClickedCheckBoxAll()
{
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        box->setChecked(m_selectAll->isChecked());
    m_selectAll->setChecked(m_selectAll->isChecked());
    updateActionButton();
}

// Select-all follows the single boxes: it is ticked just while all five are, so unticking one
// report also unticks it and reportFlags goes back to separate bits.
void ReportDialog::onClickedReportType()
{
    bool all = true;
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        all = all && box->isChecked();
    m_selectAll->setChecked(all);
    updateActionButton();
}

void ReportDialog::updateActionButton()
{
    bool any = false;
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        any = any || box->isChecked();
    m_actionButton->setEnabled(any);
}

void ReportDialog::onClickedDateDuration()
{
    // The clicked button is known only through sender(), so a direct call from code finds no
    // button, gets position -1 and changes nothing.
    auto *sender = qobject_cast<UiHIconTextButton *>(QObject::sender());
    const int position = m_periodButtons.indexOf(sender);
    if (position < 0)
        return;
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(button == sender);
    // Drop the pending request first; otherwise the answer to an earlier all-data choice could
    // still come in after this one.
    m_span->drop();
    // While the span is shown, the calendar's to-date is the span's end, so the remembered date is
    // used instead. It is then cleared, as the calendar is about to get a range of its own.
    const QDate end = m_toBeforeSpan.isValid() ? m_toBeforeSpan : m_calendar->toDate();
    m_toBeforeSpan = QDate();
    // Unblocked, setRange could set off calenderRangeChanged, which would deselect the button just
    // chosen. The earlier blocking state is put back afterwards.
    const bool blocked = m_calendar->blockSignals(true);
    if (position == kAllDataButton) {
        // Today stands in until showSpan brings the real dates. It also becomes the to-date
        // showSpan remembers, so a period button pressed after this counts back from today.
        m_calendar->setRange(QDate::currentDate(), QDate::currentDate());
        m_span->ask();
    } else {
        // Both ends belong to the period: "_7DAYS" is position 2 and goes 6 days back, so an end
        // of 20 March gives 14 to 20 March.
        m_calendar->setRange(end.addDays(-daysBackForDuration(position)), end);
    }
    m_calendar->blockSignals(blocked);
}

void ReportDialog::showSpan(const QDate &from, const QDate &to)
{
    // An answer that arrives after another period was chosen must not overwrite the calendar.
    if (!allDataSelected())
        return;
    // Only the first span saves the date. A second one would otherwise save the end of the span
    // already on show.
    if (!m_toBeforeSpan.isValid())
        m_toBeforeSpan = m_calendar->toDate();
    const bool blocked = m_calendar->blockSignals(true);
    m_calendar->setRange(from, to);
    m_calendar->blockSignals(blocked);
}

void ReportDialog::calenderRangeChanged(QDate, QDate)
{
    m_span->drop();
    m_toBeforeSpan = QDate();
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(false);
}

bool ReportDialog::allDataSelected() const
{
    // QList::at needs a valid index, so this can't be called before setupView has added the eight
    // buttons.
    return m_periodButtons.at(kAllDataButton)->isSelected();
}

int ReportDialog::reportFlags() const
{
    // The five bits together make just 0xA7, so ticking everything gives a different value from
    // combining them. Trend graph and logbook alone give 0x01 | 0x20 = 0x21.
    if (m_selectAll->isChecked())
        return PDFMakerModel::AllFlags;
    int flags = 0;
    for (int i = 0; i < m_reportBoxes.size(); ++i) {
        if (m_reportBoxes.at(i)->isChecked())
            flags |= kReportFlags[i];
    }
    return flags;
}

void ReportDialog::setMakerDates(PDFMakerModel *maker) const
{
    if (allDataSelected()) {
        maker->setDateRange(nullptr, nullptr);
    } else {
        // These dates are locals of this block, so the pointers passed on are valid only until it
        // ends.
        const QDate from = m_calendar->fromDate();
        const QDate to = m_calendar->toDate();
        maker->setDateRange(&from, &to);
    }
}

void ReportDialog::showBalloon(const QString &message, int ms)
{
    UIBalloonAlertView::showMessage(message, 0, ms, false, 14);
}

void ReportDialog::checkDataforReport()
{
    QJsonObject params { { QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx() } };
    // All data is asked for by a day count of "-1" in place of the from and to dates, so the dates
    // shown in the calendar play no part.
    if (allDataSelected())
        params.insert(QStringLiteral("days"), QStringLiteral("-1"));
    else
        DayBounds::insertPeriod(params, m_calendar->fromDate(), m_calendar->toDate());
    params.insert(QStringLiteral("order"), QStringLiteral("des"));
    params.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    auto *client = new SLObject(nullptr);
    // The string-based connect is matched at run time: renaming the slot or changing its parameter
    // still compiles, but the reply would no longer arrive.
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(checkDataforReport_finished(QJsonObject *)));
    // A read the user waits on behind the overlay: past the bound it ends, so
    // the output does not start by itself much later.
    client->setEndsAtBound(true);
    client->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getLogbook1") }, { QStringLiteral("data"), QJsonArray { params } } });
}

void ReportDialog::checkDataforReport_finished(QJsonObject *data)
{
    // A failed check used to end silently, leaving the user waiting; the
    // agent's own failure (its database file removed, say) holds no count
    // and is said as such, not as a pet without readings.
    if (!RecordReply::loaded(data)) {
        PopupHandler::instance()->checkReply(data, QStringLiteral("getLogbook1"));
        return;
    }
    // Going through a string accepts the count as a JSON number or as text. A missing object or
    // field ends up as 0 and is treated as no readings.
    const int count = data->value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toVariant().toString().toInt();
    if (count < 1) {
        showBalloon(QCoreApplication::translate("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP"));
        return;
    }
    startReport();
}
