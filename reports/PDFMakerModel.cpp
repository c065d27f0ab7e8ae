/*
 * Builds a report document from views that load their data asynchronously and are drawn off screen
 * on one page widget. A file run goes from start() to makeNextReport(), which loads one view at a
 * time: loadView() asks for data, viewLoaded() arms a zero timer, and the view's finish slot draws
 * it and calls makeNextReport() again, until finishRun() emits complete. For printing,
 * preparePrint() asks for the chosen views together, and renderForPrinting() draws them on the
 * caller's painter after preparePrintFinished. Date range and pet list are read as a run goes, so
 * they are set first.
 */
#include "PDFMakerModel.h"

#include "PDFPageRenderViewSmall.h"
#include "PagePolish.h"
#include "ReportRules.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "graphs/AverageGlucoseAnalysis.h"
#include "graphs/ChartView.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook1TableViewHeader.h"
#include "logbook/LogBook2.h"
#include "logbook/UserDiaryList.h"
#include "platform/WholeFile.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {
// Longest wait for one view's data before the run ends as failed.
int loadTimeoutMs = 90000;
const QWidget::RenderFlags kPageFlags = QWidget::DrawWindowBackground | QWidget::DrawChildren;

QString displayDate(const QDate &date)
{
    return date.toString(Settings::instance()->getDateFormat());
}

QString printTime()
{
    // One reading of the clock serves both halves, so date and time cannot fall on different sides
    // of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(Settings::instance()->getDateFormat()) + now.toString(QStringLiteral(", hh:mm:ss"));
}
} // namespace

PDFMakerModel::PDFMakerModel(const QString &folder, int flags, int mode, QObject *parent)
    : QObject(parent)
    , folder(folder)
    , petsJson(VetData::instance()->petsList())
    , reportFlags(flags)
    , mode(mode)
{
    // Runs while a view's data is awaited: awaitView() starts it, viewLoaded() and releaseRun()
    // stop it.
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &PDFMakerModel::loadTimedOut);
    m_finishTimer = new QTimer(this);
    m_finishTimer->setSingleShot(true);
    m_finishTimer->setInterval(0);
    connect(m_finishTimer, &QTimer::timeout, this, [this] {
        // Both fields are emptied before anything is called, since the finish slot may load the
        // next view and set m_finishSlot anew, and finishRun() may lead to this maker's deletion.
        // The slot is looked up by name at run time, so the strings given to loadView() must match
        // the slots' names exactly.
        const QByteArray slot = std::exchange(m_finishSlot, QByteArray());
        if (std::exchange(m_loadFailed, false))
            finishRun(m_refusal.isEmpty() ? NoReply : Refused);
        else if (!slot.isEmpty())
            QMetaObject::invokeMethod(this, slot.constData());
    });
}

// Enough for printing, which uses no folder. A file run cannot be made with it as it stands, since
// startNextPet() turns down an empty folder.
PDFMakerModel::PDFMakerModel(int flags, QObject *parent)
    : PDFMakerModel(QString(), flags, 1, parent)
{
}

PDFMakerModel::~PDFMakerModel()
{
    releaseRun();
    // Views still held here were not drawn: they were loading when the run ended, or were prepared
    // and never printed. Drawn ones went to the page or were deleted, and their pointers were
    // cleared.
    delete trendGraph;
    delete averageAnalysis;
    delete averageAnalysis2;
    delete dailyTrend;
    delete logBook;
    delete logBook2;
    delete diaryList;
}

int PDFMakerModel::loadTimeout()
{
    return loadTimeoutMs;
}

// Shared by all makers in the process and read when the next view is asked for. Zero or less
// leaves the wait without a limit, as awaitView() then starts no watchdog.
void PDFMakerModel::setLoadTimeout(int msecs)
{
    loadTimeoutMs = msecs;
}

// Refused has no text here, because showFailure() passes the stored reply to the popup handler
// instead. Done is empty too, so showing it shows nothing.
QString PDFMakerModel::outcomeMessage(Outcome outcome)
{
    switch (outcome) {
    case NoData:
        return QCoreApplication::translate("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP");
    case WriteFailed:
        return tr("PDF_EXPORT_FILE_WRITE_FAIL_POPUP");
    case NoReply:
        return QCoreApplication::translate("PopupHandler", "POPUP_EMPTY_REQUEST_FROM_SERVER");
    default:
        return QString();
    }
}

