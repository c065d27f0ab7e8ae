/*
 * Shows the readings of a kept period as table rows and opens the editor for a clicked one. A load
 * goes out through the loader, whose answer reaches finished_getLogbook1; that stores the reply
 * and the limits and reloads the table, which then asks this object, as its delegate, for the
 * rows. Rows are built from the stored reply, so it has to be in place before any reload.
 * Notifications about the pet or a manual entry repeat the load with the same period.
 */
#include "UserDiaryList.h"

#include "DiarylistTableviewCell.h"
#include "LatestReplyLoader.h"
#include "LegendMarks.h"
#include "ReadingEditor.h"
#include "ReadingRecords.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "download/DownloadRules.h"
#include "ui_DiarylistTableviewCell.h"
#include "ui_DiarylistTableviewHeader.h"
#include "ui_UserDiaryList.h"
#include "uikit/UITableView.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QLocale>

namespace {
// The rows' labels keep this margin each side (their form's style sheet).
const int kCellLabelMargin = 5;

// Pairs of a notification name and the signature of the slot it calls. The slots are named as
// text, so renaming one means changing it here too.
const char *const observed[][2] = { { "NOTI_CURRENT_PET_INDEX_CHANGED", "currentPetChanged(int)" },
    { "NOTI_PETS_LIST_RELOADED", "currentPetChanged(int)" },
    { "NOTI_MANUAL_INPUT_COMPLETE", "manualInputComplete(bool)" } };
}

// Loads nothing itself: the list stays empty until a period is set, getLogbook1 is called or an
// observed notification arrives. The table and the notice must exist before the first answer,
// because finished_getLogbook1 uses both.
UserDiaryList::UserDiaryList(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserDiaryList)
    , m_loader(new LatestReplyLoader([this](QJsonObject *reply) { finished_getLogbook1(reply); }, this))
{
    ui->setupUi(this);
    resize(700, 500);
    m_tableView = new UITableView(nullptr);
    m_tableView->setDelegate(this);
    ui->verticalLayout_2->addWidget(m_tableView);
    ui->label_unit->setText(Settings::instance()->getGlucoseUnit());
    setLegend();
    m_notice = new UiRecordNotice(this, LoadNotice::Subject::Readings);
    connect(m_loader, &LatestReplyLoader::newestNotAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);
    for (const auto &entry : observed)
        NotificationCenter::addObserver(this, QLatin1String(entry[0]), entry[1]);
    m_observing = true;
}

UserDiaryList::~UserDiaryList()
{
    stopObserving();
    delete ui;
}

void UserDiaryList::stopObserving()
{
    // Lets the destructor call this again after an explicit call without removing the observers
    // twice.
    if (!m_observing)
        return;
    m_observing = false;
    for (const auto &entry : observed)
        NotificationCenter::removeObserver(this, QLatin1String(entry[0]));
}

QPixmap UserDiaryList::circlePixmap(const QColor &colour, int width, int height)
{
    return LegendMarks::circlePixmap(colour, width, height);
}

