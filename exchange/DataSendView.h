#pragma once

#include "uikit/UIDialog.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>

namespace Ui {
class DataSendView;
}
class CSVMakerModel;
class DataMakerModel;
class PDFMakerModel;
class ReadingSpanQuery;
class UIAlertView;
class UICalendarFromToView;
class UiHIconTextButton;
class UiRadio4Group;
class XLSMakerModel;

// The export dialog: the current pet's readings of a period into a folder, as
// a SpreadsheetML workbook, comma-separated text, or report pages (JPG, PDF).
class DataSendView : public UIDialog {
    Q_OBJECT

public:
    DataSendView(int type, const QDate *from, const QDate *to, int durationIndex, QWidget *parent = nullptr);
    ~DataSendView() override;

    // Whether a successful export opens its folder in the file browser (tests turn it off).
    static void setOpensFolder(bool open);

    UiHIconTextButton *exportButtonWidget() const { return exportButton; }
    UiHIconTextButton *folderButtonWidget() const { return folderButton; }
    UiRadio4Group *fileTypeWidget() const { return fileTypeGroup; }
    UICalendarFromToView *calendarWidget() const { return calendar; }
    const QList<UiHIconTextButton *> &periodButtons() const { return periodButtonList; }
    // The last export model's outcome and file, for the caller and tests.
    QString lastFilePath() const { return m_lastFilePath; }
    // The files of the last report export (one PDF, or the JPG pages).
    QStringList lastReportFiles() const { return m_lastReportFiles; }

public slots:
    void on_click_setpath();
    void on_click_export();
    void on_click_period_1();
    void on_click_period_3();
    void on_click_period_7();
    void on_click_period_14();
    void on_click_period_30();
    void on_click_period_60();
    void on_click_period_90();
    void on_click_period_all();
    void exportComplete(bool error);
    void on_click_type();
    void checkDataforReport_finished(QJsonObject *data);
    void calenderRangeChanged(QDate from, QDate to);
    void on_pathLineEdit_textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPeriod(int code);
    void highlightPeriodButton(int code);
    void checkDataforReport();
    void setExportEnabled(bool enabled);
    void choosePeriod(int code);
    // While "All Data" is the choice, the period shows the span of the pet's
    // readings: the export covers all of them, not the day the calendar held.
    void showAllDataSpan();
    void showSpan(const QDate &from, const QDate &to);
    void startReportExport(int mode);
    void reportExportComplete(bool error);
    DataMakerModel *runningMaker() const;
    static void showBalloon(const QString &text, int durationMs = 2000);
    void showWriteFailed();
    // Says why there is no pet when the owner and pet lists are missing;
    // false, saying nothing, otherwise.
    static bool saidWhyNoPet();

    Ui::DataSendView *ui;
    QList<int> petIndexList;
    QList<UiHIconTextButton *> periodButtonList;
    QString exportPath;
    UICalendarFromToView *calendar = nullptr;
    QDate *initialFrom = nullptr;
    QDate *initialTo = nullptr;
    CSVMakerModel *csvMaker = nullptr;
    XLSMakerModel *xlsMaker = nullptr;
    PDFMakerModel *pdfMaker = nullptr;
    // The running export's own overlay; the newest may be a request's still out.
    QPointer<UIAlertView> exportProgress;
    UiHIconTextButton *period1Button = nullptr;
    UiHIconTextButton *period3Button = nullptr;
    UiHIconTextButton *period7Button = nullptr;
    UiHIconTextButton *period14Button = nullptr;
    UiHIconTextButton *period30Button = nullptr;
    UiHIconTextButton *period60Button = nullptr;
    UiHIconTextButton *period90Button = nullptr;
    UiHIconTextButton *periodAllButton = nullptr;
    UiHIconTextButton *exportButton = nullptr;
    UiHIconTextButton *folderButton = nullptr;
    UiRadio4Group *fileTypeGroup = nullptr;
    int durationIndex;
    // A later choice of period drops the span still asked for.
    ReadingSpanQuery *m_span = nullptr;
    // The folder was typed or chosen in this dialog (else it is the saved or default one).
    bool m_pathFromUser = false;
    QString m_lastFilePath;
    QStringList m_lastReportFiles;
};