// To be called once complete has come: finishRun() has by then lifted the popup suppression that
// start() set.
void PDFMakerModel::showFailure() const
{
    if (m_outcome == Refused) {
        // A copy, since checkReply() takes a pointer it could write through and this method is
        // const.
        QJsonObject reply = m_refusal;
        PopupHandler::instance()->checkReply(&reply, QString());
        return;
    }
    const QString text = outcomeMessage(m_outcome);
    if (!text.isEmpty())
        UIBalloonAlertView::showMessage(text, 0, 2000, false, 14);
}

void PDFMakerModel::setDateRange(const QDate *from, const QDate *to)
{
    // Both dates or neither: with one missing the range is dropped and the reports cover all data,
    // which is why setPeriodLine() can test fromDate alone. The views are handed plain pointers to
    // these dates, and setting a new range frees the old ones.
    fromDate.reset();
    toDate.reset();
    if (from && to) {
        fromDate = std::make_unique<QDate>(*from);
        toDate = std::make_unique<QDate>(*to);
    }
}

void PDFMakerModel::setPetList(const QList<int> &rows)
{
    petList = rows;
}

// Reads the pet in currentPetRow, so row 2 is the key "pet2". An unknown pet or key gives an empty
// string, not an error.
QString PDFMakerModel::petValue(const char *key) const
{
    return petsJson.value(QStringLiteral("pet%1").arg(currentPetRow)).toObject().value(QLatin1String(key)).toString();
}

QString PDFMakerModel::reportFilePath(const QString &folder) const
{
    const bool nz = Settings::instance()->languageIndex() == 7;
    // Just one of the two titles is filled, and the other is passed as a null string.
    return ReportRules::pdfFilePath(folder, petValue("pet_name"),
        nz ? tr("PDF_EXPORT_BLOOD_GLUCOSE_LOG_NZ") : QString(), nz ? QString() : tr("PDF_EXPORT_BLOOD_GLUCOSE_LOG"),
        QDateTime::currentDateTime());
}

QString PDFMakerModel::documentName() const
{
    // Only the last suffix is cut, so a dot within the name survives: "a.b.pdf" gives "a.b".
    return QFileInfo(reportFilePath(QString())).completeBaseName();
}

QString PDFMakerModel::jpgFileName(int step, int pageNumber, int petRow) const
{
    const char *key = nullptr;
    // These are the values step has while a report is drawn. makeNextReport() moves it on before
    // it loads a view, so the average analysis is drawn at 2 and the log book at 6.
    switch (step) {
    case 1:
        key = "JPG_EXPORT_TREND_GRAPH";
        break;
    case 2:
        key = "JPG_EXPORT_AVERAGE_ANALYSIS_GRAPH";
        break;
    case 3:
        key = "JPG_EXPORT_DAILY_TREND_GRAPH";
        break;
    case 6:
        key = "JPG_EXPORT_LOG_BOOK";
        break;
    case 8:
        key = "JPG_EXPORT_DIARY_LIST";
        break;
    default:
        break;
    }
    const QString name
        = petsJson.value(QStringLiteral("pet%1").arg(petRow)).toObject().value(QLatin1String("pet_name")).toString();
    return ReportRules::jpgFilePath(folder, pageNumber, name, key ? tr(key) : QString(), QDateTime::currentDateTime());
}

// The result is true even when the run has failed already: an empty pet list, a missing folder or
// a file that cannot be opened ends it before this returns. So complete must be connected
// beforehand, and may arrive during the call.
bool PDFMakerModel::start()
{
    // Reply balloons of the run's own requests would pile up over the dialog.
    if (!PopupHandler::instance()->suppressed) {
        // Only a suppression made here is noted, so releaseRun() does not lift one that was set
        // elsewhere.
        PopupHandler::instance()->suppressed = true;
        m_suppressing = true;
    }
    m_running = true;
    m_refusal = QJsonObject();
    petCounter = 0;
    startNextPet();
    return true;
}

