#include "ViewReportMain.h"

#include "MailDialogView.h"
#include "PrintDialogView.h"
#include "ReportRules.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "exchange/DataSendView.h"
#include "graphs/AverageGlucoseAnalysis.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"
#include "logbook/UserDiaryList.h"
#include "logbook/UserLogBook.h"
#include "shell/ContentView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiHIconTextButton.h"
#include "ui_ViewReportMain.h"

#include <QDebug>
#include <QDir>
#include <QPixmap>

namespace {
const char *const kReportKeys[] = { QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_TREND_GRAPH"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_AVERAGE_ANALYSIS_GRAPH"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_DAILY_TREND_GRAPH"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_LOG_BOOK"), QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_DIARY_LIST") };
const char *const kReportClasses[] = { "TrendGraph", "AverageGlucoseAnalysis", "DailyTrendGraph", "UserLogBook",
    "UserDiaryList" };
const char *const kDurationKeys[] = { QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_1DAY"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_3DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_7DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_14DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_30DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_60DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_RECENT_90DAYS"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_ALL_DATA"),
    QT_TRANSLATE_NOOP("ViewReportMain", "REPORT_SELECT_PERIOD") };
const int kAllData = 7;
const int kSetPeriod = 8;

UiHIconTextButton *headerButton(const QString &normal, const QString &over, bool hasText)
{
    auto *button = new UiHIconTextButton(normal, over, true, hasText);
    button->setFixedSize(QPixmap(normal).size());
    return button;
}
} // namespace

ViewReportMain::ViewReportMain(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ViewReportMain)
{
    ui->setupUi(this);

    auto *mail = headerButton(QStringLiteral(":/images/report/button_email_normal.png"),
        QStringLiteral(":/images/report/button_email_over.png"), false);
    mail->setObjectName(QStringLiteral("mailHeaderButton"));
    ui->mailBtnLayout->addWidget(mail);
    connect(mail, &UiHIconTextButton::onClickedButton, this, &ViewReportMain::on_mailButton_clicked);
    auto *print = headerButton(QStringLiteral(":/images/report/button_printing_normal.png"),
        QStringLiteral(":/images/report/button_printing_over.png"), true);
    print->setObjectName(QStringLiteral("printHeaderButton"));
    ui->printBtnLayout->addWidget(print);
    connect(print, &UiHIconTextButton::onClickedButton, this, &ViewReportMain::on_printButton_clicked);
    auto *exportButton = headerButton(QStringLiteral(":/images/report/button_export_normal.png"),
        QStringLiteral(":/images/report/button_export_over.png"), true);
    exportButton->setObjectName(QStringLiteral("exportHeaderButton"));
    ui->exportBtnLayout->addWidget(exportButton);
    connect(exportButton, &UiHIconTextButton::onClickedButton, this, &ViewReportMain::on_exportButton_clicked);
    // Balloons come to rest below the header's buttons and the choosers
    // rather than over them.
    UIBalloonAlertView::keepClear(ui->widget);
    UIBalloonAlertView::keepClear(ui->widget_4);

    const QDate today = QDate::currentDate();
    setCalenderDate(today, today);
    for (const char *key : kReportKeys)
        ui->reportListComboBox->addItem(tr(key));
    for (const char *key : kDurationKeys)
        ui->reportDataDurationComboBox->addItem(tr(key));
    Settings *settings = Settings::instance();
    ui->reportDataDurationComboBox->setCurrentIndex(settings->reportDurationIndex());
    m_content = new ContentView(nullptr);
    ui->contentLayout->addWidget(m_content);
    ui->reportListComboBox->setCurrentIndex(settings->reportTypeIndex());
    if (ui->reportDataDurationComboBox->currentIndex() == kSetPeriod) {
        ui->calendarFromTo->setEnabled(true);
        setCalenderDate(settings->reportFromDate(), settings->reportToDate());
    } else {
        ui->calendarFromTo->setEnabled(false);
    }
    reportListIndexChanged(settings->reportTypeIndex());

    connect(ui->reportListComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &ViewReportMain::reportListIndexChanged);
    connect(ui->reportDataDurationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &ViewReportMain::reportDurationIndexChanged);
    connect(ui->calendarFromTo, &UICalendarFromToView::rangeChanged, this, &ViewReportMain::calenderRangeChanged);
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CALENDER_CHANGED"), "setCalenderDateFromGraph(QDate,QDate)");
}

