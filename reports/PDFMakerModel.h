#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class AverageGlucoseAnalysis;
class DailyTrendGraph;
class LogBook1;
class LogBook2;
class PDFPageRenderViewSmall;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class QTimer;
class QWidget;
class TrendGraph;
class UITableViewDelegate;
class UserDiaryList;
class WholeFile;

// Turns the chosen reports of one pet and one period into pages: one PDF file,
// one JPG file per page, or (print variant) pages drawn onto a printer. Views
// are made one after another; each is loaded through its own agent request
// and rendered once its data is in.
class PDFMakerModel : public QObject {
    Q_OBJECT

public:
    enum Flag { TrendFlag = 0x1, AverageFlag = 0x2, DailyFlag = 0x4, LogBookFlag = 0x20, DiaryFlag = 0x80, AllFlags = 0xFFFFF };
    // How a run ended; complete(true) carries all but Done. NoReply: a view's
    // data never came (failed transfer, agent gone, time-out). Refused: the
    // agent answered a view's load with its own failure, which showFailure says.
    enum Outcome { Done, NoData, WriteFailed, NoReply, Refused };

    PDFMakerModel(const QString &folder, int flags, int mode, QObject *parent = nullptr);
    PDFMakerModel(int flags, QObject *parent = nullptr);
    ~PDFMakerModel() override;

    void setDateRange(const QDate *from, const QDate *to);
    void setPetList(const QList<int> &rows);
    bool start();

    // Print variant: loads every chosen view, then preparePrintFinished.
    void preparePrint(QObject *receiver, const char *slot);
    void renderForPrinting(QPainter *painter);

    QString jpgFileName(int step, int pageNumber, int petRow) const;
    // The name of the current pet's report as its PDF file has it, without
    // the suffix: the print job goes by it too.
    QString documentName() const;
    Outcome outcome() const { return m_outcome; }
    // The message a dialog shows for a failed run.
    static QString outcomeMessage(Outcome outcome);
    // Says why the run failed, on the dialog that ran it: for Refused the
    // agent's own reason, as every page says it.
    void showFailure() const;
    // How long a run waits for one view's data before it ends as NoReply.
    static int loadTimeout();
    static void setLoadTimeout(int msecs);

    QStringList pdfFileList;
    QStringList jpgFileList;

signals:
    void progress(float percent);
    void complete(bool error);
    void preparePrintFinished();

public slots:
    void makeTrendGrph(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeAverageAnalysis(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeAverageAnalysis2(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeDailyTrend(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeLogBook(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeLogBook2(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeDiaryList(QObject *receiver = nullptr, const char *slot = nullptr);
    void makeTrendGrphFinished();
    void makeAverageAnalysisFinished();
    void makeAverageAnalysis2Finished();
    void makeDailyTrendFinished();
    void makeLogBookFinished();
    void makeLogBook2Finished();
    void makeDiaryListFinished();

private slots:
    // A view has taken in its reply; its finish slot runs from the event
    // loop so the view is not destroyed inside its own reply handler.
    void viewLoaded(QJsonObject *reply);
    void loadTimedOut();
    // Print variant: each prepares its view(s) and counts them as pending.
    void makeTrendGrphForPrinting();
    void makeAverageAnalysisForPrinting();
    void makeAverageAnalysis2ForPrinting();
    void makeDailyTrendForPrinting();
    void makeLogBookForPrinting();
    void makeDiaryListForPrinting();
    void preparePrintDataLoadded(QJsonObject *reply);
    void renderLogBookForPrinting(QPainter *painter);
    void renderDiaryListForPrinting(QPainter *painter);

private:
    void startNextPet();
    void makePage();
    void makeNextReport();
    void finishRun(Outcome outcome);
    void releaseRun();
    void newPage();
    void layOutPage();
    bool outputPage();
    void renderGraph(QWidget *view, QWidget *chart, int extraX);
    // Removes what a failed run of the current pet has written.
    void discardOutput();
    // Puts a table row (or header) below the rows already on the page.
    void placeRow(QWidget *row);
    // Pages a table view; false when a page could not be written.
    bool renderTable(QWidget *view, UITableViewDelegate *table, bool checkEmpty, QPainter *printPainter);
    void awaitView(const char *finishSlot);
    // A view's load that brought no data: the agent's own answer is kept, to
    // say its reason.
    void loadFailed(const QJsonObject *reply);
    // Asks the view for the period; its data brings the finish slot.
    template <typename View> View *loadView(View *view, const char *finishSlot, QObject *receiver, const char *slot);
    template <typename View> View *prepareForPrinting(View *view);
    // The trend graph for the page, in every output.
    TrendGraph *newTrendGraph() const;
    QString petValue(const char *key) const;
    QString reportFilePath(const QString &folder) const;
    // The period under the title: its two dates, or all data.
    void setPeriodLine();
    void setPageHeader();

    QString folder;
    QList<int> petList;
    int petCounter = 0;
    int currentPetRow = -1;
    QJsonObject petsJson;
    std::unique_ptr<QDate> fromDate;
    std::unique_ptr<QDate> toDate;
    TrendGraph *trendGraph = nullptr;
    AverageGlucoseAnalysis *averageAnalysis = nullptr;
    AverageGlucoseAnalysis *averageAnalysis2 = nullptr;
    DailyTrendGraph *dailyTrend = nullptr;
    LogBook1 *logBook = nullptr;
    LogBook2 *logBook2 = nullptr;
    UserDiaryList *diaryList = nullptr;
    int reportFlags = 0;
    QPdfWriter *pdfWriter = nullptr;
    QPrinter *printer = nullptr;
    QPainter *painter = nullptr;
    QPointer<PDFPageRenderViewSmall> page;
    int step = 1;
    int pageNumber = 1;
    int mode = 1;
    int pendingLoads = 0;
    Outcome m_outcome = Done;
    // The agent's answer that ended a Refused run.
    QJsonObject m_refusal;
    bool m_suppressing = false;
    bool m_running = false;
    bool m_loadFailed = false;
    std::unique_ptr<WholeFile> m_pdfFile;
    // The print variant's sheets, while renderForPrinting draws on them.
    QPagedPaintDevice *m_sheets = nullptr;
    QByteArray m_finishSlot;
    QTimer *m_watchdog = nullptr;
    QTimer *m_finishTimer = nullptr;
};