void PDFMakerModel::startNextPet()
{
    if (petCounter >= petList.size() || !petsJson.contains(QStringLiteral("pet%1").arg(petList.at(petCounter)))) {
        finishRun(NoData);
        return;
    }
    if (folder.isEmpty()) {
        // A bare file name would land in the working folder.
        qWarning() << "report run without an output folder";
        finishRun(WriteFailed);
        return;
    }
    pageNumber = 1;
    step = 1;
    currentPetRow = petList.at(petCounter);
    const QString path = reportFilePath(folder);
    // The path is listed before anything is written, and in JPG mode too, so an entry here is no
    // proof that the file exists.
    pdfFileList.insert(qMin(petCounter, pdfFileList.size()), path);

    makePage();

    // Mode 2 opens nothing here: outputPage() gives each of its pages a file of its own.
    if (mode == 0 || mode == 1) {
        // Qt's PDF writer says nothing of writes that fail (a full disk): the
        // file is checked whole before it takes its name.
        m_pdfFile = std::make_unique<WholeFile>(path);
        if (!m_pdfFile->open(QIODevice::WriteOnly)) {
            qWarning() << "report file cannot be opened:" << path << m_pdfFile->errorString();
            finishRun(WriteFailed);
            return;
        }
        // Both file modes write through a PDF writer: the printer object
        // drew the page labels as outlines, which left the text unsearchable.
        pdfWriter = new QPdfWriter(m_pdfFile.get());
        pdfWriter->setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        // On A4, 210 by 297 mm, these margins leave about 201.5 by 288.5 mm to draw on.
        pdfWriter->setPageMargins(QMarginsF(4.23, 4.23, 4.23, 4.23), QPageLayout::Millimeter);
        const QPageLayout layout = pdfWriter->pageLayout();
        const double scale = ReportRules::pageScale(layout.fullRect(QPageLayout::Millimeter).size(),
            layout.margins(QPageLayout::Millimeter), pdfWriter->resolution());
        QPaintDevice *device = pdfWriter;
        painter = new QPainter;
        if (!painter->begin(device)) {
            qWarning() << "report file cannot be opened:" << path;
            finishRun(WriteFailed);
            return;
        }
        // This has to follow begin(), which resets the painter's transform. Set once, it holds for
        // the whole file, as the painter stays active across newPage().
        painter->scale(scale, scale);
    }
    setPageHeader();
    ++petCounter;
    // The trend graph is started from here because the table in makeNextReport() begins with the
    // report after it.
    if (reportFlags & TrendFlag)
        makeTrendGrph();
    else
        makeNextReport();
}

// Below the host's area and never shown on screen.
void PDFMakerModel::makePage()
{
    // A maker whose parent is no widget gives the page no host: it is then a window of its own,
    // placed at height 0.
    QWidget *host = qobject_cast<QWidget *>(parent());
    page = new PDFPageRenderViewSmall(host);
    page->setGeometry(0, host ? host->height() : 0, page->width(), page->height());
    PagePolish::keepOffScreen(page);
}

void PDFMakerModel::setPeriodLine()
{
    if (fromDate)
        page->setDuration(displayDate(*fromDate), displayDate(*toDate));
    else
        page->setDurationText(tr("PDF_EXPORT_ALLDATA"));
}

void PDFMakerModel::setPageHeader()
{
    setPeriodLine();
    page->setPetName(petValue("pet_name"));
    page->setPetBirth(petValue("pet_birthday"));
    page->setPetSex(petValue("pet_sex"));
    page->setPetSpecies(petValue("pet_species"));
    page->setPrintTime(printTime());
}

void PDFMakerModel::newPage()
{
    // The break goes to whichever paged device this run has. In JPG mode there is none and nothing
    // happens, since outputPage() writes separate files.
    if (pdfWriter)
        pdfWriter->newPage();
    else if (printer)
        printer->newPage();
    else if (m_sheets)
        m_sheets->newPage();
}

void PDFMakerModel::makeNextReport()
{
    struct Row {
        int from, to, flag, newPageMask;
        void (PDFMakerModel::*make)(QObject *, const char *);
    };
    // Each row holds the step it starts from, the step it sets, its flag and the flags that call
    // for a page break first. With the log book alone chosen, step goes 1 to 2, 2 to 3 and 3 to 6,
    // and the log book loads. Once it is drawn, the next call goes from 6 to 8 and ends the run.
    static const Row rows[] = { { 1, 2, AverageFlag, 0x1, &PDFMakerModel::makeAverageAnalysis },
        { 2, 3, DailyFlag, 0x3, &PDFMakerModel::makeDailyTrend },
        { 3, 6, LogBookFlag, 0x1F, &PDFMakerModel::makeLogBook },
        { 6, 8, DiaryFlag, 0x7F, &PDFMakerModel::makeDiaryList } };
    for (;;) {
        // The run has ended already, and complete must not be emitted a second time.
        if (step == 9)
            return;
        if (step == 8) {
            step = 9;
            finishRun(Done);
            return;
        }
        const Row *row = nullptr;
        for (const Row &r : rows) {
            if (r.from == step)
                row = &r;
        }
        if (!row)
            return;
        step = row->to;
        if (reportFlags & row->flag) {
            // The writer starts with a page ready, so a break is needed only where an earlier
            // report has used it. Breaking without this test would leave a blank first page.
            if (reportFlags & row->newPageMask)
                newPage();
            (this->*row->make)(nullptr, nullptr);
            return;
        }
    }
}

