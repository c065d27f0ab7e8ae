#pragma once

#include "uikit/UIDialog.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

class PDFMakerModel;
class QBoxLayout;
class UICalendarFromToView;
class UiCheckBox;
class UiHIconTextButton;

// What the print and mail dialogs share: report boxes, period buttons, the
// calendar, the action button and the data check before the page maker runs.
class ReportDialog : public UIDialog {
    Q_OBJECT

public:
    ~ReportDialog() override;

    static int daysBackForDuration(int position);
    // 0xFFFFF with the select-all box ticked, else the ticked reports' bits.
    int reportFlags() const;
    bool allDataSelected() const;

    const QList<UiCheckBox *> &reportBoxes() const { return m_reportBoxes; }
    UiCheckBox *selectAllBox() const { return m_selectAll; }
    const QList<UiHIconTextButton *> &periodButtons() const { return m_periodButtons; }
    UICalendarFromToView *calendarWidget() const { return m_calendar; }
    UiHIconTextButton *actionButton() const { return m_actionButton; }
    PDFMakerModel *pageMaker() const { return m_maker; }

public slots:
    void onClickedDateDuration();
    void calenderRangeChanged(QDate from, QDate to);
    void onClickedCheckBoxAll();
    void onClickedReportType();
    void checkDataforReport_finished(QJsonObject *data);

protected:
    // keyPrefix "PRINT" or "MAIL"; context the dialog's class name.
    ReportDialog(const char *context, const char *keyPrefix, const QDate *from, const QDate *to, int reportIndex,
        int durationIndex, QWidget *parent);
    void setupView(const QString &normalIcon, const QString &overIcon, const char *calendarSlotName);
    void checkDataforReport();
    void updateActionButton();
    QString text(const char *key) const;
    void showBalloon(const QString &message);
    // Runs once the agent has readings for the period.
    virtual void startReport() = 0;
    void setMakerDates(PDFMakerModel *maker) const;

    PDFMakerModel *m_maker = nullptr;
    QDate *m_from = nullptr;
    QDate *m_to = nullptr;

private:
    const char *m_context;
    QByteArray m_prefix;
    int m_reportIndex;
    int m_durationIndex;
    QList<UiHIconTextButton *> m_periodButtons;
    QList<UiCheckBox *> m_reportBoxes;
    UiCheckBox *m_selectAll = nullptr;
    UICalendarFromToView *m_calendar = nullptr;
    UiHIconTextButton *m_actionButton = nullptr;
};
