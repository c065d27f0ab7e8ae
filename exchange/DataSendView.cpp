/*
 * Runs a dialog in which the user picks a period, a format and a folder and exports the current
 * pet's readings. applyPeriod and calenderRangeChanged keep the calendar, the period buttons and
 * the recent-export settings in step; at export a selected "All Data" button overrides the
 * calendar. XLS and CSV go straight from on_click_export to a maker; JPG and PDF first ask the
 * logbook for a count and go on only when it is not zero. Both ways end in exportComplete, which
 * releases the maker and shows the error or closes the dialog.
 */
#include "DataSendView.h"

#include "DataMakerModel.h"
#include "ExchangeButtons.h"
#include "app/DayBounds.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "logbook/ReadingSpanQuery.h"
#include "reports/PDFMakerModel.h"
#include "ui_DataSendView.h"
#include "uikit/KitInput.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>

namespace {

// One flag for the whole process: setOpensFolder changes it for dialogs already open as well as
// later ones.
bool opensFolder = true;

// The period codes in button order: days before the end date, then all data.
const int kPeriodCodes[] = { 0, 2, 6, 13, 29, 59, 89, 20000 };
// Must stay in step, entry for entry, with kPeriodCodes and with the button, layout and slot
// arrays of the constructor, which share one index. The keys are only marked here and go through
// tr() when the buttons are made.
const char *const kPeriodKeys[] = { QT_TR_NOOP("DATA_EXPORT_SELCET_1DAY"), QT_TR_NOOP("DATA_EXPORT_SELCET_3DAYS"),
    QT_TR_NOOP("DATA_EXPORT_SELCET_7DAYS"), QT_TR_NOOP("DATA_EXPORT_SELCET_14DAYS"),
    QT_TR_NOOP("DATA_EXPORT_SELCET_30DAYS"), QT_TR_NOOP("DATA_EXPORT_SELCET_60DAYS"),
    QT_TR_NOOP("DATA_EXPORT_SELCET_90DAYS"), QT_TR_NOOP("REPORT_SELECT_ALL_DATA") };
const QColor kProgressColor(0, 0, 4);

// The documents folder the dialog offers by itself need not exist on a fresh
// home: it is made then, or the home folder takes its place.
QString readyDefaultFolder(const QString &path)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Only a missing documents folder is made. Another path comes back unchanged even if it does
    // not exist, and on_click_export then refuses it. cleanPath lets "/home/u/Documents/" match
    // "/home/u/Documents".
    if (path.isEmpty() || documents.isEmpty() || QDir::cleanPath(path) != QDir::cleanPath(documents)
        || QDir(path).exists())
        return path;
    if (QDir().mkpath(path))
        return path;
    qWarning() << "the documents folder could not be made:" << path << "- exporting to the home folder";
    return QDir::homePath();
}

} // namespace

