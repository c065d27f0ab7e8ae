/*
 * Shows reading statistics as a table of eight figures by five time slots and a total. A date
 * range or a pet notification sends a request; its reply is flattened into m_statistics, keyed by
 * column and row number, and the table is then reloaded. The reload goes through the delegate
 * methods, whose cells take their texts from statisticText. The orders of columnKeys, rowKeys, the
 * header titles and the row captions must agree, since they are matched by position alone.
 */
#include "LogBook2.h"

#include "LatestReplyLoader.h"
#include "ReadingRecords.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/VetData.h"
#include "ui_LogBook2.h"
#include "ui_Logbook2TableViewCell.h"
#include "uikit/UITableView.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>

namespace {
const QString rowStyle = QStringLiteral("font: bold 16px; color: #6d3557;");
// Used for both adding and removing observers, so the two always cover the same names.
const char *const petNotifications[] = { "NOTI_CURRENT_PET_INDEX_CHANGED", "NOTI_PETS_LIST_RELOADED" };

void drawColumnLines(QPainter &painter, const QList<QLabel *> &labels)
{
    // Skips the first label, so lines separate columns without one at the left border. Line ends
    // are inclusive, hence the - 1: a label at top 0 and 41 px high gets a line from 0 to 40.
    for (int i = 1; i < labels.size(); ++i) {
        const QRect g = labels.at(i)->geometry();
        painter.drawLine(g.left(), g.top(), g.left(), g.top() + g.height() - 1);
    }
}
} // namespace

LogBook2::LogBook2(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LogBook2)
    , m_loader(new LatestReplyLoader([this](QJsonObject *reply) { finished_getLogbook2(reply); }, this))
{
    // Creates tableViewLayout, so it has to run before the table is added.
    ui->setupUi(this);
    m_tableView = new UITableView(nullptr);
    m_tableView->setDelegate(this);
    ui->tableViewLayout->addWidget(m_tableView);
    m_notice = new UiRecordNotice(this, LoadNotice::Subject::Readings);
    connect(m_loader, &LatestReplyLoader::newestNotAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);
    for (const char *name : petNotifications)
        NotificationCenter::addObserver(this, QLatin1String(name), "currentPetChanged(int)");
    m_observing = true;
}

LogBook2::~LogBook2()
{
    // Observers are removed while the page is still whole; if stopObserving ran earlier, the flag
    // makes this call do nothing.
    stopObserving();
    delete ui;
}

void LogBook2::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    for (const char *name : petNotifications)
        NotificationCenter::removeObserver(this, QLatin1String(name));
}

// The position is the table column less one: "bb" fills column 1 and "all" column 6. A change here
// needs the same change in the titles of Logbook2TableViewHeader.
const QStringList &LogBook2::columnKeys()
{
    static const QStringList keys { QStringLiteral("bb"), QStringLiteral("bl"), QStringLiteral("bd"),
        QStringLiteral("nt"), QStringLiteral("sl"), QStringLiteral("all") };
    return keys;
}

// The position is the table row. Adding or moving a key also concerns numberOfRows and the
// captions in Logbook2TableViewCell.
const QStringList &LogBook2::rowKeys()
{
    static const QStringList keys { QStringLiteral("count"), QStringLiteral("avg"), QStringLiteral("max"),
        QStringLiteral("min"), QStringLiteral("above"), QStringLiteral("below"), QStringLiteral("stddev"),
        QStringLiteral("median") };
    return keys;
}

// Columns count from 1, as label 0 holds the caption, but are stored from 0: column 2, row 1 reads
// block "1", text "1", which is "avg" of "bl".
QString LogBook2::statisticText(int column, int row) const
{
    return replyText(m_statistics.value(QString::number(column - 1)).toObject(), QString::number(row));
}

void LogBook2::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    // Must come before getLogbook2, which builds the command from the kept period.
    m_period.set(from, to);
    // Stays set after this load, so replies after a later change of pet also refresh just the
    // visible cells.
    m_reloadVisibleOnly = true;
    getLogbook2(receiver, slot);
}

void LogBook2::getLogbook2(QObject *receiver, const char *slot)
{
    m_loader->send(buildReadingCommand(QStringLiteral("getLogbook2"), VetData::instance()->currentPetIdx(),
                       m_period.from(), m_period.to()),
        receiver, slot);
}

void LogBook2::finished_getLogbook2(QJsonObject *result)
{
    qDebug() << "statistics reply" << (result != nullptr);
    PopupHandler::instance()->checkReply(result, QString());
    // A failed load leaves no figures of an earlier pet or period under the notice.
    const bool loaded = m_notice->showFor(result);
    m_statistics = QJsonObject();
    // After a failed load the loop does not run: result is not read and the statistics stay empty,
    // so the reload below removes the old figures.
    for (int c = 0; loaded && c < columnKeys().size(); ++c) {
        const QJsonObject block = result->value(columnKeys().at(c)).toObject();
        QJsonObject texts;
        for (int r = 0; r < rowKeys().size(); ++r)
            texts.insert(QString::number(r), replyText(block, rowKeys().at(r)));
        m_statistics.insert(QString::number(c), texts);
    }
    // With chosen dates the period is already fixed, so it is taken from the reply only when all
    // readings were asked for.
    if (loaded && m_period.isAll())
        announceDataPeriod(this, *result);
    if (m_reloadVisibleOnly)
        m_tableView->reloadDataForVisibleCells();
    else
        m_tableView->reloadData();
}

