/*
 * Shows readings in a table that asks this widget, as its delegate, for the rows, cells and
 * heading. The marks are kept in dataList, where each reading's "checked" is "2" or "0", and
 * checkedCount follows them so that the heading's box can tell when all are checked. A click on a
 * row's box changes one reading, while the heading's box and setMarks rewrite them all and reload
 * the table, which builds its cells from dataList again. Refusals are kept apart, by row number.
 * The readings have to be set before marks or refusals, since both are matched to them by
 * position.
 */
#include "GlucosedownloadList.h"

#include "DownloadRules.h"
#include "app/Settings.h"
#include "ui_GlucosedownloadList.h"
#include "uikit/KitInput.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon5Column.h"
#include "uikit/UITableViewHeaderCommon5Column.h"

#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QMap>

namespace {

// The gradient's stops at 0.2 and 0.21 lie so close together that they draw a darker band over the
// top fifth instead of a blend. The font family of the settings takes the place of %1.
QString petChooserStyle()
{
    const QString family = Settings::instance()->fontFamily();
    return QStringLiteral("QComboBox { combobox-popup: 0; "
                          "color: #7d4a69; font: 16px; font-family: %1; padding-left: 8px; "
                          "padding-right: 8px; border: 1px solid darkgray; border-radius: 7px; min-height: 27px; "
                          "max-height: 27px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dcdcdf, "
                          "stop:0.2 #dcdcdf, stop:0.21 #f5f5f5, stop:1 #f5f5f5); }"
                          "QComboBox:disabled { background: #dcdcdf; color: #868787; }"
                          "QComboBox::drop-down { width: 27px; height: 27px; border: 0px; }"
                          "QComboBox::down-arrow { image: url(:/images/common/icon/arrow_normal.png); }"
                          "QComboBox::down-arrow:hover, QComboBox::down-arrow:pressed "
                          "{ image: url(:/images/common/icon/arrow_over.png); }"
                          "QComboBox QAbstractItemView { color: #7d4a69; selection-background-color: rgb(151, 85, "
                          "125); selection-color: white; background-color: rgb(245, 245, 245); "
                          "border: 1px solid darkgray; outline: 0px; }")
        .arg(family);
}

} // namespace

GlucosedownloadList::GlucosedownloadList(QWidget *parent)
    : QWidget(parent)
    , tableView(nullptr)
    , ui(new Ui::GlucosedownloadList)
{
    ui->setupUi(this);
    // Made without a parent; adding it to the layout below gives it one.
    tableView = new UITableView(nullptr);
    tableView->setDelegate(this);
    tableView->setMinimumHeight(90);
    ui->verticalLayout->addWidget(tableView);
    ui->comboBox_pet->setStyleSheet(petChooserStyle());
    // A long name shows its start and "…" in the room the list has: asking
    // for the whole name's width pushed the list past the dialog's edge,
    // the glucose column and the chooser's arrow out of sight.
    ui->comboBox_pet->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->comboBox_pet->setMinimumContentsLength(8);
    // Scrolling the page over a list must never give its readings to another pet.
    KitInput::ignoreWheelUnlessFocused(ui->comboBox_pet);
    m_refusalNotice = new QLabel(this);
    m_refusalNotice->setObjectName(QStringLiteral("refusalNotice"));
    // Plain text keeps a reason that holds "<" from being read as markup.
    m_refusalNotice->setTextFormat(Qt::PlainText);
    m_refusalNotice->setStyleSheet(QStringLiteral("color: rgb(236, 0, 0); font: 13px;"));
    m_refusalNotice->hide();
    ui->verticalLayout_2->insertWidget(1, m_refusalNotice);
}

GlucosedownloadList::~GlucosedownloadList()
{
    // The table asks its delegate while it goes; it must go first.
    delete tableView;
    tableView = nullptr;
    delete ui;
}

QComboBox *GlucosedownloadList::petChooser() const
{
    return ui->comboBox_pet;
}