void UserDiaryList::setLegend()
{
    QBoxLayout *legend = ui->regendLayout;
    // The red and the blue are the same values as highColor and lowColor in ReadingRecords.cpp,
    // which colour the rows; change them together or the legend no longer matches.
    LegendMarks::addItem(legend, circlePixmap(QColor(236, 0, 0), 10, 10), tr("DIARY_LIST_HIGH_GLUCOSE"));
    LegendMarks::addItem(legend, circlePixmap(QColor(0, 120, 234), 10, 10), tr("DIARY_LIST_LOW_GLUCOSE"));
    LegendMarks::addItem(
        legend, QPixmap(QStringLiteral(":/images/report/icon_star.png")), tr("DIARY_LIST_CHECK_VALUE"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/report/icon_pencil.png")), tr("LOG_BOOK_MANUALLY"));
    LegendMarks::addItem(legend, QPixmap(QStringLiteral(":/images/report/icon_insulin.png")), tr("LOG_BOOK_INSULIN"));
    LegendMarks::addEnd(legend);
}

void UserDiaryList::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    // Kept so that the reloads started by notifications ask for the same period again.
    m_period.set(from, to);
    getLogbook1(receiver, slot);
}

void UserDiaryList::getLogbook1(QObject *receiver, const char *slot)
{
    // The pet is looked up when the request is built, so a reload after a pet change asks for the
    // new pet.
    m_loader->send(buildReadingCommand(QStringLiteral("getLogbook1"), VetData::instance()->currentPetIdx(),
                       m_period.from(), m_period.to()),
        receiver, slot);
}

void UserDiaryList::finished_getLogbook1(QJsonObject *result)
{
    qDebug() << "diary reply" << (result != nullptr);
    PopupHandler::instance()->checkReply(result, QString());
    if (!m_notice->showFor(result)) {
        // No readings of an earlier pet or period stay under the notice.
        m_reply = QJsonObject();
        // The table is emptied now, so the next good reply must do a full reload rather than
        // refresh only visible cells. With the reply cleared, numberOfRows returns 0.
        m_reloadVisibleOnly = false;
        m_tableView->reloadData();
        return;
    }
    m_reply = *result;
    const HealthSummary health = HealthSummary::fromReply(m_reply);
    // Set before the reload below, since cellForRowAtIndex colours the rows by these limits.
    m_hypoLimit = health.hypoglycemia;
    m_hyperLimit = health.hyperglycemia;
    // Only a list of all data has to learn its dates from the reply; a chosen period is already
    // known.
    if (m_period.isAll())
        announceDataPeriod(this, m_reply);
    // Set by manualInputComplete and used for one reply only.
    if (m_reloadVisibleOnly) {
        m_tableView->reloadDataForVisibleCells();
        m_reloadVisibleOnly = false;
    } else {
        m_tableView->reloadData();
    }
}

int UserDiaryList::numberOfRows()
{
    // The count arrives as text. A count of "3" means rows 0 to 2, stored under "glucose0" to
    // "glucose2"; a missing count gives no rows.
    return replyText(m_reply.value(QStringLiteral("glucose")).toObject(), QStringLiteral("count")).toInt();
}

QWidget *UserDiaryList::cellForRowAtIndex(int row)
{
    const GlucoseReading reading
        = GlucoseReading::fromJson(m_reply.value(QStringLiteral("glucose%1").arg(row)).toObject());
    const QString colour = glucoseColor(reading, m_hypoLimit, m_hyperLimit);
    auto *cell = new DiarylistTableviewCell(nullptr);
    // One date-time feeds both columns, each written in the format from the settings.
    const QDateTime when = readingDateTime(reading);
    Settings *settings = Settings::instance();
    cell->setText(0, when.toString(settings->getDateFormat()), colour);
    cell->setText(1, when.toString(settings->getTimeFormat()), colour);
    // Positive only after fitTimeColumn has widened the column. With 0 or -1 the row keeps the
    // form's width.
    if (m_timeWidth > 0)
        cell->form()->timeLabel->setFixedWidth(m_timeWidth);
    cell->setText(2, reading.value(QStringLiteral("glucose_data")), colour);
    cell->setText(3, DiarylistTableviewCell::memoLine(reading.value(QStringLiteral("memo"))), colour);
    cell->setKetone(reading.value(QStringLiteral("flag_ketone")) == QLatin1String("kt"));
    cell->setControlSolution(reading.value(QStringLiteral("flag_cs")) == QLatin1String("cs"));
    cell->setManual(reading.value(QStringLiteral("manual")) == QLatin1String("Y"));
    // Any insulin type at all sets the mark; the amount is not looked at.
    cell->setInsulin(!reading.value(QStringLiteral("insulin_type")).isEmpty());
    connect(cell, qOverload<int>(&DiarylistTableviewCell::onClickedManualInput), this,
        &UserDiaryList::onClickedManualInput);
    return cell;
}

bool UserDiaryList::canEditRowAtIndex(int row)
{
    qDebug() << "canEditRowAtIndex" << row;
    // Rows cannot be edited in place, so commitEditRowAtIndex only logs. Changes go through the
    // reading editor.
    return false;
}

void UserDiaryList::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << "commitEditRowAtIndex" << style << row;
}

