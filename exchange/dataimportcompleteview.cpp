/*
 * Shows the readings of a finished import in a three-column table, under a text that says how the
 * upload went. Readings are not kept as rows: a count and a callback are stored, and the callback
 * is asked for one reading whenever the table wants a cell. The table calls back into this view as
 * its delegate. Setting the upload counts composes the text, stores which rows were refused and
 * reloads the table, so the readings should be set before the counts. Showing the text also
 * shrinks the table and fits the text's scroll area, which is fitted again on each resize.
 */
#include "dataimportcompleteview.h"

#include "app/PopupHandler.h"
#include "app/Settings.h"
#include "ui_dataimportcompleteview.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon3Column.h"
#include "uikit/UITableViewHeaderCommon3Column.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QScrollArea>

namespace {
// Lines of the result text shown at once; a longer one scrolls, so that the
// readings keep room for a few rows in the fixed dialog.
constexpr int kResultLines = 8;
constexpr int kTableWithTextHeight = 150;
} // namespace

dataimportcompleteview::dataimportcompleteview(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::dataimportcompleteview)
{
    ui->setupUi(this);
    m_resultArea = new QScrollArea;
    m_resultArea->setObjectName(QStringLiteral("resultArea"));
    m_resultArea->setFrameShape(QFrame::NoFrame);
    m_resultArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultArea->setWidgetResizable(true);
    m_resultArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_resultArea->viewport()->setAutoFillBackground(false);
    // The label's place is read before it is taken out, since the scroll area has to go into the
    // same slot of the layout. setWidget then makes the scroll area the label's owner, while
    // ui->resultLabel goes on pointing to it.
    const int at = ui->verticalLayout_2->indexOf(ui->resultLabel);
    ui->verticalLayout_2->removeWidget(ui->resultLabel);
    m_resultArea->setWidget(ui->resultLabel);
    ui->verticalLayout_2->insertWidget(at, m_resultArea);
    // The height the text needs depends on the width it wraps at, so resizes of the area are
    // watched to fit it again.
    m_resultArea->installEventFilter(this);
    m_resultArea->hide();
    m_table = new UITableView();
    m_table->setDelegate(this);
    m_table->setMinimumHeight(300);
    ui->verticalLayout->addWidget(m_table);
}

dataimportcompleteview::~dataimportcompleteview()
{
    delete ui;
}

void dataimportcompleteview::setDataList(const QJsonArray &list)
{
    // Row r is element r + 1, because element 0 is no reading: a list of 4 gives 3 rows, and row 0
    // shows element 1. A list that is empty or holds just element 0 gives no rows. The lambda
    // captures the list by value, so it outlives the caller's.
    setReadings(list.size() < 2 ? 0 : list.size() - 1, [list](int row) { return list.at(row + 1).toObject(); });
}

void dataimportcompleteview::setReadings(int count, std::function<QJsonObject(int)> readingAt)
{
    m_count = count;
    m_readingAt = std::move(readingAt);
    ui->countLabel->setText(tr("DATA_DOWNLOAD_DATA_COUNT") + QString::asprintf(" : %d", numberOfRows()));
}

void dataimportcompleteview::setUploadCounts(
    const ImportUpload::Counts &counts, const QString &skippedText, const QString &refusedText)
{
    // Each arg() fills the lowest-numbered marker left, so the order added, present, refused has
    // to match the numbering in the translated text.
    QString text = tr("DATA_IMPORT_RESULT_COUNTS").arg(counts.added).arg(counts.present).arg(counts.refused);
    if (!skippedText.isEmpty())
        text += QLatin1Char('\n') + skippedText;
    if (!refusedText.isEmpty())
        text += QLatin1Char('\n') + refusedText;
    // Readings without an answer get one more line: the specific reason if the stop code maps to
    // one, otherwise the general sentence.
    if (counts.unanswered) {
        const QString reason = stopText(counts);
        text += QLatin1Char('\n') + (reason.isEmpty() ? tr("DATA_IMPORT_RESULT_UNANSWERED") : reason);
    }
    // Must be set before the reload, because cellForRowAtIndex looks each row up in this set. Its
    // numbers are table rows counted from 0, not elements of the list with the pet in front.
    m_refused = counts.refusedReadings;
    m_table->reloadData();
    showResultText(text);
}

QString dataimportcompleteview::petRemovedText(const QString &petName)
{
    return tr("DATA_IMPORT_STOPPED_PET_REMOVED").arg(petName);
}

void dataimportcompleteview::showResultText(const QString &text)
{
    ui->resultLabel->setText(text);
    // Down from the 300 set in the constructor, which gives the text its room.
    m_table->setMinimumHeight(kTableWithTextHeight);
    m_resultArea->show();
    fitResultText();
}

