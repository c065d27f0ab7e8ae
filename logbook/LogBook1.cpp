/*
 * Shows the log book as a table with one row per day and acts as the table's delegate. A changed
 * period, pet or reading sets up the model and asks it for data; its dataLoaded signal then leads
 * back here, where the table is reloaded in full or only in its visible rows. The table in turn
 * asks this class for row count, heights and cells, which are all answered from the model. A click
 * on a reading opens the editor for it.
 */
#include "LogBook1.h"

#include "LegendMarks.h"
#include "LogBook1Model.h"
#include "LogBook1TableViewCell.h"
#include "LogBook1TableViewHeader.h"
#include "ReadingEditor.h"
#include "app/NotificationCenter.h"
#include "app/VetData.h"
#include "ui_LogBook1.h"
#include "uikit/UITableView.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QJsonDocument>

namespace {
// Pairs of notification name and slot signature. The slots are given as text, so a renamed slot or
// changed parameter must be changed here too.
const char *const observed[][2] = { { "NOTI_CURRENT_PET_INDEX_CHANGED", "currentPetChanged(int)" },
    { "NOTI_PETS_LIST_RELOADED", "currentPetChanged(int)" },
    { "NOTI_MANUAL_INPUT_COMPLETE", "manualInputComplete(bool)" }, { "NOTI_LOGBOOK_NEED_REFRESH", "needRefresh()" } };
}

LogBook1::LogBook1(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LogBook1)
{
    ui->setupUi(this);
    setLegend();

    m_tableView = new UITableView(nullptr);
    m_tableView->setDelegate(this);
    ui->tableViewLayout->addWidget(m_tableView);

    m_model = new LogBook1Model(nullptr);
    connect(m_model, &LogBook1Model::dataLoaded, this, &LogBook1::dataLoaded);
    m_notice = new UiRecordNotice(this, LoadNotice::Subject::Readings);
    connect(m_model, &LogBook1Model::notAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);

    for (const auto &entry : observed)
        NotificationCenter::addObserver(this, QLatin1String(entry[0]), entry[1]);
    m_observing = true;
}

LogBook1::~LogBook1()
{
    // Comes first, so that no notification reaches the view while its form and model are being
    // deleted.
    stopObserving();
    delete ui;
    // The model was made without a parent, so it has to be deleted here.
    delete m_model;
}

void LogBook1::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    for (const auto &entry : observed)
        NotificationCenter::removeObserver(this, QLatin1String(entry[0]));
}

void LogBook1::setLegend()
{
    QBoxLayout *legend = ui->regendLayout;
    LegendMarks::addItem(legend, LegendMarks::circlePixmap(QColor(236, 0, 0), 10, 10), tr("LOG_BOOK_HIGH_GLUCOSE"));
    LegendMarks::addItem(legend, LegendMarks::circlePixmap(QColor(0, 120, 234), 10, 10), tr("LOG_BOOK_LOW_GLUCOSE"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/icon/icon_star.png")), tr("LOG_BOOK_CHECK_VALUE"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/icon/pencil.png")), tr("LOG_BOOK_MANUALLY"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/icon/memo.png")), tr("LOG_BOOK_MEMO"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/icon/icon_insulin.png")), tr("LOG_BOOK_INSULIN"));
    LegendMarks::addEnd(legend);
}

void LogBook1::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    // Period and pet are set before the request that is to use them.
    m_model->period.set(from, to);
    m_model->petIdx = VetData::instance()->currentPetIdx();
    m_model->getLogbook1(receiver, slot);
}

void LogBook1::toggleTitleMode()
{
    // The header exists only once the table has asked for it in viewForHeader().
    if (m_header)
        m_header->toggleTitleMode();
}

void LogBook1::on_pushButton_clicked()
{
    toggleTitleMode();
}

int LogBook1::numberOfRows()
{
    return m_model->dayCount();
}

QWidget *LogBook1::cellForRowAtIndex(int row)
{
    // A day's row is split into n sub-rows, with the five time slots as columns and the i-th
    // reading of a slot in sub-row i. With n = 3, a slot with one reading fills sub-row 0 and
    // leaves the other two empty.
    const int n = m_model->subRowCount(row);
    auto *cell = new LogBook1TableViewCell(n, nullptr);
    cell->row = row;
    cell->setDate(m_model->dayCaption(row));
    connect(cell, &LogBook1TableViewCell::onClickedAtIndex, this, &LogBook1::onClickedAtIndex);
    const LogBook1Model::Day day = m_model->dayAt(row);
    for (int i = 0; i < n; ++i) {
        for (int c = 1; c <= 5; ++c) {
            const QList<GlucoseReading> readings = day.value(TimeSlot::code(c));
            if (readings.size() <= i)
                continue;
            const GlucoseReading &reading = readings.at(i);
            cell->setReading(reading, glucoseColor(reading, m_model->hypoglycemia, m_model->hyperglycemia), i, c);
        }
    }
    return cell;
}

bool LogBook1::canEditRowAtIndex(int)
{
    return false;
}

void LogBook1::commitEditRowAtIndex(TableViewEditingStyle, int) { }

int LogBook1::heightForRowAtIndex(int row)
{
    // Must use the same sub-row count as cellForRowAtIndex(); a day with 3 sub-rows is three units
    // high.
    return LogBook1TableViewCell::rowHeightUnit() * m_model->subRowCount(row);
}

int LogBook1::heightForHeader()
{
    return 50;
}

QWidget *LogBook1::viewForHeader()
{
    m_header = new LogBook1TableViewHeader(nullptr);
    return m_header;
}

void LogBook1::didSelectRowAtIndex(int) { }

void LogBook1::didDeselectRowAtIndex(int) { }

// Serves both the change of pet and the reloaded pet list. The argument is ignored and the index
// read from VetData, so both paths use the same source.
void LogBook1::currentPetChanged(int)
{
    m_model->petIdx = VetData::instance()->currentPetIdx();
    m_model->getLogbook1(nullptr, nullptr);
    if (m_header)
        m_header->getTestschedule();
}

void LogBook1::needRefresh()
{
    // Remakes the visible rows from the data the model already holds, without a new request.
    m_tableView->reloadDataForVisibleCells();
}

void LogBook1::onClickedAtIndex(int cellIndex, int row, int column)
{
    // The reading is copied now and the dialog opened once the row's mouse
    // handler has returned: a reload meanwhile may delete the row.
    const QJsonObject reading = m_model->readingAt(cellIndex, row, column);
    qDebug().noquote() << QJsonDocument(reading).toJson(QJsonDocument::Compact);
    // With this view as the context, the queued call is dropped if the view is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this, [reading] { openReadingEditor(reading); }, Qt::QueuedConnection);
}

void LogBook1::manualInputComplete(bool allReload)
{
    qDebug() << "allReload" << allReload;
    // Remembered until dataLoaded(), because the table can only be updated once the new readings
    // are there.
    m_reloadVisibleOnly = !allReload;
    m_model->petIdx = VetData::instance()->currentPetIdx();
    m_model->getLogbook1(nullptr, nullptr);
}

void LogBook1::dataLoaded()
{
    // Rows may be remade in place only when the days and their sub-rows are
    // what the table holds; a deleted or moved reading needs a full reload.
    if (m_reloadVisibleOnly && m_model->sameLayoutAsBefore())
        m_tableView->reloadDataForVisibleCells();
    else
        m_tableView->reloadData();
    // The choice holds for one load; the next one is a full reload unless manualInputComplete()
    // asks otherwise again.
    m_reloadVisibleOnly = false;
    m_notice->showUnless(m_model->loaded());
}