// from and to may be null and are copied, so the caller keeps its own. type is 1 to 4 for a fixed
// format, or 0 for the one saved last; any other value leaves the radio group as it was made.
DataSendView::DataSendView(int type, const QDate *from, const QDate *to, int durationIndex, QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::DataSendView)
    , initialFrom(from ? new QDate(*from) : nullptr)
    , initialTo(to ? new QDate(*to) : nullptr)
    , durationIndex(durationIndex)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    Settings *settings = Settings::instance();
    m_span = new ReadingSpanQuery(this);
    connect(m_span, &ReadingSpanQuery::known, this, &DataSendView::showSpan);

    calendar = new UICalendarFromToView(30, this);
    ui->calendarLayout->addWidget(calendar);
    calendar->setToDate(QDate::currentDate());
    if (initialFrom)
        calendar->setFromDate(*initialFrom);
    if (initialTo)
        calendar->setToDate(*initialTo);
    // Connected after the starting dates are set, so that setting them cannot run
    // calenderRangeChanged, which would save them as the user's own range with the code -1.
    connect(calendar, SIGNAL(rangeChanged(QDate, QDate)), this, SLOT(calenderRangeChanged(QDate, QDate)));

    exportButton = ExchangeButtons::iconButton(QStringLiteral(":/images/data_management/icon_exportData.png"), this);
    ui->exportBtnLayout->addWidget(exportButton);

    folderButton = ExchangeButtons::folderButton(tr("DATA_EXPORT_FILE_PATH"), this);
    ui->btn_setpath_Layout->addWidget(folderButton);

    // Addresses of the members, so that one loop can both build the buttons and fill the named
    // pointers.
    UiHIconTextButton **buttons[] = { &period1Button, &period3Button, &period7Button, &period14Button, &period30Button,
        &period60Button, &period90Button, &periodAllButton };
    QVBoxLayout *layouts[] = { ui->pbnBtnLayout1, ui->pbnBtnLayout3, ui->pbnBtnLayout7, ui->pbnBtnLayout14,
        ui->pbnBtnLayout30, ui->pbnBtnLayout60, ui->pbnBtnLayout90, ui->pbnBtnLayoutall };
    for (int i = 0; i < 8; ++i) {
        auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/period_btn_normal.png"),
            QStringLiteral(":/images/common/button/period_btn_over.png"), false, true, this);
        button->setText(tr(kPeriodKeys[i]), 16);
        button->setTextStyleSheet(QStringLiteral("color: #501c3b; font: 16px;"));
        button->setOverTextStyleSheet(QStringLiteral("color: #ffffff; font: 16px;"));
        layouts[i]->addWidget(button);
        *buttons[i] = button;
    }

    ui->pathLineEdit->setText(settings->getRecentExportPath());

    // The list takes the order of kPeriodCodes. durationIndex, highlightPeriodButton and the slot
    // connections below all rely on that position.
    for (UiHIconTextButton **button : buttons)
        periodButtonList.append(*button);
    for (UiHIconTextButton *button : qAsConst(periodButtonList))
        button->setSelected(false);
    // durationIndex is a position, not a period code: 2 selects the 7-day button, whose code is 6.
    // A value outside 0 to 7 selects none.
    if (durationIndex >= 0 && durationIndex <= 7)
        periodButtonList.at(durationIndex)->setSelected(true);

    fileTypeGroup = new UiRadio4Group(
        QStringLiteral("XLS"), QStringLiteral("CSV"), QStringLiteral("JPG"), QStringLiteral("PDF"), this);
    ui->radioGroupLayout->addWidget(fileTypeGroup);
    // A message that sends the user to Browse or to another format must not
    // lie over them and take their clicks while it shows.
    UIBalloonAlertView::keepClear(ui->filePathWidget);
    UIBalloonAlertView::keepClear(ui->fileFormatWidget);

    // With neither date given, the saved period wins: applyPeriod sets the highlight again from
    // the saved code, whatever durationIndex selected above.
    if (!initialFrom && !initialTo)
        applyPeriod(settings->getRecentExportDuration());

    if (type >= 1 && type <= 4) {
        fileTypeGroup->setChecked(type);
    } else if (type == 0) {
        // A saved text that is none of the four names changes nothing in the group.
        const QString saved = settings->getRecentExportType();
        if (saved == QLatin1String("CSV"))
            fileTypeGroup->setChecked(2);
        else if (saved == QLatin1String("JPG"))
            fileTypeGroup->setChecked(3);
        else if (saved == QLatin1String("PDF"))
            fileTypeGroup->setChecked(4);
        else if (saved == QLatin1String("XLS"))
            fileTypeGroup->setChecked(1);
    }

    // Connected only now, so that the preset above does not run on_click_type and replace the
    // saved format with the caller's.
    connect(fileTypeGroup, SIGNAL(radio1Toggled()), this, SLOT(on_click_type()));
    connect(fileTypeGroup, SIGNAL(radio2Toggled()), this, SLOT(on_click_type()));
    connect(fileTypeGroup, SIGNAL(radio3Toggled()), this, SLOT(on_click_type()));
    connect(fileTypeGroup, SIGNAL(radio4Toggled()), this, SLOT(on_click_type()));
    connect(folderButton, SIGNAL(onClickedButton()), this, SLOT(on_click_setpath()));
    connect(exportButton, SIGNAL(onClickedButton()), this, SLOT(on_click_export()));
    // These are slot names looked up at run time: a renamed slot still compiles here but its
    // button does nothing.
    const char *periodSlots[] = { SLOT(on_click_period_1()), SLOT(on_click_period_3()), SLOT(on_click_period_7()),
        SLOT(on_click_period_14()), SLOT(on_click_period_30()), SLOT(on_click_period_60()), SLOT(on_click_period_90()),
        SLOT(on_click_period_all()) };
    for (int i = 0; i < 8; ++i)
        connect(periodButtonList.at(i), SIGNAL(onClickedButton()), this, periodSlots[i]);

    setStyleSheet(settings->styleSheet());
    ui->pathLineEdit->setStyleSheet(QStringLiteral("color: #501c3b;font: 16px;") + QStringLiteral("font-family: ")
        + settings->fontFamily() + QLatin1Char(';')
        + QStringLiteral("padding-right: 5px; padding-left: 5px;border: 1px solid darkgray; border-radius: "
                         "7px;min-height: 27px; max-height: 27px;"));
    calendar->setButtonStyleSheet(QStringLiteral(
        "QPushButton {min-height: 30px; max-height: 30px; border: 2px solid #ce93b1; border-radius: 15px; "
        "color: #501c3b; font: 16px; font-family: 'Arial Unicode MS'; "
        "background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #c0bcbe, stop: 0.2 #c0bcbe, "
        "stop: 0.2 #e7e7e7, stop: 1.0 #e7e7e7);}"
        "QPushButton::menu-indicator {image: url(:/images/common/icon/calendar_normal.png); width: 30px; "
        "height: 30px; subcontrol-position: right center; subcontrol-origin: padding;}"
        "QPushButton::menu-indicator:hover {image: url(:/images/common/icon/calendar_over.png);}"
        "QPushButton::menu-indicator:pressed {image: url(:/images/common/icon/calendar_over.png);}"));

    // petIndexList holds the pet's row, which is what the report maker gets, while the logbook
    // request sends currentPetIdx(). Without a pet the list stays empty and on_click_export stops
    // there.
    const int row = VetData::instance()->currentPetIndex();
    if (row >= 0)
        petIndexList.append(row);
    // applyPeriod does not ask for the span itself, so a dialog that opens on "All Data" has to
    // ask here, once the button's state is final.
    if (periodAllButton->isSelected())
        showAllDataSpan();
}