// This may run twice, from finishRun() and again from the destructor, so each pointer is cleared
// as it goes. The order matters: the painter goes before the writer it draws on, and the writer
// before the file it writes to.
void PDFMakerModel::releaseRun()
{
    m_watchdog->stop();
    delete page.data();
    page = nullptr;
    if (painter && painter->isActive())
        painter->end();
    delete painter;
    painter = nullptr;
    delete pdfWriter;
    pdfWriter = nullptr;
    // Not committed by now: the run did not finish, and the file goes.
    m_pdfFile.reset();
    delete printer;
    printer = nullptr;
    if (m_suppressing) {
        PopupHandler::instance()->suppressed = false;
        m_suppressing = false;
    }
}

void PDFMakerModel::finishRun(Outcome outcome)
{
    // Stays true where there is no painter, as in JPG mode.
    bool ended = true;
    if (painter && painter->isActive())
        ended = painter->end();
    // Ending the painter makes the writer put out the last part of the PDF, so it has to come
    // before the commit, which is given the marker a complete PDF ends with. A run that failed
    // earlier skips the commit.
    if (outcome == Done && m_pdfFile && !(ended && m_pdfFile->commitWhole(QByteArrayLiteral("%%EOF")))) {
        qWarning() << "report file was not written:" << m_pdfFile->fileName();
        outcome = WriteFailed;
    }
    // Done before the signal, so the receiver finds the suppression lifted and an uncommitted file
    // dropped.
    releaseRun();
    if (outcome != Done)
        discardOutput();
    m_outcome = outcome;
    m_running = false;
    // The receiver may delete this maker: nothing may follow the signal.
    emit complete(outcome != Done);
}

void PDFMakerModel::discardOutput()
{
    // Pages with some of the chosen reports missing must not pass for the
    // report: the run failed, so it leaves nothing behind. (An unfinished PDF
    // never took its name.)
    for (const QString &path : qAsConst(jpgFileList)) {
        if (!QFile::remove(path))
            qWarning() << "report page cannot be removed:" << path;
    }
    jpgFileList.clear();
}

void PDFMakerModel::loadTimedOut()
{
    qWarning() << "report view gave no data in time";
    // With no slot left to run, an answer that still comes is ignored by viewLoaded().
    m_finishSlot.clear();
    m_loadFailed = false;
    finishRun(NoReply);
}

void PDFMakerModel::awaitView(const char *finishSlot)
{
    m_finishSlot = finishSlot;
    if (loadTimeoutMs > 0)
        m_watchdog->start(loadTimeoutMs);
}

void PDFMakerModel::viewLoaded(QJsonObject *reply)
{
    m_watchdog->stop();
    // Nothing is awaited: the wait timed out, or its finish slot has been run already.
    if (m_finishSlot.isEmpty())
        return;
    if (!RecordReply::loaded(reply)) {
        // A view without its data would be drawn from nothing (the daily
        // trend has no chart at all), and an answer that is no agent's, or
        // the agent's own failure, is no data: the run ends instead.
        qWarning() << "report view got no data; the run ends";
        loadFailed(reply);
        // The failure waits for the timer as well. Ending the run right here could get the maker
        // and its views deleted inside the view's own reply handling.
        m_loadFailed = true;
    }
    // From a zero timer, not a queued call: the reply handler runs inside the
    // posted-event dispatch, where Qt never shortens the posted-event list, and
    // every row widget destroyed on a table page would then scan all events
    // posted by the rows before it.
    m_finishTimer->start();
}

void PDFMakerModel::loadFailed(const QJsonObject *reply)
{
    // Only a reply whose "return" is an object is kept as a refusal, and the first one stays. If
    // none came, m_refusal is empty and the run ends as NoReply.
    if (reply && reply->value(QLatin1String("return")).isObject() && m_refusal.isEmpty())
        m_refusal = *reply;
}

template <typename View>
View *PDFMakerModel::loadView(View *view, const char *finishSlot, QObject *receiver, const char *slot)
{
    // Armed before the view is asked, so an answer given at once inside setDateRange() is not
    // taken for a late one. The finish slot still waits for the timer, and by then the caller has
    // stored the returned view in its member.
    awaitView(finishSlot);
    // A receiver from the caller gets the reply in place of viewLoaded(). Unless the reply is
    // passed on there, the watchdog keeps running and ends the run.
    const bool given = receiver && slot;
    view->setDateRange(
        fromDate.get(), toDate.get(), given ? receiver : this, given ? slot : SLOT(viewLoaded(QJsonObject *)));
    return view;
}