// Call it once per list: the names are appended to the chooser, and item i there has to stay entry
// i of petList. The count starts at 0, so the readings are expected to come unmarked.
void GlucosedownloadList::setData(int breedCode, QJsonArray pets, QJsonArray readings)
{
    breed = breedCode;
    dataList = readings;
    checkedCount = 0;
    petList = pets;
    for (const QJsonValue &pet : qAsConst(petList))
        ui->comboBox_pet->addItem(pet.toObject().value(QStringLiteral("pet_name")).toString());
    ui->comboBox_pet->setCurrentIndex(0);
}

QString GlucosedownloadList::selectedPetIdx() const
{
    // The index is -1 when the chooser has no pets, and the caller then gets an empty string.
    const int index = ui->comboBox_pet->currentIndex();
    if (index < 0 || index >= petList.size())
        return QString();
    return petList.at(index).toObject().value(QStringLiteral("pet_idx")).toString();
}

void GlucosedownloadList::choosePet(const QString &petIdx)
{
    // An entry without a "pet_idx" reads as an empty string too, so an empty argument would match
    // it. An id that is not found leaves the choice as it is.
    if (petIdx.isEmpty())
        return;
    for (int i = 0; i < petList.size(); ++i) {
        if (petList.at(i).toObject().value(QStringLiteral("pet_idx")).toString() == petIdx) {
            ui->comboBox_pet->setCurrentIndex(i);
            return;
        }
    }
}

void GlucosedownloadList::setMarks(const QList<bool> &marked)
{
    checkedCount = 0;
    for (int r = 0; r < dataList.size(); ++r) {
        QJsonObject reading = dataList.at(r).toObject();
        // Rows past the end of the list count as unchecked: three readings with the marks true,
        // false become "2", "0", "0", and the count is 1.
        const bool checked = marked.value(r);
        reading.insert(QStringLiteral("checked"), checked ? QStringLiteral("2") : QStringLiteral("0"));
        // The object taken from the array is a copy, so the change is lost unless it is put back.
        dataList.replace(r, reading);
        checkedCount += checked;
    }
    // There is no heading until viewForHeader has run. With no rows, 0 == 0 would check its box,
    // hence the test for an empty list.
    if (headerView)
        headerView->setChecked(!dataList.isEmpty() && checkedCount == dataList.size());
    tableView->reloadData();
}

void GlucosedownloadList::setRefusals(const QStringList &reasons)
{
    m_refusals = reasons;
    // Built from the codes just stored and the rows in dataList, so codes beyond the last reading
    // do not show in it.
    const QString notice = refusalNotice();
    m_refusalNotice->setText(notice);
    m_refusalNotice->setVisible(!notice.isEmpty());
    tableView->reloadData();
}

// Counts by the text shown and not by the code, so two different unknown codes share one entry.
// The codes "time", "", "value", "time" give the time reason with (2), then the value reason with
// (1).
QString GlucosedownloadList::refusalNotice() const
{
    // Each reason once, in row order, with the number of rows it holds back.
    QStringList reasons;
    // A QMap sorts by its keys; the separate list is what keeps the order of the rows.
    QMap<QString, int> counts;
    for (int r = 0; r < dataList.size(); ++r) {
        const QString reason = refusalText(r);
        if (reason.isEmpty())
            continue;
        // Has to be asked before the count goes up, since operator[] inserts the missing key.
        if (!counts.contains(reason))
            reasons << reason;
        ++counts[reason];
    }
    if (reasons.isEmpty())
        return QString();
    // The count is looked up before the suffix is added, while the text is still the key in the
    // map.
    for (QString &reason : reasons)
        reason += QStringLiteral(" (%1)").arg(counts.value(reason));
    return tr("DATA_DOWNLOAD_NOT_STORED").arg(reasons.join(QStringLiteral(", ")));
}

QString GlucosedownloadList::refusalText(int row) const
{
    // A row beyond the stored codes yields an empty string, so before any refusals are set every
    // row counts as not refused.
    const QString code = m_refusals.value(row);
    return code.isEmpty() ? QString() : refusalTextFor(code);
}