DataSendView::~DataSendView()
{
    // An export still waiting for its reply or writer ends on its own.
    for (DataMakerModel *maker : { static_cast<DataMakerModel *>(csvMaker), static_cast<DataMakerModel *>(xlsMaker) }) {
        // The two data makers are created without a parent, so deleting the dialog does not delete
        // them.
        if (maker) {
            // Cuts the link to exportComplete first; the maker then removes itself on completion,
            // through deleteLater because it is still emitting at that moment.
            disconnect(maker, nullptr, this, nullptr);
            connect(maker, &DataMakerModel::complete, maker, &QObject::deleteLater);
        }
    }
    delete initialFrom;
    delete initialTo;
    delete ui;
}

void DataSendView::setOpensFolder(bool open)
{
    opensFolder = open;
}

// Left empty so that UIDialog's own painting does not run; the child widgets still paint
// themselves.
void DataSendView::paintEvent(QPaintEvent *) { }

void DataSendView::showBalloon(const QString &text, int durationMs)
{
    UIBalloonAlertView::showMessage(text, 0, durationMs, false, 14);
}

// The folder is named with the way out: it may be one this user may not
// write, such as another user's kept in settings made before.
void DataSendView::showWriteFailed()
{
    // Both completion paths set m_lastFilePath before they call this.
    qWarning() << "export file could not be written:" << m_lastFilePath << "in" << exportPath;
    showBalloon(tr("DATA_EXPORT_FILE_WRITE_FAIL_FOLDER_POPUP").arg(QDir::toNativeSeparators(exportPath)), 5000);
}

// The span is asked for last: showSpan takes an answer only while the "All Data" button is
// selected, and applyPeriod is what selects it.
void DataSendView::choosePeriod(int code)
{
    Settings::instance()->setRecentExportDuration(code);
    applyPeriod(code);
    if (code == 20000)
        showAllDataSpan();
}

void DataSendView::showAllDataSpan()
{
    m_span->ask();
}

void DataSendView::showSpan(const QDate &from, const QDate &to)
{
    // The answer may come after the user has picked another period; it must not move that period's
    // dates.
    if (periodAllButton->isSelected())
        calendar->setRange(from, to);
}

void DataSendView::on_click_period_1()
{
    choosePeriod(0);
}

// Both end days count, so each code is one less than the days on the button: with an end of 10
// May, code 2 gives 8, 9 and 10 May.
void DataSendView::on_click_period_3()
{
    choosePeriod(2);
}

void DataSendView::on_click_period_7()
{
    choosePeriod(6);
}