// The graph is never shown, and its plot is laid out only while the page is
// drawn, too late for its day lines: they follow the width of the page's
// content area from the start, in files as on the printed page.
TrendGraph *PDFMakerModel::newTrendGraph() const
{
    return new TrendGraph(page->contentSize().width());
}

void PDFMakerModel::makeTrendGrph(QObject *receiver, const char *slot)
{
    // The fraction is (step + 1) / 9: 2/9 here at step 1, 3/9 for the average analysis at step 2,
    // 7/9 for the log book at step 6 and the full 1 for the diary at step 8.
    emit progress(2.0f / 9);
    trendGraph = loadView(newTrendGraph(), "makeTrendGrphFinished", receiver, slot);
}

void PDFMakerModel::makeAverageAnalysis(QObject *receiver, const char *slot)
{
    emit progress(3.0f / 9);
    averageAnalysis = loadView(new AverageGlucoseAnalysis, "makeAverageAnalysisFinished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH"));
}

void PDFMakerModel::makeAverageAnalysis2(QObject *receiver, const char *slot)
{
    emit progress(1.0f / 9);
    averageAnalysis2 = loadView(new AverageGlucoseAnalysis, "makeAverageAnalysis2Finished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH"));
}

void PDFMakerModel::makeDailyTrend(QObject *receiver, const char *slot)
{
    emit progress(4.0f / 9);
    dailyTrend = loadView(new DailyTrendGraph, "makeDailyTrendFinished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_DAILY_TREND_GRAPH"));
}

void PDFMakerModel::makeLogBook(QObject *receiver, const char *slot)
{
    emit progress(7.0f / 9);
    logBook = loadView(new LogBook1, "makeLogBookFinished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_LOG_BOOK"));
}

// The log book's second view is loaded after the first is drawn and under the same step, so
// jpgFileName() picks the same title for its pages.
void PDFMakerModel::makeLogBook2(QObject *receiver, const char *slot)
{
    logBook2 = loadView(new LogBook2, "makeLogBook2Finished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_LOG_BOOK"));
}

void PDFMakerModel::makeDiaryList(QObject *receiver, const char *slot)
{
    emit progress(1.0f);
    diaryList = loadView(new UserDiaryList, "makeDiaryListFinished", receiver, slot);
    page->setCategory(tr("PDF_EXPORT_DIARY_LIST"));
}

void PDFMakerModel::layOutPage()
{
    page->show();
    page->hide();
    // Under a hidden host showing lays nothing out; rendering a corner does,
    // so the chart views have their final sizes before they are drawn.
    QPixmap corner(1, 1);
    // The qualified call takes QWidget's own render(), even where the page class has a method of
    // that name.
    page->QWidget::render(&corner, QPoint(), QRegion(0, 0, 1, 1));
}

// Renders the page as it stands; in JPG mode one file per page.
bool PDFMakerModel::outputPage()
{
    if (mode == 2) {
        QPixmap pixmap(page->size());
        page->render(&pixmap, QPoint(0, 0), QRegion(), kPageFlags);
        // pageNumber has already moved on to the next page, so the one being written is one less:
        // page 1 is saved while it stands at 2.
        const QString path = jpgFileName(step, pageNumber - 1, currentPetRow);
        WholeFile file(path);
        // The bytes FF D9 are the marker that ends a JPEG image. A page is listed only after its
        // commit succeeded, so discardOutput() finds whole files in the list.
        if (!file.open(QIODevice::WriteOnly) || !pixmap.save(&file, "JPG")
            || !file.commitWhole(QByteArrayLiteral("\xFF\xD9"))) {
            qWarning() << "report page cannot be saved:" << path;
            return false;
        }
        jpgFileList << path;
        return true;
    }
    page->render(painter, QPoint(0, 0), QRegion(), kPageFlags);
    return true;
}

