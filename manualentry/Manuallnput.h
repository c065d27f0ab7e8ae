#pragma once

#include "GlucoseDataModel.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class InsulinRowList;
class SLObject;
class UIButton;
class UiCalendarOnlyButton;
class UiHIconTextButton;
class UiRadio3Group;
class UiRecordNotice;
class UiSpinbox;
namespace Ui {
class Manuallnput;
}

// The page on which a reading is entered by hand for the current pet: date,
// time, glucose, meal amount, exercise, insulin doses and memo, stored with
// "addGlucose". What was typed stays until the agent has stored it, and
// belongs to the pet it was typed for: another current pet empties the form.
class Manuallnput : public QWidget {
    Q_OBJECT

public:
    explicit Manuallnput(QWidget *parent = nullptr);
    ~Manuallnput() override;

    // For tests and pictures.
    const GlucoseDataModel &record() const { return glucoseData; }
    bool isModified() const { return modified; }
    UiHIconTextButton *saveButtonWidget() const { return saveButton; }
    UiHIconTextButton *cancelButtonWidget() const { return cancelButton; }
    UiHIconTextButton *addInsulinButtonWidget() const { return addInsulinButton; }
    UiCalendarOnlyButton *calendarButtonWidget() const { return calendarButton; }
    UiSpinbox *hourSpinboxWidget() const { return hoursTimeSpinBox; }
    UiSpinbox *minuteSpinboxWidget() const { return minuteTimeSpinBox; }
    UiRadio3Group *mealAmountRadioWidget() const { return mealAmountRadio; }
    UiRadio3Group *exerciseRadioWidget() const { return exerciseRadio; }
    InsulinRowList *insulinRows() const { return m_rows; }

private slots:
    void currentPetChanged(int petIndex);
    // An owner change or a reloaded list may make another pet current
    // without a pet-change notification.
    void currentOwnerChanged(int ownerIndex, bool byUser);
    void followCurrentPet();
    void getinsulinsInDB();
    void on_finished_getinsulinsInDB(QJsonObject *result);
    void onClickedAddInsulin();
    void on_DeleteList_clicked(UIButton *sender);
    void on_saveButton_clicked();
    void on_cancelButton_clicked();
    void setGlucoseinfo();
    void on_finished_setGlucoseinfo(QJsonObject *result);
    void on_glucoseValueLineEdit_textEdited(QString text);
    void on_exerciseGoodRadio_toggled();
    void on_exerciseNormalRadio_toggled();
    void on_exerciseBadRadio_toggled();
    void on_mealAmountGoodRadio_toggled();
    void on_mealAmountNormalRadio_toggled();
    void on_mealAmountBadRadio_toggled();
    void on_memoTextEdit_textChanged();
    void on_hoursTimeSpinBox_valueChanged();
    void on_minuteTimeSpinBox_valueChanged();
    void on_insulinLine_textEdited(QString text);
    void on_calendarButtonTextchanged();
    void on_dateEdit_dateChanged(QDate date);

private:
    void setUi();
    void clearUi();
    // Today and the current hour and minute.
    void showCurrentTime();
    // The reading as the form shows it now.
    GlucoseDataModel shownReading() const;
    void getUi();
    void setModified(bool value);
    void showWarning(const QString &text);

    Ui::Manuallnput *ui;
    UiCalendarOnlyButton *calendarButton = nullptr;
    UiSpinbox *hoursTimeSpinBox = nullptr;
    UiSpinbox *minuteTimeSpinBox = nullptr;
    UiRadio3Group *mealAmountRadio = nullptr;
    UiRadio3Group *exerciseRadio = nullptr;
    UiHIconTextButton *saveButton = nullptr;
    UiHIconTextButton *cancelButton = nullptr;
    UiHIconTextButton *addInsulinButton = nullptr;
    GlucoseDataModel glucoseData;
    QStringList insulinStringListatDB;
    InsulinRowList *m_rows = nullptr;
    bool modified = false;
    // The insulin-names request whose answer counts, and the pet it asked for.
    QPointer<SLObject> m_insulinRequest;
    QString m_insulinRequestPet;
    // Said while the insulin names are still on their way past the bound.
    UiRecordNotice *m_notice = nullptr;
    QPointer<SLObject> m_saveRequest;
    // The pet the form is filled for: what was typed is stored for it only.
    QString m_petIdx;
    QString m_savePet;
    // The reading the save on its way sent.
    GlucoseDataModel m_sentReading;
};