void DataSendView::on_click_period_14()
{
    choosePeriod(13);
}

void DataSendView::on_click_period_30()
{
    choosePeriod(29);
}

void DataSendView::on_click_period_60()
{
    choosePeriod(59);
}

void DataSendView::on_click_period_90()
{
    choosePeriod(89);
}

// 20000 is a marker that applyPeriod and choosePeriod compare with; it is not subtracted from a
// date.
void DataSendView::on_click_period_all()
{
    choosePeriod(20000);
}

// Sets the calendar for a code, saves the resulting dates and highlights the button. -1 stands for
// a range the user picked in the calendar and brings back its saved dates.
void DataSendView::applyPeriod(int code)
{
    Settings *settings = Settings::instance();
    if (code == -1) {
        calendar->setFromDate(settings->getRecentExportFromDate());
        calendar->setToDate(settings->getRecentExportToDate());
    } else if (code == 20000) {
        // Today stands in both fields only until the span of the readings arrives.
        calendar->setFromDate(QDate::currentDate());
        calendar->setToDate(QDate::currentDate());
    } else {
        // The period ends on the saved end date, which need not be today: after a range that ended
        // on 10 May, the 7-day button (code 6) gives 4 to 10 May.
        const QDate end = settings->getRecentExportToDate();
        calendar->setToDate(end);
        calendar->setFromDate(end.addDays(-code));
    }
    exportButton->setEnabled(true);
    settings->setRecentExportPeriod(calendar->fromDate(), calendar->toDate());
    highlightPeriodButton(code);
}

void DataSendView::highlightPeriodButton(int code)
{
    // A span still asked for belongs to "All Data" only.
    if (code != 20000)
        m_span->drop();
    // The codes differ from one another, so at most one button is selected. -1 matches none, which
    // is how a hand-picked range looks.
    for (int i = 0; i < periodButtonList.size(); ++i)
        periodButtonList.at(i)->setSelected(kPeriodCodes[i] == code);
}

// A range picked by hand replaces the period buttons. With "All Data" deselected too, the export
// uses these dates, and the saved -1 makes the next dialog opened without dates restore them.
void DataSendView::calenderRangeChanged(QDate from, QDate to)
{
    m_span->drop();
    for (UiHIconTextButton *button : qAsConst(periodButtonList))
        button->setSelected(false);
    Settings *settings = Settings::instance();
    settings->setRecentExportDuration(-1);
    settings->setRecentExportPeriod(from, to);
}

void DataSendView::on_click_setpath()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, tr("DATA_EXPORT_FILE_PATH"), ui->pathLineEdit->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    // An empty result means the user cancelled; the old path then stays. Only a folder chosen here
    // is saved in the settings, a typed one is not.
    if (!folder.isEmpty()) {
        ui->pathLineEdit->setText(folder);
        ui->pathLineEdit->setToolTip(KitInput::plainToolTip(folder));
        Settings::instance()->setRecentExportPath(folder);
        // From here on on_click_export takes the path as it stands and makes no folder for it.
        m_pathFromUser = true;
    }
    exportButton->setEnabled(true);
}

// No connect in the constructor names this slot: it follows Qt's on_object_signal pattern for
// connecting by name, so its name matters. textEdited comes from typing only, so the setText calls
// of this class do not mark the path as the user's.
void DataSendView::on_pathLineEdit_textEdited(const QString &)
{
    m_pathFromUser = true;
    exportButton->setEnabled(true);
}

void DataSendView::on_click_type()
{
    // In the order of the radio buttons, which count from 1. The constructor compares the saved
    // setting with these same names.
    static const char *const types[] = { "XLS", "CSV", "JPG", "PDF" };
    for (int i = 1; i <= 4; ++i) {
        if (fileTypeGroup->isChecked(i)) {
            Settings::instance()->setRecentExportType(QLatin1String(types[i - 1]));
            return;
        }
    }
}

void DataSendView::setExportEnabled(bool enabled)
{
    exportButton->setEnabled(enabled);
}

// At most one of the two is set, as on_click_export starts nothing while one runs. Null means
// neither runs; pdfMaker is a separate type and is checked on its own.
DataMakerModel *DataSendView::runningMaker() const
{
    if (csvMaker)
        return csvMaker;
    return xlsMaker;
}

