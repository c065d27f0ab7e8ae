#pragma once

#include "GlucoseDataModel.h"
#include "ManualEntryRules.h"
#include "uikit/UIDialog.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

class InsulinRowList;
class SLObject;
class UIButton;
class UiCalendarOnlyButton;
class UiHIconTextButton;
class UiRadio3Group;
class UiSpinbox;
namespace Ui {
class ManualinputDialog;
}

// Corrects or deletes one stored reading. A reading entered by hand ("manual"
// exactly "Y") may change in every field and be deleted; a meter reading only
// in meal amount, exercise, insulin and memo. After a stored save or delete
// it posts "NOTI_MANUAL_INPUT_COMPLETE" and closes; openers create it without
// parent and run it with exec().
class ManualinputDialog : public UIDialog {
    Q_OBJECT

public:
    ManualinputDialog(const QJsonObject &reading, QWidget *parent = nullptr);
    ~ManualinputDialog() override;

    // For tests and pictures.
    const GlucoseDataModel &record() const { return glucoseData; }
    bool isModified() const { return modified; }
    UiHIconTextButton *saveButtonWidget() const { return saveButton; }
    UiHIconTextButton *deleteButtonWidget() const { return deleteButton; }
    UiHIconTextButton *addInsulinButtonWidget() const { return addInsulinButton; }
    UiCalendarOnlyButton *calendarButtonWidget() const { return calendarButton; }
    UiSpinbox *hourSpinboxWidget() const { return hourSpinbox; }
    UiSpinbox *minuteSpinboxWidget() const { return minuteSpinbox; }
    UiRadio3Group *mealAmountRadioWidget() const { return mealAmountRadio; }
    UiRadio3Group *exerciseRadioWidget() const { return exerciseRadio; }
    InsulinRowList *insulinRows() const { return m_rows; }
    QDateTime loadedTime() const { return loadedDateTime; }

private slots:
    void getinsulinsInDB();
    void on_finished_getinsulinsInDB(QJsonObject *result);
    void onClickedAddInsulin();
    void on_DeleteList_clicked(UIButton *sender);
    void on_saveButton_clicked();
    void setGlucoseinfo();
    void on_finished_setGlucoseinfo(QJsonObject *result);
    void remove_manualGlucose();
    void on_finished_remove_manualGlucose(QJsonObject *reslut);
    void on_cancelButton_clicked();
    void on_glucoseValueLineEdit_textEdited(QString text);
    void on_radio_toggled();
    void on_memoTextEdit_textChanged();
    void on_insulinLine_textEdited(QString text);
    void on_calendarButtonTextchanged();
    void on_deleteButton_clicked();
    void on_spinbox_valueChanged();
    void on_dateEdit_dateChanged(QDate date);

private:
    void clearUi();
    void setUi();
    void setInsulinListToUi();
    void showInsulinNames();
    // Shows the date of the reading held in both date controls.
    void showDate();
    // Another user changed the reading since it was shown: shows it as now
    // stored, and the pages behind load it again.
    void showStoredReading(const QJsonObject &reading);
    // Another user deleted the reading: says so on the window behind and closes.
    void closeRemoved(const QJsonObject *reply);
    void announceChange();
    // Posts "NOTI_MANUAL_INPUT_COMPLETE" when the agent stored the request.
    static void announceWhenStored(SLObject *request, bool timeMoved);
    // Writes the form into the record; returns whether date or time changed.
    bool getUi();
    void setModified(bool value);
    bool isByHand() const;
    void showWarning(const QString &text);
    // Ends a save or delete the agent stored.
    void finish(bool timeMoved);

    Ui::ManualinputDialog *ui;
    bool modified = false;
    bool timeChanged = false;
    QDateTime loadedDateTime;
    GlucoseDataModel glucoseData;
    UiCalendarOnlyButton *calendarButton = nullptr;
    UiHIconTextButton *saveButton = nullptr;
    UiHIconTextButton *deleteButton = nullptr;
    UiHIconTextButton *addInsulinButton = nullptr;
    UiRadio3Group *mealAmountRadio = nullptr;
    UiRadio3Group *exerciseRadio = nullptr;
    UiSpinbox *hourSpinbox = nullptr;
    UiSpinbox *minuteSpinbox = nullptr;
    InsulinRowList *m_rows = nullptr;
    QStringList insulinStringListatDB;
    // The insulin-names request whose answer counts, and the pet it asked for.
    QPointer<SLObject> m_insulinRequest;
    QString m_insulinRequestPet;
    bool m_requestPending = false;
    // Counts the user's changes; the count when the save on its way was sent.
    int m_changes = 0;
    int m_changesAtSave = 0;
    // How the reading was shown, sent beside a save; the record the save on
    // its way sent.
    QJsonObject m_shown;
    QJsonObject m_sent;
    // The memo may not grow past this: the usual limit, or a longer stored memo.
    int m_memoLimit = ManualEntryRules::kMemoMaxLength;
};
