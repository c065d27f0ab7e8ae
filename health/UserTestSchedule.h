#pragma once

#include "TestTimeRules.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;
class SLObject;
class UiHIconTextButton;
class UiSpinbox;
class UserTestScheduleForm;
class UiRecordNotice;

// The current pet's five daily test times on a 12-hour dial, stepped by the
// spin box arrows, reset to the agent's defaults, saved or reloaded. Each
// reply is taken only for the pet it was asked for.
class UserTestSchedule : public QWidget {
    Q_OBJECT

public:
    explicit UserTestSchedule(QWidget *parent = nullptr);
    ~UserTestSchedule() override;

    const TestSchedule &schedule() const { return m_schedule; }
    TestTimeRules::SlotMinutes slotMinutes() const { return m_slotMinutes; }
    QString loadedPet() const { return m_loadedPet; }
    UserTestScheduleForm *form() const { return ui; }
    QList<UiSpinbox *> hourBoxes() const { return m_hourBoxes; }
    QList<UiSpinbox *> minuteBoxes() const { return m_minuteBoxes; }
    UiHIconTextButton *initButton() const { return m_initButton; }
    UiHIconTextButton *saveButton() const { return m_saveButton; }
    UiHIconTextButton *cancelButton() const { return m_cancelButton; }
    UiRecordNotice *recordNotice() const { return m_notice; }

    void getTestschedule();
    void setTestschedule();
    void storeSlotTimes();
    void showTestschedule();
    void showSlotTime(int slot, const QString &time);
    void setSlotTime(int slot, bool pm, const QString &hour, const QString &minute);
    void setEnableSpinbox(bool enable);
    void setEnableButtons(bool enable);
    QString changeToLabelTime(bool pm, const QString &hour, const QString &minute) const;

private slots:
    void currentPetChanged(int petIndex);
    void onHourSpinBoxValueChanged(QString strHour);
    void onMinuteSpinBoxValueChanged(QString strMinute);
    void on_initTestschedule_clicked();
    void on_setTestschedule_clicked();
    void on_getTestschedule_clicked();
    void finished_initTestschedule(QJsonObject *result);
    void finished_getTestschedule(QJsonObject *result);
    void finished_setTestschedule(QJsonObject *result);

private:
    void setSlotLabels(int slot, bool pm);
    bool isShownAsPm(int slot) const;
    void applyStep(int slot, const TestTimeRules::Step &step);
    bool editsCurrentPet() const;

    UserTestScheduleForm *ui;
    TestSchedule m_schedule;
    TestTimeRules::SlotMinutes m_slotMinutes;
    QList<UiSpinbox *> m_hourBoxes;
    QList<UiSpinbox *> m_minuteBoxes;
    UiHIconTextButton *m_initButton;
    UiHIconTextButton *m_saveButton;
    UiHIconTextButton *m_cancelButton;
    // The pet whose schedule is shown and may be edited; empty while loading.
    QString m_loadedPet;
    QString m_shownPet;
    UiRecordNotice *m_notice = nullptr;
    // The newest load and the save on its way; null once answered. A save or
    // an initialisation answered late leaves times stepped after its press:
    // the times shown at the press tell.
    SLObject *m_loadRequest = nullptr;
    SLObject *m_saveRequest = nullptr;
    TestTimeRules::SlotMinutes m_savedMinutes;
    TestTimeRules::SlotMinutes m_initMinutes;
};