void DataSendView::on_click_export()
{
    if (runningMaker() || pdfMaker)
        return; // one export at a time
    if (petIndexList.isEmpty()) {
        if (!saidWhyNoPet())
            showBalloon(tr("DATA_EXPORT_SELECT_USER_INVALID_POPUP"));
        return;
    }
    exportPath = ui->pathLineEdit->text();
    if (!m_pathFromUser) {
        exportPath = readyDefaultFolder(exportPath);
        // Written back so that the user sees the home folder when it took the place of the
        // documents folder.
        ui->pathLineEdit->setText(exportPath);
    }
    // The empty path needs its own test: QDir takes it as the current directory, which exists.
    if (exportPath.isEmpty() || !QDir(exportPath).exists()) {
        showBalloon(tr("DATA_EXPORT_SELECT_CHECK_DIRECTORY_POPUP"));
        return;
    }
    const bool csv = fileTypeGroup->isChecked(2);
    if (csv || fileTypeGroup->isChecked(1)) {
        exportProgress = new UIAlertView(UIAlertView::ProgressRing, kProgressColor);
        exportProgress->showAlert();
        DataMakerModel *maker;
        if (csv)
            maker = csvMaker = new CSVMakerModel(exportPath);
        else
            maker = xlsMaker = new XLSMakerModel(exportPath);
        // For "All Data" the maker gets a fixed pair of dates, since the calendar may still show
        // only today. Otherwise the end is moved a day on: 4 to 10 May is passed as 4 and 11 May,
        // so the whole of 10 May lies before the end.
        if (periodAllButton->isSelected())
            maker->setPeriod(QDate(1, 1, 1), QDate(1, 1, 1));
        else
            maker->setPeriod(calendar->fromDate(), calendar->toDate().addDays(1));
        // Both connections come before startExport, so that a signal sent during the start is not
        // lost.
        connect(maker, SIGNAL(progress(float)), exportProgress, SLOT(setProgress(float)));
        connect(maker, SIGNAL(complete(bool)), this, SLOT(exportComplete(bool)));
        // Nothing runs after a failed start, so exportComplete cannot be relied on to clean up:
        // the overlay, the maker and both pointers are dealt with here. A plain delete will do, as
        // this is not called from the maker's signal.
        if (!maker->startExport()) {
            exportProgress->onClose();
            delete maker;
            csvMaker = nullptr;
            xlsMaker = nullptr;
            saidWhyNoPet();
        }
        return;
    }
    // The count comes first for a report, so that a period without readings ends in a message and
    // not in a report.
    if (fileTypeGroup->isChecked(3) || fileTypeGroup->isChecked(4))
        checkDataforReport();
}

bool DataSendView::saidWhyNoPet()
{
    // No pet for want of the owner and pet lists is no pet left unchosen:
    // their load failed, or the file they came from was removed. A failure
    // that lasts says its reason here.
    if (!VetData::instance()->listsMissing())
        return false;
    PopupHandler::instance()->checkReply(nullptr, QString());
    return true;
}

void DataSendView::checkDataforReport()
{
    // No maker exists until the reply is in, so the check at the top of on_click_export would not
    // see this request; the button is disabled instead.
    exportButton->setEnabled(false);
    QJsonObject params { { QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx() },
        { QStringLiteral("order"), QStringLiteral("des") },
        { QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit() } };
    // "All Data" sends a day count of -1 in place of dates.
    if (periodAllButton->isSelected())
        params.insert(QStringLiteral("days"), QStringLiteral("-1"));
    else
        DayBounds::insertPeriod(params, calendar->fromDate(), calendar->toDate());
    const QJsonObject request { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getLogbook1") }, { QStringLiteral("data"), QJsonArray { params } } };
    qDebug().noquote() << QJsonDocument(request).toJson(QJsonDocument::Compact);
    auto *client = new SLObject();
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(checkDataforReport_finished(QJsonObject *)));
    // A read the user waits on behind the overlay: past the bound it ends, so
    // the output does not start by itself much later.
    client->setEndsAtBound(true);
    client->sendJsonCmd(request);
}

