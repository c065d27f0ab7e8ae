#pragma once

#include "ImportUpload.h"
#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QWidget>
#include <functional>

namespace Ui {
class dataimportcompleteview;
}
class QScrollArea;
class UITableView;

// The imported readings after the upload, with what the agent made of them.
class dataimportcompleteview : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit dataimportcompleteview(QWidget *parent = nullptr);
    ~dataimportcompleteview() override;

    // Element 0 is the file's pet, the readings follow; the view keeps a copy.
    void setDataList(const QJsonArray &list);
    // The readings without holding them: row r shows readingAt(r).
    void setReadings(int count, std::function<QJsonObject(int)> readingAt);
    // skippedText names the lines of the file that were not read, refusedText
    // the readings the agent refused; each empty when there is none to name.
    // The refused readings' rows say so in place of a value.
    void setUploadCounts(const ImportUpload::Counts &counts, const QString &skippedText, const QString &refusedText);
    // Why the upload stopped when the database named a reason (another
    // program writing it, a full disk) and what to do; empty otherwise.
    static QString stopText(const ImportUpload::Counts &counts);
    // Said when another user deleted the pet, named, during the upload: the
    // readings stored went with it. The counts would say otherwise.
    static QString petRemovedText(const QString &petName);
    void showResultText(const QString &text);
    QString countText() const;
    QString resultText() const;
    UITableView *tableView() const { return m_table; }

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The result text as high as its lines, or scrolling past a few.
    void fitResultText();

    Ui::dataimportcompleteview *ui;
    int m_count = 0;
    std::function<QJsonObject(int)> m_readingAt;
    QSet<int> m_refused; // rows of readings the agent refused
    UITableView *m_table;
    // Holds the result text: its lines, scrolled when there are many.
    QScrollArea *m_resultArea;
};