// The index is not needed, as getLogbook2 asks VetData for the current pet. The kept period still
// applies, and no receiver is told of the reply.
void LogBook2::currentPetChanged(int)
{
    getLogbook2(nullptr, nullptr);
}

int LogBook2::numberOfRows()
{
    return 8;
}

// Builds a new cell on each call from the statistics as they stand, so new figures show only after
// a reload. Column 0 is left out because the cell's constructor sets the caption.
QWidget *LogBook2::cellForRowAtIndex(int row)
{
    auto *cell = new Logbook2TableViewCell(row, nullptr);
    cell->row = row;
    for (int i = 1; i <= 6; ++i)
        cell->setText(i, statisticText(i, row));
    return cell;
}

bool LogBook2::canEditRowAtIndex(int)
{
    return false;
}

void LogBook2::commitEditRowAtIndex(TableViewEditingStyle, int) { }

int LogBook2::heightForRowAtIndex(int)
{
    return 41;
}

int LogBook2::heightForHeader()
{
    return 50;
}

QWidget *LogBook2::viewForHeader()
{
    return new Logbook2TableViewHeader(nullptr);
}

void LogBook2::didSelectRowAtIndex(int) { }

void LogBook2::didDeselectRowAtIndex(int) { }

Logbook2TableViewHeader::Logbook2TableViewHeader(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(67);
    setMaximumHeight(67);
    setStyleSheet(QStringLiteral("QLabel { background-color: transparent;  font: 11px;}"));
    auto *layout = new QHBoxLayout;
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Same order as columnKeys, after an empty title above the row captions.
    const QStringList titles { QString(), tr("TESTSCHEDULE_MORNING"), tr("TESTSCHEDULE_NOON"),
        tr("TESTSCHEDULE_AFTERNOON"), tr("TESTSCHEDULE_EVENING"), tr("TESTSCHEDULE_NIGHT"), tr("LOGBOOK_ALL") };
    for (int i = 0; i < titles.size(); ++i) {
        auto *label = new QLabel(titles.at(i));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMargin(1);
        label->setMinimumWidth(i == 0 ? 250 : 50);
        m_labels << label;
        layout->addWidget(label);
    }
    setLayout(layout);
}

void Logbook2TableViewHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(212, 212, 212));
    painter.setPen(QColor(179, 179, 179));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    drawColumnLines(painter, m_labels);
}

Logbook2TableViewCell::Logbook2TableViewCell(int row, QWidget *parent)
    : UITableViewCellAbstract(parent)
    , m_statisticRow(row)
    , ui(new Ui::Logbook2TableViewCell)
{
    ui->setupUi(this);
    setStyleSheet(rowStyle);
    // The position in this list is the column number setText takes, with the caption at 0.
    m_labels << ui->label0 << ui->label1 << ui->label2 << ui->label3 << ui->label4 << ui->label5 << ui->label6;
    // In the order of rowKeys: row 4, "above", gets the high glucose caption. QT_TR_NOOP only
    // marks the texts for translation; tr() below looks them up as each cell is built.
    static const char *const captions[] = { QT_TR_NOOP("LOGBOOK_MEASURED_NUMBER"), QT_TR_NOOP("LOGBOOK_AVG"),
        QT_TR_NOOP("LOGBOOK_MAXIMUM_VALUE"), QT_TR_NOOP("LOGBOOK_MINIMUM_VALUE"),
        QT_TR_NOOP("LOGBOOK_HIGH_GLUCOSE_COUNT"), QT_TR_NOOP("LOGBOOK_LOW_GLUCOSE_COUNT"),
        QT_TR_NOOP("LOGBOOK_STANDARD_DEVIATION"), QT_TR_NOOP("LOGBOOK_MEDIAN_VALUE") };
    if (m_statisticRow >= 0 && m_statisticRow < 8)
        ui->label0->setText(tr(captions[m_statisticRow]));
}

Logbook2TableViewCell::~Logbook2TableViewCell()
{
    delete ui;
}

// A column outside 0 to 6 finds no label and is ignored; column 0 would replace the caption.
void Logbook2TableViewCell::setText(int column, const QString &text)
{
    QLabel *label = m_labels.value(column);
    if (!label)
        return;
    label->setStyleSheet(rowStyle);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
}

void Logbook2TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(179, 179, 179));
    // Drawn on the last pixel row, y = 40 in a row of 41 px, so it stays inside the cell.
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    drawColumnLines(painter, m_labels);
}