QString GlucosedownloadList::refusalTextFor(const QString &code)
{
    if (code == QLatin1String("pet"))
        return tr("DATA_DOWNLOAD_REFUSED_PET");
    if (code == QLatin1String("value"))
        return tr("DATA_DOWNLOAD_REFUSED_VALUE");
    if (code == QLatin1String("time"))
        return tr("DATA_DOWNLOAD_REFUSED_TIME");
    if (code == QLatin1String("unit"))
        return tr("DATA_DOWNLOAD_REFUSED_UNIT");
    if (code == QLatin1String("form"))
        return tr("DATA_DOWNLOAD_REFUSED_FORM");
    // A code not listed above still gets a general text, so its row is marked and counted like the
    // others.
    return tr("DATA_DOWNLOAD_REFUSED");
}

// The numbers ascend and are positions in the array given to setData, because changing a mark
// replaces a reading in place.
QList<int> GlucosedownloadList::checkedRows() const
{
    QList<int> rows;
    for (int r = 0; r < dataList.size(); ++r) {
        if (dataList.at(r).toObject().value(QStringLiteral("checked")).toString() == QLatin1String("2"))
            rows.append(r);
    }
    return rows;
}

QString GlucosedownloadList::speciesText() const
{
    // The number shown is what is left after the species' base: 13 gives the dog word and 3, 22
    // the cat word and 2.
    if (breed <= 20)
        return tr("PET_SPEICES_DOG") + QString::number(breed - 10);
    return tr("PET_SPEICES_CAT") + QString::number(breed - 20);
}

int GlucosedownloadList::numberOfRows()
{
    return dataList.size();
}

// Builds a new cell from dataList at each call, so what has to outlast a reload must be stored
// there or in a member. The row must be within the list.
QWidget *GlucosedownloadList::cellForRowAtIndex(int row)
{
    const QJsonObject reading = dataList.at(row).toObject();
    Settings *settings = Settings::instance();
    auto *cell = new UITableViewCellCommon5Column(nullptr);

    QString dateText, timeText;
    const QDateTime time = QDateTime::fromString(reading.value(QStringLiteral("time")).toString(), Qt::ISODate);
    if (Settings::isValidDateTime(time)) {
        // The meter's own wall-clock time, as it wrote it.
        dateText = time.date().toString(settings->getDateFormat());
        timeText = time.time().toString(settings->getTimeFormat());
    } else {
        // Without a valid "time" the date is taken from "dDate", and the time column stays empty.
        dateText = settings->msecsToDisplayText(reading.value(QStringLiteral("dDate")).toString(), false);
    }
    const QString glucose = settings->formatGlucose(reading.value(QStringLiteral("glucose_data")).toString(),
        reading.value(QStringLiteral("flag_hilo")).toString(), reading.value(QStringLiteral("flag_ketone")).toString());

    cell->setText(0, speciesText());
    const QString refusal = refusalText(row);
    if (!refusal.isEmpty()) {
        // A row the agent refused stays, marked, with its reason at hand.
        QLabel *species = cell->columnLabel(0);
        species->setStyleSheet(QStringLiteral("color: rgb(236, 0, 0);"));
        cell->setToolTip(KitInput::plainToolTip(refusal));
        // A tip takes the dialog's see-through background, which shows black
        // on most desktops: it gets a background of its own.
        cell->setStyleSheet(
            QStringLiteral("QToolTip { color: #000000; background-color: #ffffff; border: 1px solid #ce93b1; }"));
    }
    cell->setText(1, dateText);
    cell->setText(2, timeText);
    // Covers cells made after the width was found; fitTimeColumn widens those already on screen.
    if (m_timeWidth > 0)
        cell->columnLabel(2)->setFixedWidth(m_timeWidth);
    cell->setText(3, glucose);
    // Set before the signal is connected, so that filling a cell does not run
    // checkBoxStateChanged.
    cell->setChecked(reading.value(QStringLiteral("checked")).toString() == QLatin1String("2"));
    connect(
        cell, &UITableViewCellCommon5Column::checkBoxStateChanged, this, &GlucosedownloadList::checkBoxStateChanged);
    return cell;
}

void GlucosedownloadList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitTimeColumn();
}

