#pragma once

#include "uikit/UIDialog.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

class PDFMakerModel;
class QBoxLayout;
class ReadingSpanQuery;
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
    // The empty layouts of a dialog's form that receive its widgets.
    struct FormSlots {
        QBoxLayout *selectAll;
        QBoxLayout *reports[5];
        QBoxLayout *calendar;
        QBoxLayout *periods[8];
        QBoxLayout *action;
    };
    // Both forms name their slots alike except the calendar's.
    template <typename Form> static FormSlots slotsOf(const Form &form, QBoxLayout *calendar)
    {
        return { form.checkBoxLayout_all,
            { form.checkBoxLayout_trend, form.checkBoxLayout_average, form.checkBoxLayout_daily,
                form.checkBoxLayout_logbook, form.checkBoxLayout_diarylist },
            calendar,
            { form.pbnBtnLayout1, form.pbnBtnLayout3, form.pbnBtnLayout7, form.pbnBtnLayout14, form.pbnBtnLayout30,
                form.pbnBtnLayout60, form.pbnBtnLayout90, form.pbnBtnLayoutall },
            form.verticalLayout_6 };
    }

    // keyPrefix "PRINT" or "MAIL"; context the dialog's class name.
    ReportDialog(const char *context, const char *keyPrefix, const QDate *from, const QDate *to, int reportIndex,
        int durationIndex, QWidget *parent);
    // Runs once the form is built: title, window flags and the widgets the
    // form's slots receive.
    void setupView(const FormSlots &formSlots, const QString &normalIcon, const QString &overIcon);
    void checkDataforReport();
    void updateActionButton();
    QString text(const char *key) const;
    void showBalloon(const QString &message, int ms = 2000);
    // Runs once the agent has readings for the period.
    virtual void startReport() = 0;
    void setMakerDates(PDFMakerModel *maker) const;

    PDFMakerModel *m_maker = nullptr;
    QDate *m_from = nullptr;
    QDate *m_to = nullptr;

private:
    // While "All Data" is the choice, the calendar shows the span of the pet's
    // readings: the report covers all of them, not the day the calendar held.
    void showSpan(const QDate &from, const QDate &to);

    const char *m_context;
    QByteArray m_prefix;
    int m_reportIndex;
    int m_durationIndex;
    QList<UiHIconTextButton *> m_periodButtons;
    QList<UiCheckBox *> m_reportBoxes;
    UiCheckBox *m_selectAll = nullptr;
    UICalendarFromToView *m_calendar = nullptr;
    UiHIconTextButton *m_actionButton = nullptr;
    // A later choice of period drops the span still asked for.
    ReadingSpanQuery *m_span = nullptr;
    // The to-date the calendar held before it showed the span: a period
    // button counts back from it, as it did before the span came.
    QDate m_toBeforeSpan;
};
