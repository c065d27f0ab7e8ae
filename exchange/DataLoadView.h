#pragma once

#include "ImportReaders.h"
#include "ImportUpload.h"
#include "uikit/UIDialog.h"
#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace Ui {
class DataLoadView;
}
class UITableView;
class UiHIconTextButton;
class dataimportcompleteview;

// The import dialog: reads an exported file and stores its readings for the
// current pet through the agent.
class DataLoadView : public UIDialog, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit DataLoadView(QWidget *parent = nullptr);
    ~DataLoadView() override;

    void importFile(const QString &path);
    void import_CSV_File(const QString &path);
    void import_XLS_File(const QString &path);
    void import_Diary_CSV_Lines(const QStringList &lines);
    static QStringList splitQuotedLine(const QString &line);
    static qint64 parseImportDate(const QString &dateOrder, const QString &text);
    static int monthFromName(const QString &name);
    void uploadImportedData();
    void showImportResult();
    void setUploadEnabled(bool enabled);

    const QJsonArray &records() const { return importedRecords; }
    const QJsonArray &pets() const { return foundPets; }
    int skippedLines() const { return m_skipped; }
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

public slots:
    void on_pushButton_3_clicked();
    void on_click_filepath();
    void on_click_uploadGlucoseData();
    void uploadGlucoseData_finished(QJsonObject *reply);

private:
    void take(const ImportReaders::Result &result);
    void refreshUploadButton();
    bool filePetMatchesCurrent() const;
    void sendNextBatch();
    static void showBalloon(const QString &text, int kind = 0);

    Ui::DataLoadView *ui;
    QJsonArray importedRecords;
    QJsonArray foundPets;
    UITableView *m_table = nullptr;
    UiHIconTextButton *m_uploadButton = nullptr;
    UiHIconTextButton *m_filePathButton = nullptr;
    dataimportcompleteview *m_resultView = nullptr;
    bool uploaded = false;
    bool m_uploading = false;
    int m_skipped = 0;
    int m_batchSize = 0;
    QList<QJsonArray> m_batches;
    ImportUpload::Counts m_counts;
};