bool dataimportcompleteview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_resultArea && event->type() == QEvent::Resize)
        fitResultText();
    return QWidget::eventFilter(watched, event);
}

// Setting the height here can raise another Resize event, which leads back into this method. That
// settles at once, because the height is worked out from the width alone and comes out the same
// the second time.
void dataimportcompleteview::fitResultText()
{
    QLabel *label = ui->resultLabel;
    // Applies the style sheet's font first; otherwise the measurements below could be those of the
    // default font.
    label->ensurePolished();
    const int whole = label->heightForWidth(m_resultArea->width());
    // With a line spacing of 16 pixels the limit is 8 * 16 = 128: a text of 5 lines gets its own
    // 80 pixels, one of 20 lines gets 128 and a scroll bar.
    const int most = kResultLines * label->fontMetrics().lineSpacing();
    if (whole <= most) {
        m_resultArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_resultArea->setFixedHeight(whole);
    } else {
        m_resultArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_resultArea->setFixedHeight(most);
    }
}

QString dataimportcompleteview::stopText(const ImportUpload::Counts &counts)
{
    if (!counts.unanswered)
        return QString();
    // The stopped request stored nothing, those before it stay: the same file
    // again adds only what is missing.
    switch (PopupHandler::storeStopOf(counts.stopCode)) {
    case PopupHandler::StoreStop::DatabaseBusy:
        return tr("DATA_IMPORT_STOPPED_DATABASE_BUSY");
    case PopupHandler::StoreStop::DiskFull:
        return tr("DATA_IMPORT_STOPPED_DISK_FULL").arg(PopupHandler::databaseDiskFolder());
    case PopupHandler::StoreStop::DatabaseLost:
        return PopupHandler::databaseLostText();
    case PopupHandler::StoreStop::ServiceStopping:
        return tr("DATA_IMPORT_STOPPED_SERVICE_STOPPING");
    case PopupHandler::StoreStop::None:
        break;
    }
    return QString();
}

QString dataimportcompleteview::countText() const
{
    return ui->countLabel->text();
}

QString dataimportcompleteview::resultText() const
{
    return ui->resultLabel->text();
}

int dataimportcompleteview::numberOfRows()
{
    return m_count;
}

QWidget *dataimportcompleteview::cellForRowAtIndex(int row)
{
    // The callback is only asked for rows within the count; for others there is no cell.
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    const QJsonObject e = m_readingAt(row);
    Settings *settings = Settings::instance();
    QString dateText, timeText;
    const QDateTime at = QDateTime::fromString(e.value(QLatin1String("time")).toString(), Qt::ISODate);
    // The ISO text in "time" is preferred. When it is missing or does not parse, the date and time
    // come from the milliseconds in "dDate".
    if (at.isValid()) {
        dateText = at.date().toString(settings->getDateFormat());
        timeText = at.time().toString(settings->getTimeFormat());
    } else {
        const QString msecs = e.value(QLatin1String("dDate")).toString();
        dateText = settings->msecsToDisplayText(msecs, false);
        timeText = Settings::msecsToDateTime(msecs).time().toString(Qt::TextDate);
    }
    auto *cell = new UITableViewCellCommon3Column();
    cell->setText(0, dateText);
    cell->setText(1, timeText);
    // Not stored: whatever its value says (an empty one reads as Lo), it is no reading of the pet.
    cell->setText(2,
        m_refused.contains(row)
            ? tr("DATA_IMPORT_RESULT_REFUSED_ROW")
            : settings->formatGlucose(e.value(QLatin1String("glucose_data")).toString(),
                e.value(QLatin1String("flag_hilo")).toString(), e.value(QLatin1String("flag_ketone")).toString()));
    return cell;
}

bool dataimportcompleteview::canEditRowAtIndex(int)
{
    return false;
}

void dataimportcompleteview::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << style << row;
}

int dataimportcompleteview::heightForRowAtIndex(int)
{
    return 30;
}

int dataimportcompleteview::heightForHeader()
{
    return 0;
}

QWidget *dataimportcompleteview::viewForHeader()
{
    auto *header = new UITableViewHeaderCommon3Column();
    header->setText(0, tr("DATA_DOWNLOAD_DATE"));
    header->setText(1, tr("DATA_DOWNLOAD_TIME"));
    header->setText(2,
        tr("DATA_DOWNLOAD_BLOOD_GLUCOSE") + QLatin1Char('(') + Settings::instance()->getGlucoseUnit()
            + QLatin1Char(')'));
    return header;
}

void dataimportcompleteview::didSelectRowAtIndex(int row)
{
    qDebug() << row;
}

void dataimportcompleteview::didDeselectRowAtIndex(int row)
{
    qDebug() << row;
}