// A graph page: in JPG mode the whole page; in PDF modes the page without
// content, then the chart drawn from its scene so it stays vector graphics.
void PDFMakerModel::renderGraph(QWidget *view, QWidget *chart, int extraX)
{
    page->setPageNumber(QString::number(pageNumber));
    ++pageNumber;
    if (mode == 2) {
        page->setContentWidget(view);
        layOutPage();
        if (!outputPage()) {
            // This deletes the page, and the receiver of complete may delete the maker, so nothing
            // below may run after it.
            finishRun(WriteFailed);
            return;
        }
    } else {
        // Null both for a chart that is no graphics view and for no chart at all. The page then
        // draws its content through renderDrawingCharts().
        auto *graphics = qobject_cast<QGraphicsView *>(chart);
        // Drawn while the page has no content yet. With the view already in place, the chart would
        // be drawn here as a widget and again from its scene.
        if (graphics)
            page->render(painter, QPoint(0, 0), QRegion(), kPageFlags);
        page->setContentWidget(view);
        layOutPage();
        if (graphics) {
            // The chart's place on the page is the content area's corner plus the chart's offset
            // within its view plus extraX. With the corner at (20, 100), an offset of (5, 30) and
            // extraX 40, it is drawn at (65, 130). This needs the sizes and positions that
            // layOutPage() has just settled.
            const QPoint at = page->contentPosition()
                + (chart == view ? QPoint() : chart->parentWidget()->mapTo(view, chart->pos())) + QPoint(extraX, 0);
            graphics->render(painter, QRectF(at, QSizeF(graphics->size())),
                QRect(0, 0, graphics->width(), graphics->height()), Qt::KeepAspectRatio);
        } else {
            page->renderDrawingCharts(painter, QPoint(0, 0), QRegion(), kPageFlags);
        }
    }
    page->clearContent();
    makeNextReport();
}

void PDFMakerModel::makeTrendGrphFinished()
{
    if (!trendGraph)
        return;
    page->setCategory(tr("PDF_EXPORT_TREND_GRAPH"));
    TrendGraph *graph = trendGraph;
    trendGraph = nullptr; // the page owns it from here
    renderGraph(graph, graph->chartView, 0);
}

void PDFMakerModel::makeAverageAnalysisFinished()
{
    if (!averageAnalysis)
        return;
    AverageGlucoseAnalysis *graph = averageAnalysis;
    // Cleared before drawing, as the page takes the view over and the destructor would otherwise
    // delete it as well.
    averageAnalysis = nullptr;
    // Mode 0 draws the chart from its scene, moved 40 units to the right. Mode 1 passes no chart
    // and so takes the renderDrawingCharts() way, and mode 2 renders the whole page and uses
    // neither value.
    renderGraph(graph, mode == 0 ? static_cast<QWidget *>(graph->view()) : nullptr, mode == 0 ? 40 : 0);
}

void PDFMakerModel::makeAverageAnalysis2Finished()
{
    if (!averageAnalysis2)
        return;
    AverageGlucoseAnalysis *graph = averageAnalysis2;
    averageAnalysis2 = nullptr;
    renderGraph(graph, mode == 0 ? static_cast<QWidget *>(graph->view()) : nullptr, mode == 0 ? 40 : 0);
}

void PDFMakerModel::makeDailyTrendFinished()
{
    if (!dailyTrend)
        return;
    // The chart alone goes on the page; the rest of the graph is dropped.
    QWidget *chart = dailyTrend->chartView();
    // Without a chart there is nothing to draw, so the run ends as if no data had come. The graph
    // itself stays for the destructor.
    if (!chart) {
        finishRun(NoReply);
        return;
    }
    dailyTrend->hideDayList();
    page->setPageNumber(QString::number(pageNumber));
    ++pageNumber;
    if (mode != 2)
        page->render(painter, QPoint(0, 0), QRegion(), kPageFlags);
    page->setContentWidget(chart);
    layOutPage();
    // A failed write is only noted here and acted on after the page and the graph are cleaned up,
    // because the maker may be gone once finishRun() returns.
    bool written = true;
    if (mode == 2) {
        written = outputPage();
    } else {
        // The cast is unchecked: chartView() has to return a graphics view.
        auto *graphics = static_cast<QGraphicsView *>(chart);
        graphics->render(painter, QRectF(page->contentPosition(), QSizeF(graphics->size())),
            QRect(0, 0, graphics->width(), graphics->height()), Qt::KeepAspectRatio);
    }
    page->clearContent();
    delete dailyTrend;
    dailyTrend = nullptr;
    if (!written) {
        finishRun(WriteFailed);
        return;
    }
    makeNextReport();
}

void PDFMakerModel::placeRow(QWidget *row)
{
    page->addRowWidget(row);
    PagePolish::markPolished(row);
    PagePolish::keepOffScreen(row);
}