ViewReportMain::~ViewReportMain()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CALENDER_CHANGED"));
    delete ui;
}

QPointF ViewReportMain::getDateRange(int index)
{
    if (index == kSetPeriod)
        return QPointF(ui->calendarFromTo->fromDate().toJulianDay(), ui->calendarFromTo->toDate().toJulianDay());
    const QPair<QDate, QDate> range = ReportRules::durationRange(index, QDate::currentDate());
    if (!range.first.isValid())
        return QPointF(0, 0);
    return QPointF(range.first.toJulianDay(), range.second.toJulianDay());
}

void ViewReportMain::loadReportContent(const QDate *from, const QDate *to)
{
    if (!m_reportView)
        return;
    const QByteArray name = m_reportView->metaObject()->className();
    if (name == "TrendGraph")
        static_cast<TrendGraph *>(m_reportView)->setDateRange(from, to);
    else if (name == "AverageGlucoseAnalysis")
        static_cast<AverageGlucoseAnalysis *>(m_reportView)->setDateRange(from, to);
    else if (name == "DailyTrendGraph")
        static_cast<DailyTrendGraph *>(m_reportView)->setDateRange(from, to);
    else if (name == "UserDiaryList")
        static_cast<UserDiaryList *>(m_reportView)->setDateRange(from, to, nullptr, nullptr);
    else if (name == "UserLogBook")
        static_cast<UserLogBook *>(m_reportView)->setDateRange(from, to);
}

void ViewReportMain::saveCalenderRange()
{
    Settings::instance()->setReportPeriod(ui->calendarFromTo->fromDate(), ui->calendarFromTo->toDate());
}

void ViewReportMain::reportListIndexChanged(int index)
{
    Settings::instance()->setReportTypeIndex(index);
    ui->reportDataDurationComboBox->setEnabled(true);
    const int duration = ui->reportDataDurationComboBox->currentIndex();
    const QPointF range = getDateRange(duration);
    const QDate from = QDate::fromJulianDay(qint64(range.x()));
    const QDate to = QDate::fromJulianDay(qint64(range.y()));
    if (index < 0 || index > 4)
        return;
    if (m_reportView && QByteArray(m_reportView->metaObject()->className()) == kReportClasses[index])
        return;
    QWidget *view = nullptr;
    switch (index) {
    case 0: view = new TrendGraph(0, nullptr); break;
    case 1: view = new AverageGlucoseAnalysis(nullptr); break;
    case 2: view = new DailyTrendGraph(nullptr); break;
    case 3: view = new UserLogBook(nullptr); break;
    default: view = new UserDiaryList(nullptr); break;
    }
    m_reportView = view;
    m_content->setContentView(view);
    if (duration == kAllData)
        loadReportContent(nullptr, nullptr);
    else
        loadReportContent(&from, &to);
    if (duration != kAllData && duration != kSetPeriod)
        setCalenderDate(from, to);
}

void ViewReportMain::reportDurationIndexChanged(int index)
{
    Settings::instance()->setReportDurationIndex(index);
    if (!m_reportView)
        return;
    const QPointF range = getDateRange(index);
    ui->calendarFromTo->setEnabled(false);
    if (index == kSetPeriod) {
        ui->calendarFromTo->setEnabled(true);
        saveCalenderRange();
        return;
    }
    if (index == kAllData) {
        loadReportContent(nullptr, nullptr);
        return;
    }
    const QDate from = QDate::fromJulianDay(qint64(range.x()));
    const QDate to = QDate::fromJulianDay(qint64(range.y()));
    loadReportContent(&from, &to);
    setCalenderDate(from, to);
}

