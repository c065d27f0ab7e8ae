#pragma once

#include <QGenericArgument>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWidget>

class GlucosedownloadList;
class QLabel;
namespace Ui {
class DownloadCompleteView;
}

// The result of a meter download: one list per meter pet slot, each with a
// pet of the current owner chosen for it, and storing of the checked readings
// in one "uploadData". A reading leaves the lists only once the agent has
// stored it or already had it; one it refused stays, checked, with the reason.
class DownloadCompleteView : public QWidget {
    Q_OBJECT

public:
    explicit DownloadCompleteView(QWidget *parent = nullptr);
    ~DownloadCompleteView() override;

    void SetDataList(QJsonArray list);
    // Records the meter sent that could not be read as readings.
    void setUnreadableCount(int count);
    bool SaveData();
    int remainingCount() const { return dataCount; }
    int unassignedCount() const { return m_unassigned; }
    bool isSaving() const { return m_saving; }

    QList<GlucosedownloadList *> lists() const { return listViews; }
    QString countText() const;
    QString noticeText() const;

    static QString timeTextFromMSecs(const QString &msecs);

signals:
    void requestClose();

public slots:
    void on_finished_saveGlucoseData(QJsonObject *result);
    void goaheadforstoringdata(QGenericArgument arg);
    void stopstoringdata(QGenericArgument arg);
    void checkRemainData();

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateView();
    void updateNotice();
    void fitWidthToLists();
    QJsonArray &slotArray(int code);
    // Parallel to slotArray(code): the agent's reason for each refused reading.
    QStringList &refusals(int code);
    // Parallel to slotArray(code): whether the user's mark is on each reading.
    QList<bool> &marks(int code);
    // Takes the marks of the lists shown, while their rows still match.
    void keepMarks();
    void removeRow(int code, int row);

    // One reading sent and waiting for the agent's answer.
    struct PendingRow {
        int code;
        int row;
    };

    Ui::DownloadCompleteView *ui;
    int dataCount = 0;
    QList<GlucosedownloadList *> listViews;
    QJsonArray dogPets;
    QList<QJsonArray> dogDataList;
    QJsonArray catPets;
    QList<QJsonArray> catDataList;
    bool isStoring = false;
    int timerId = 0;
    int m_unassigned = 0;
    int m_unreadable = 0;
    bool m_saving = false;
    QList<PendingRow> m_pending;
    QHash<int, QStringList> m_refusals;
    QHash<int, QList<bool>> m_marks;
    // Per list code, the pet the user chose, kept when the lists are rebuilt.
    QHash<int, QString> m_chosenPets;
};