void GlucosedownloadList::fitTimeColumn()
{
    // Once: the font and the format stay while the list lives.
    if (!headerView || m_timeWidth > 0)
        return;
    QLabel *heading = headerView->columnLabel(2);
    // The time is written as QTime writes it: in the system's locale.
    const int width = DownloadRules::timeColumnWidth(heading->fontMetrics(), Settings::instance()->getTimeFormat(),
        QLocale::system(), heading->minimumWidth(), heading->margin());
    // A width above 0 also marks the work as done. If the heading was missing, it stays 0 and the
    // next show tries again.
    m_timeWidth = width;
    heading->setFixedWidth(width);
    for (UITableViewCellAbstract *cell : tableView->visibleCells()) {
        // Cells of another class have no such column and are passed over.
        if (auto *row = qobject_cast<UITableViewCellCommon5Column *>(cell))
            row->columnLabel(2)->setFixedWidth(width);
    }
}

bool GlucosedownloadList::canEditRowAtIndex(int)
{
    return false;
}

// Nothing to commit, as canEditRowAtIndex refuses every row.
void GlucosedownloadList::commitEditRowAtIndex(TableViewEditingStyle, int) { }

int GlucosedownloadList::heightForRowAtIndex(int)
{
    return 30;
}

int GlucosedownloadList::heightForHeader()
{
    return 0;
}

// Keeps the new heading in headerView, where the mark and width code finds it. The glucose unit is
// read here only, so the title keeps the unit in use when the heading was made.
QWidget *GlucosedownloadList::viewForHeader()
{
    headerView = new UITableViewHeaderCommon5Column(nullptr);
    headerView->setText(0, tr("PET_SPEICES"));
    headerView->setText(1, tr("DATA_DOWNLOAD_DATE"));
    headerView->setText(2, tr("DATA_DOWNLOAD_TIME"));
    headerView->setText(
        3, tr("DATA_DOWNLOAD_BLOOD_GLUCOSE") + QStringLiteral("(") + Settings::instance()->getGlucoseUnit() + ")");
    connect(headerView, &UITableViewHeaderCommon5Column::checkBoxStateChanged, this,
        &GlucosedownloadList::headercheckBoxStateChanged);
    return headerView;
}

// Selecting a row leaves its mark alone; only the check boxes and setMarks change marks.
void GlucosedownloadList::didSelectRowAtIndex(int row)
{
    qDebug() << "row" << row;
}

void GlucosedownloadList::didDeselectRowAtIndex(int) { }

void GlucosedownloadList::checkBoxStateChanged(int rowIndex, int columnIndex)
{
    if (rowIndex < 0 || rowIndex >= dataList.size())
        return;
    QJsonObject reading = dataList.at(rowIndex).toObject();
    const bool wasChecked = reading.value(QStringLiteral("checked")).toString() == QLatin1String("2");
    // The second argument is read as the state of the box: 2, the value of Qt::Checked, marks the
    // row and any other value unmarks it.
    const bool checked = columnIndex == 2;
    reading.insert(QStringLiteral("checked"), checked ? QStringLiteral("2") : QStringLiteral("0"));
    dataList.replace(rowIndex, reading);
    // The count moves only when the mark really changes, so a repeated signal does not count a row
    // twice. With 2 of 3 rows checked, checking the last gives 3 and checks the heading's box;
    // unchecking one gives 2 and clears it.
    if (checked && !wasChecked)
        ++checkedCount;
    else if (!checked && wasChecked)
        --checkedCount;
    // No test for an empty list is needed here: a valid row index means there is at least one
    // reading.
    if (headerView)
        headerView->setChecked(checkedCount == dataList.size());
}

// Gives all rows the state of the heading's box, refused ones included. Counting anew from 0 ends
// at the number of rows or at 0, whatever the count was before.
void GlucosedownloadList::headercheckBoxStateChanged(int value)
{
    checkedCount = 0;
    for (int r = 0; r < dataList.size(); ++r) {
        QJsonObject reading = dataList.at(r).toObject();
        reading.insert(QStringLiteral("checked"), value == 2 ? QStringLiteral("2") : QStringLiteral("0"));
        if (value == 2)
            ++checkedCount;
        dataList.replace(r, reading);
    }
    // The cells on screen still show the old marks until they are built again from dataList.
    tableView->reloadData();
}