// Spreads a table over as many pages as it needs, with a header on each; row and left carry on
// from page to page. With 700 units available, a header of 40 and rows of 200, the sums are 240,
// 440, 640 and 840, so three rows fit and the fourth opens the next page. False comes back only
// when a JPG page could not be written.
bool PDFMakerModel::renderTable(QWidget *view, UITableViewDelegate *table, bool checkEmpty, QPainter *printPainter)
{
    int row = 0;
    int left = table->numberOfRows();
    const int available = page->contentSize().height();
    for (;;) {
        page->clearContent();
        page->setPageNumber(QString::number(pageNumber));
        ++pageNumber;
        QWidget *header = table->viewForHeader();
        // The title switch works on screen only.
        if (auto *grid = qobject_cast<LogBook1TableViewHeader *>(header))
            ReportPage::hideKeepingPlace(grid->arrowButton());
        int used = header ? header->height() : 0;
        if (header)
            placeRow(header);
        int placed = 0;
        if (!checkEmpty || left > 0) {
            while (left > 0) {
                // A row that does not fit has been added to the sum but not placed. That does no
                // harm, as row has not moved on and the next page starts its sum afresh.
                used += table->heightForRowAtIndex(row);
                // A row taller than an empty page still goes alone on its page.
                if (used > available && placed > 0)
                    break;
                placeRow(table->cellForRowAtIndex(row));
                ++row;
                --left;
                ++placed;
            }
        }
        layOutPage();
        if (printPainter)
            page->render(printPainter, QPoint(0, 0), QRegion(), kPageFlags);
        else if (!outputPage())
            return false;
        PagePolish::dropPolishRequests();
        // Tested before the break, so no blank page follows the last rows. An empty table still
        // gets one page.
        if (left <= 0)
            break;
        newPage();
    }
    page->clearContent();
    Q_UNUSED(view);
    return true;
}

void PDFMakerModel::makeLogBookFinished()
{
    if (!logBook)
        return;
    const bool written = renderTable(logBook, logBook, true, nullptr);
    delete logBook;
    logBook = nullptr;
    if (!written) {
        finishRun(WriteFailed);
        return;
    }
    // The run stays at the same step and goes on through makeLogBook2Finished(), which is where
    // makeNextReport() is called for the whole log book.
    newPage();
    makeLogBook2();
}

void PDFMakerModel::makeLogBook2Finished()
{
    if (!logBook2)
        return;
    const bool written = renderTable(logBook2, logBook2, false, nullptr);
    delete logBook2;
    logBook2 = nullptr;
    if (!written) {
        finishRun(WriteFailed);
        return;
    }
    makeNextReport();
}

void PDFMakerModel::makeDiaryListFinished()
{
    if (!diaryList)
        return;
    const bool written = renderTable(diaryList, diaryList, true, nullptr);
    delete diaryList;
    diaryList = nullptr;
    if (!written) {
        finishRun(WriteFailed);
        return;
    }
    // The diary is the last report: step is 8 by now, so this call ends the run as Done.
    makeNextReport();
}

// ---- print variant ----

void PDFMakerModel::preparePrint(QObject *receiver, const char *slot)
{
    // The chosen views are all asked for before any is drawn, unlike in a file run, and
    // pendingLoads counts the answers still out. The caller waits for preparePrintFinished, then
    // checks the outcome before it calls renderForPrinting().
    makePage();
    currentPetRow = VetData::instance()->currentPetIndex();
    page->setPetName(petValue("pet_name"));
    page->setPetBirth(petValue("pet_birthday"));
    page->setPetSex(petValue("pet_sex"));
    page->setPetSpecies(petValue("pet_species"));
    page->setPrintTime(printTime());
    if (receiver && slot)
        connect(this, SIGNAL(preparePrintFinished()), receiver, slot);
    pendingLoads = 0;
    m_outcome = Done;
    m_refusal = QJsonObject();
    // The underlay shows only when no chosen report covers it; drawn under
    // one, its text stayed in the printed document unseen.
    if (!(reportFlags & (TrendFlag | AverageFlag | DailyFlag | LogBookFlag | DiaryFlag)))
        makeAverageAnalysis2ForPrinting();
    if (reportFlags & TrendFlag)
        makeTrendGrphForPrinting();
    if (reportFlags & AverageFlag)
        makeAverageAnalysisForPrinting();
    if (reportFlags & DailyFlag)
        makeDailyTrendForPrinting();
    if (reportFlags & LogBookFlag)
        makeLogBookForPrinting();
    if (reportFlags & DiaryFlag)
        makeDiaryListForPrinting();
}

// Every prepared view counts until its data is in.
template <typename View> View *PDFMakerModel::prepareForPrinting(View *view)
{
    // Counted before the view is asked, so an answer given inside setDateRange() is already part
    // of the count.
    ++pendingLoads;
    view->setDateRange(fromDate.get(), toDate.get(), this, SLOT(preparePrintDataLoadded(QJsonObject *)));
    return view;
}

void PDFMakerModel::makeAverageAnalysis2ForPrinting()
{
    averageAnalysis2 = prepareForPrinting(new AverageGlucoseAnalysis);
}

void PDFMakerModel::makeTrendGrphForPrinting()
{
    trendGraph = prepareForPrinting(newTrendGraph());
}

