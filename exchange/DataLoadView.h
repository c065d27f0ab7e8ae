#pragma once

#include "ImportReaders.h"
#include "ImportUpload.h"
#include "uikit/UIDialog.h"
#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <memory>

namespace Ui {
class DataLoadView;
}
class ImportReadThread;
class ImportSpool;
class QFontMetrics;
class UIAlertView;
class UITableView;
class UITableViewHeaderCommon4Column;
class UiHIconTextButton;
class dataimportcompleteview;

// The import dialog: reads an exported file (off the GUI thread, behind a
// progress overlay) and stores its readings for the current pet through the
// agent. The readings wait in a spool file, not in memory, until they are sent.
class DataLoadView : public UIDialog, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit DataLoadView(QWidget *parent = nullptr);
    ~DataLoadView() override;

    // Starts reading the file; fileRead follows once it has been read.
    void importFile(const QString &path);
    void import_CSV_File(const QString &path);
    void import_XLS_File(const QString &path);
    static QStringList splitQuotedLine(const QString &line);
    static qint64 parseImportDate(const QString &dateOrder, const QString &text);
    static int monthFromName(const QString &name);
    void uploadImportedData();
    void showImportResult();
    void setUploadEnabled(bool enabled);

    // The readings read, oldest first for an export.
    int readingCount() const;
    QJsonObject readingAt(int i) const;
    const QJsonArray &pets() const { return foundPets; }
    int skippedLines() const { return m_summary.skipped; }
    // "3 lines were skipped. Lines 40 and 1677: the time cannot be read. Line
    // 52: ...": the count, then each reason with the first few of its lines,
    // and what to do about it; where readings of a repeated hour could not be
    // placed, which and how to keep them. Empty when no line was skipped.
    static QString skippedNotice(const ImportReaders::Summary &summary);
    // What a reason to skip a line says of it (empty for a repeated hour's).
    static QString skippedReason(ImportReaders::SkipReason reason);
    // "Lines 5 and 6 hold times of the hour the clock repeats...": empty when
    // every such reading was placed.
    static QString untoldRepeatedText(const ImportReaders::Summary &summary);
    // "2 readings were refused: line 5 (...) and line 9 (...)": the refused
    // readings the agent named, each with its reason; empty when none is named.
    static QString refusedText(const ImportUpload::Counts &counts);
    // Why the reader refused a file, for the balloon.
    static QString refusalReason(const ImportReaders::Summary &summary);
    // The question before a file's readings go to another pet than the
    // file's, its names and species fitted to lines of lineWidth pixels.
    static QString otherPetQuestion(
        const QJsonObject &filePet, const QJsonObject &current, const QFontMetrics &metrics, int lineWidth);
    // The least widths of the found pet's columns, heading and row alike, in
    // a label font of these metrics: species, date of birth and sex each fit
    // their heading and the longest text an export writes there; the name
    // takes the rest.
    static QList<int> petColumnWidths(const QFontMetrics &metrics, int labelMargin);
    bool isReading() const { return m_reader != nullptr; }
    const ImportUpload::Counts &uploadCounts() const { return m_counts; }
    bool isUploaded() const { return uploaded; }
    UiHIconTextButton *uploadButton() const { return m_uploadButton; }
    UiHIconTextButton *filePathButton() const { return m_filePathButton; }
    dataimportcompleteview *resultView() const { return m_resultView; }

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // A file has been read (or refused); the pet, the period and the upload button show the outcome.
    void fileRead();

public slots:
    void on_pushButton_3_clicked();
    void on_click_filepath();
    void on_click_uploadGlucoseData();
    void uploadGlucoseData_finished(QJsonObject *reply);

private slots:
    void readFinished();

private:
    void startReading(const QString &path, int format);
    // What a file of a name no reader takes is: a zipped workbook, or not an export.
    static ImportReaders::Summary otherFileSummary(const QString &path);
    // A diary's line that gave no reading, readings below it: what of it cannot be read.
    static QString unreadLineReason(const ImportReaders::Summary &summary);
    void refuse(const QString &reason);
    void refreshUploadButton();
    bool filePetMatchesCurrent() const;
    void sendNextBatch();
    static void showBalloon(const QString &text, int kind = 0);
    // A message that says why and what to do.
    static void showReason(const QString &text, int kind = 0);
    // Known once the labels have the dialog's font, when it is shown.
    void fitPetColumns();

    Ui::DataLoadView *ui;
    QJsonArray foundPets;
    QJsonObject m_filePet;
    std::unique_ptr<ImportSpool> m_spool;
    ImportReaders::Summary m_summary;
    ImportReadThread *m_reader = nullptr;
    QPointer<UIAlertView> m_readOverlay;
    UITableView *m_table = nullptr;
    UITableViewHeaderCommon4Column *m_header = nullptr;
    QList<int> m_petColumnWidths; // empty until the dialog is shown
    UiHIconTextButton *m_uploadButton = nullptr;
    UiHIconTextButton *m_filePathButton = nullptr;
    dataimportcompleteview *m_resultView = nullptr;
    bool uploaded = false;
    bool m_uploading = false;
    int m_nextToSend = 0;
    // The pet the readings go to, as chosen at the press: a list loaded again
    // meanwhile does not send the rest to another.
    QString m_uploadPetIdx;
    QString m_uploadPetName;
    QVector<int> m_batchLines; // the file's line of each reading in the request under way
    ImportUpload::Counts m_counts;
};