int UserDiaryList::heightForRowAtIndex(int row)
{
    qDebug() << "heightForRowAtIndex" << row;
    return 30;
}

int UserDiaryList::heightForHeader()
{
    qDebug() << "heightForHeader";
    return 0;
}

QWidget *UserDiaryList::viewForHeader()
{
    qDebug() << "viewForHeader";
    auto *header = new DiarylistTableviewHeader(nullptr);
    // The column numbers are those cellForRowAtIndex uses for its texts: date, time, value, memo.
    header->setText(0, tr("DIARY_LIST_DATE"));
    header->setText(1, tr("DIARY_LIST_TIME"));
    header->setText(2, tr("DIARY_LIST_BLOOD_GLUCOSE"));
    header->setText(3, tr("DIARY_LIST_MEMO"));
    return header;
}

void UserDiaryList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Called at every show, but it does nothing more once a width has been settled.
    fitTimeColumn();
}

void UserDiaryList::fitTimeColumn()
{
    // Once: the font and the format stay while the list lives.
    auto *header = m_tableView->findChild<DiarylistTableviewHeader *>();
    // Without a header the width stays 0, so the next show tries again; any other value means the
    // work is done.
    if (!header || m_timeWidth != 0)
        return;
    QLabel *heading = header->form()->label1;
    // The time is written as QDateTime writes it: in the system's locale, where
    // a time of day may need more than the form's column (fa_IR writes a word
    // of nine letters beside the hour); a narrower label cuts it at both ends.
    const int width = DownloadRules::timeColumnWidth(heading->fontMetrics(), Settings::instance()->getTimeFormat(),
        QLocale::system(), heading->maximumWidth(), kCellLabelMargin);
    // If the form allows 80 and the text needs 75, -1 records that nothing has to change. If it
    // needs 96, the heading and the rows are set to 96.
    if (width <= heading->maximumWidth()) {
        m_timeWidth = -1;
        return;
    }
    m_timeWidth = width;
    heading->setFixedWidth(width);
    // These rows were built before the width was known. Rows built later take it from m_timeWidth
    // in cellForRowAtIndex.
    for (UITableViewCellAbstract *cell : m_tableView->visibleCells()) {
        if (auto *row = qobject_cast<DiarylistTableviewCell *>(cell))
            row->form()->timeLabel->setFixedWidth(width);
    }
}

void UserDiaryList::didSelectRowAtIndex(int row)
{
    qDebug() << "didSelectRowAtIndex" << row;
    // Selecting a row opens the same editor as the row's own manual-input signal.
    onClickedManualInput(row);
}

void UserDiaryList::didDeselectRowAtIndex(int row)
{
    qDebug() << "didDeselectRowAtIndex" << row;
}

void UserDiaryList::onClickedManualInput(int cellIndex)
{
    qDebug() << "clicked reading" << cellIndex;
    // A copy taken at the click; the dialog opens once the row's handler has
    // returned, so a reload meanwhile can neither delete the row under it nor
    // change which reading it edits.
    const QJsonObject reading = m_reply.value(QStringLiteral("glucose%1").arg(cellIndex)).toObject();
    // The lambda holds its own copy of the reading. With this object as context, the queued call
    // is dropped if the list is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [reading] { openReadingEditor(reading); }, Qt::QueuedConnection);
}

// Also serves the reloaded pets list. The index is ignored because getLogbook1 reads the current
// pet itself.
void UserDiaryList::currentPetChanged(int)
{
    getLogbook1(nullptr, nullptr);
}

void UserDiaryList::manualInputComplete(bool)
{
    // Set before the request so that finished_getLogbook1 finds it when the answer comes and
    // refreshes the visible rows instead of reloading the whole table.
    m_reloadVisibleOnly = true;
    getLogbook1(nullptr, nullptr);
}