void PDFMakerModel::makeAverageAnalysisForPrinting()
{
    averageAnalysis = prepareForPrinting(new AverageGlucoseAnalysis);
}

void PDFMakerModel::makeDailyTrendForPrinting()
{
    dailyTrend = prepareForPrinting(new DailyTrendGraph);
}

void PDFMakerModel::makeLogBookForPrinting()
{
    // Two views for one flag: trend graph and log book chosen together bring pendingLoads to 3.
    logBook2 = prepareForPrinting(new LogBook2);
    logBook = prepareForPrinting(new LogBook1);
}

void PDFMakerModel::makeDiaryListForPrinting()
{
    diaryList = prepareForPrinting(new UserDiaryList);
}

void PDFMakerModel::preparePrintDataLoadded(QJsonObject *reply)
{
    // A view drawn without its data would print empty pages under the pet's
    // name: as in the file outputs, the agent's own failure is no data.
    if (!RecordReply::loaded(reply)) {
        qWarning() << "a report view to print got no data";
        loadFailed(reply);
        // A later good reply does not set this back to Done, and a refusal once kept outweighs a
        // missing reply, in whichever order they come.
        m_outcome = m_refusal.isEmpty() ? NoReply : Refused;
    }
    // Failed views are counted down too, so they do not hold back the signal. Being queued, it
    // reaches the receiver after the last view's reply handler has returned.
    if (--pendingLoads <= 0)
        QMetaObject::invokeMethod(this, "preparePrintFinished", Qt::QueuedConnection);
}

void PDFMakerModel::renderForPrinting(QPainter *painter)
{
    // One drawing for each preparePrint(): the page and the views are used up below, and a second
    // call does nothing.
    if (!page)
        return;
    // The cast is unchecked, so the painter must be active on a paged device such as a printer.
    // newPage() makes its breaks through this pointer.
    m_sheets = static_cast<QPagedPaintDevice *>(painter->device());
    pageNumber = 1;
    setPeriodLine();
    // Neither pageNumber nor drawn is changed here, so this page counts as no sheet.
    if (averageAnalysis2) {
        page->setCategory(tr("PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH"));
        page->setPageNumber(QString::number(pageNumber));
        page->setContentWidget(averageAnalysis2);
        averageAnalysis2 = nullptr;
        layOutPage();
        page->render(painter, QPoint(0, 0), QRegion(), kPageFlags);
        page->clearContent();
    }
    bool drawn = false;
    // Breaks before each report but the first, for which the device already has a sheet ready.
    auto sheet = [&]() {
        if (drawn)
            newPage();
        drawn = true;
    };
    auto graph = [&](QWidget *view, const char *key) {
        sheet();
        page->setCategory(tr(key));
        page->setPageNumber(QString::number(pageNumber));
        ++pageNumber;
        page->setContentWidget(view);
        layOutPage();
        page->render(painter, QPoint(0, 0), QRegion(), kPageFlags);
        page->clearContent();
    };
    if (trendGraph) {
        graph(trendGraph, "PDF_EXPORT_TREND_GRAPH");
        trendGraph = nullptr;
    }
    if (averageAnalysis) {
        graph(averageAnalysis, "PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH");
        averageAnalysis = nullptr;
    }
    if (dailyTrend) {
        graph(dailyTrend, "PDF_EXPORT_DAILY_TREND_GRAPH");
        dailyTrend = nullptr;
    }
    if (logBook && logBook2) {
        sheet();
        page->setCategory(tr("PDF_EXPORT_LOG_BOOK"));
        // Page numbers run on from the graphs: after two of them, the first log book page is
        // number 3.
        renderLogBookForPrinting(painter);
    }
    if (diaryList) {
        sheet();
        page->setCategory(tr("PDF_EXPORT_DIARY_LIST"));
        setPeriodLine();
        renderDiaryListForPrinting(painter);
    }
    delete page.data();
    page = nullptr;
    // The device belongs to the caller and need not outlive this call.
    m_sheets = nullptr;
}

// The grid's pages, then the statistics from a new sheet.
void PDFMakerModel::renderLogBookForPrinting(QPainter *painter)
{
    // With a painter given, renderTable() writes no file and returns true, so its result is not
    // looked at.
    renderTable(logBook, logBook, true, painter);
    delete logBook;
    logBook = nullptr;
    newPage();
    renderTable(logBook2, logBook2, false, painter);
    delete logBook2;
    logBook2 = nullptr;
}

void PDFMakerModel::renderDiaryListForPrinting(QPainter *painter)
{
    renderTable(diaryList, diaryList, true, painter);
    delete diaryList;
    diaryList = nullptr;
}