void ViewReportMain::onClickedApplyBtn()
{
    saveCalenderRange();
    const QDate from = ui->calendarFromTo->fromDate();
    const QDate to = ui->calendarFromTo->toDate();
    loadReportContent(&from, &to);
}

void ViewReportMain::setCalenderDate(QDate from, QDate to)
{
    const bool blocked = ui->calendarFromTo->blockSignals(true);
    ui->calendarFromTo->setRange(from, to);
    ui->calendarFromTo->blockSignals(blocked);
}

void ViewReportMain::setCalenderDateFromGraph(QDate from, QDate to)
{
    if (ui->reportDataDurationComboBox->currentIndex() == kAllData)
        setCalenderDate(from, to);
}

void ViewReportMain::calenderRangeChanged(QDate from, QDate to)
{
    saveCalenderRange();
    loadReportContent(&from, &to);
}

void ViewReportMain::on_mailButton_clicked()
{
    const QDate from = ui->calendarFromTo->fromDate();
    const QDate to = ui->calendarFromTo->toDate();
    auto *dialog = new MailDialogView(&from, &to, ui->reportListComboBox->currentIndex(),
        ui->reportDataDurationComboBox->currentIndex(), nullptr);
    connect(dialog, &MailDialogView::sendMailComplete, this, &ViewReportMain::sendMailComplete);
    dialog->exec();
}

void ViewReportMain::on_printButton_clicked()
{
    const QDate from = ui->calendarFromTo->fromDate();
    const QDate to = ui->calendarFromTo->toDate();
    auto *dialog = new PrintDialogView(&from, &to, ui->reportListComboBox->currentIndex(),
        ui->reportDataDurationComboBox->currentIndex(), nullptr);
    dialog->exec();
}

void ViewReportMain::on_exportButton_clicked()
{
    const QDate from = ui->calendarFromTo->fromDate();
    const QDate to = ui->calendarFromTo->toDate();
    auto *dialog = new DataSendView(0, &from, &to, ui->reportDataDurationComboBox->currentIndex(), nullptr);
    dialog->exec();
}

void ViewReportMain::sendMailComplete(SendMail::SendMailResult result)
{
    const char *key = nullptr;
    switch (result) {
    case SendMail::MailClientNotLaunched: key = "MAIL_DIALOG_UNABLE_LAUNCH_CLIENT"; break;
    case SendMail::NoMailClient: key = "MAIL_DIALOG_NO_CLIENT"; break;
    case SendMail::PdfMakingFailed: key = "MAIL_DIALOG_PDF_MAKING_ERROR_OCCURRED"; break;
    case SendMail::AttachmentNotCarried: key = "MAIL_DIALOG_ATTACHMENT_NOT_CARRIED"; break;
    case SendMail::MailHandlerQueryTimedOut: key = "MAIL_DIALOG_HANDLER_QUERY_TIMEOUT"; break;
    default: break;
    }
    if (!key)
        return;
    auto *dialog = qobject_cast<MailDialogView *>(sender());
    const QString pdf = dialog ? QDir::toNativeSeparators(dialog->pdfPath()) : QString();
    if (result != SendMail::PdfMakingFailed && !pdf.isEmpty()) {
        // The user attaches it by hand, so the balloon stays long enough to
        // read where it is.
        UIBalloonAlertView::showMessage(
            tr(key) + QLatin1Char('\n') + tr("MAIL_DIALOG_PDF_LOCATION").arg(pdf), 0, 10000, true, 14);
        return;
    }
    UIBalloonAlertView::showMessage(tr(key), 0, 2000, true, 14);
}

QPair<qint64, qint64> recentDaysMsecs(int days)
{
    const QDateTime now = QDateTime::currentDateTimeUtc().toLocalTime();
    return { now.addDays(-days).toMSecsSinceEpoch(), now.toMSecsSinceEpoch() };
}