void DataSendView::checkDataforReport_finished(QJsonObject *data)
{
    // Done before the early returns, so that a failed request or an empty period leaves the dialog
    // ready for another try.
    exportButton->setEnabled(true);
    // The agent's own failure holds no count: it is said, not taken for a
    // period without readings.
    if (!RecordReply::loaded(data)) {
        PopupHandler::instance()->checkReply(data, QStringLiteral("getLogbook1"));
        return;
    }
    // The count is read as text: "12" gives 12. A missing object, a missing count or one sent as a
    // JSON number gives an empty text and so 0, which is treated as no readings.
    const int count = data->value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toString().toInt();
    if (count == 0) {
        showBalloon(tr("POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP"));
        return;
    }
    // The format is read again at the reply. The mode passed on is 2 for JPG and 1 for PDF, which
    // is not the radio position.
    if (fileTypeGroup->isChecked(3))
        startReportExport(2);
    else if (fileTypeGroup->isChecked(4))
        startReportExport(1);
}

void DataSendView::reportExportComplete(bool error)
{
    // A local pointer, because the member is cleared below while showFailure is still needed;
    // deleteLater keeps the object alive until control is back in the event loop.
    PDFMakerModel *const maker = pdfMaker;
    const PDFMakerModel::Outcome outcome = maker->outcome();
    m_lastReportFiles = maker->jpgFileList.isEmpty() ? maker->pdfFileList : maker->jpgFileList;
    // value(0) gives an empty path when no file was made.
    m_lastFilePath = m_lastReportFiles.value(0);
    // The maker is still inside its own signal.
    maker->deleteLater();
    pdfMaker = nullptr;
    if (exportProgress)
        exportProgress->onClose();
    // After an error the dialog stays open with its choices, so that the user can change the
    // folder or the period and export again.
    if (error) {
        if (outcome == PDFMakerModel::WriteFailed)
            showWriteFailed();
        else
            maker->showFailure();
        return;
    }
    if (opensFolder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(exportPath));
    close();
}

void DataSendView::startReportExport(int mode)
{
    exportProgress = new UIAlertView(UIAlertView::ProgressRing, kProgressColor);
    exportProgress->showAlert();
    pdfMaker = new PDFMakerModel(exportPath, PDFMakerModel::AllFlags, mode, this);
    // Null pointers stand for no date limits under "All Data".
    if (periodAllButton->isSelected()) {
        pdfMaker->setDateRange(nullptr, nullptr);
    } else {
        // These dates live only to the end of this block, so setDateRange must take their values
        // before it returns. Unlike the data makers' period, the end day is passed without the
        // extra day.
        const QDate from = calendar->fromDate();
        const QDate to = calendar->toDate();
        pdfMaker->setDateRange(&from, &to);
    }
    pdfMaker->setPetList(petIndexList);
    connect(pdfMaker, SIGNAL(progress(float)), exportProgress, SLOT(setProgress(float)));
    connect(pdfMaker, SIGNAL(complete(bool)), this, SLOT(exportComplete(bool)));
    pdfMaker->start();
}

// The makers of all four formats report here; a set pdfMaker tells a report from a data export.
void DataSendView::exportComplete(bool error)
{
    if (pdfMaker) {
        reportExportComplete(error);
        return;
    }
    // The outcome, the refusal and the path are copied out before the pointers are cleared, as the
    // messages below need them.
    DataMakerModel *maker = runningMaker();
    const DataMakerModel::Outcome outcome = maker ? maker->outcome() : DataMakerModel::Written;
    QJsonObject refusal = maker ? maker->refusal() : QJsonObject();
    if (maker)
        m_lastFilePath = maker->filePath();
    if (csvMaker) {
        // deleteLater, since this slot runs inside the maker's own signal. Clearing the pointer
        // lets the next export start.
        csvMaker->deleteLater();
        csvMaker = nullptr;
    }
    if (xlsMaker) {
        xlsMaker->deleteLater();
        xlsMaker = nullptr;
    }
    if (exportProgress)
        exportProgress->onClose();
    if (error) {
        switch (outcome) {
        case DataMakerModel::NoReply:
            PopupHandler::instance()->checkReply(nullptr, QString());
            break;
        case DataMakerModel::Refused:
            // The refusal is the reply itself, so checkReply gets it together with the name of the
            // command it answers.
            PopupHandler::instance()->checkReply(&refusal, QStringLiteral("getGlucosedata"));
            break;
        case DataMakerModel::WriteFailed:
            showWriteFailed();
            break;
        // An error with any other outcome is reported as a period without readings.
        default:
            showBalloon(tr("POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP"));
        }
        return;
    }
    // The folder is opened, not the file, and the dialog closes only after a success.
    if (opensFolder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(exportPath));
    close();
}
