#pragma once

#include "HealthRules.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class SLObject;
class UIButton;
class UICalendarButton;
class UiHIconTextButton;
class UiRadio2Group;
class UserHealthForm;
class UiRecordNotice;

// The current pet's health record: body data with its units, the date of
// diagnosis, the insulin regime and the four glucose targets. Loaded with
// "getHealthinfo" and saved with "setHealthinfo"; each reply is taken only
// for the pet it was asked for.
class UserHealth : public QWidget {
    Q_OBJECT

public:
    explicit UserHealth(QWidget *parent = nullptr);
    ~UserHealth() override;

    const HealthRecord &record() const { return m_record; }
    bool isModified() const { return m_modified; }
    // The pet whose record is shown and may be saved; empty while loading.
    QString loadedPet() const { return m_loadedPet; }
    QStringList insulinNames() const { return m_insulinNames; }
    QList<QLabel *> insulinLabels() const { return m_insulinLabels; }
    QList<UIButton *> deleteButtons() const { return m_deleteButtons; }
    UserHealthForm *form() const { return ui; }
    UiRadio2Group *heightUnitGroup() const { return m_heightUnitGroup; }
    UiRadio2Group *weightUnitGroup() const { return m_weightUnitGroup; }
    UiRadio2Group *insulinGroup() const { return m_insulinGroup; }
    UICalendarButton *diagnosisCalendar() const { return m_diagnosisCalendar; }
    UICalendarButton *insulinCalendar() const { return m_insulinCalendar; }
    UiHIconTextButton *saveButton() const { return m_saveButton; }
    UiHIconTextButton *cancelButton() const { return m_cancelButton; }
    UiHIconTextButton *insulinAddButton() const { return m_insulinAddButton; }
    UiHIconTextButton *insulinTextAddButton() const { return m_insulinTextAddButton; }
    UiRecordNotice *recordNotice() const { return m_notice; }

private slots:
    void currentPetChanged(int petIndex);
    void getDateFromCalendar_diagnosis(QDate date);
    void getDateFromCalendar_insulin(QDate date);
    void on_saveButton_clicked();
    void on_cancelButton_clicked();
    void setHealthinfo();
    void on_finished_setHealthinfo(QJsonObject *result);
    void getHealthinfo();
    void on_finished_getHealthinfo(QJsonObject *result);
    void on_insulinYesRadio_clicked();
    void on_insulinTypeCombo_currentIndexChanged(int index);
    void on_insulinNoRadio_clicked();
    void on_insulinAddButton_clicked();
    void on_insulinTextAddButton_clicked();
    void on_DeleteList_clicked(UIButton *sender);
    void usersListReloaded();
    void on_userheightEdit_textEdited(QString text);
    void on_userweightEdit_textEdited(QString text);
    void on_insulinDirectinputLineEdit_textEdited(QString text);
    void on_beginPreMealLineEdit_textEdited(QString text);
    void on_endPreMealLineEdit_textEdited(QString text);
    void on_hypoglycemiaLineEdit_textEdited(QString text);
    void on_hyperglycemiaLineEdit_textEdited(QString text);
    void on_ftRadio_clicked();
    void on_cmRadio_clicked();
    void on_comboBox_activated(int index);
    void on_insulinNoRadio_toggled(bool checked);
    void on_insulinYesRadio_toggled(bool checked);
    void on_insulinDatecombo_activated(int index);
    void on_insulinTypeCombo_activated(int index);
    void on_insulinCombo_activated(int index);
    void on_userheightEdit_selectionChanged();

private:
    void setUi();
    // The record as the widgets show it now.
    HealthRecord shownRecord() const;
    // What the page shows, as far as a save stores it or its answer clears it.
    QJsonObject shownState() const;
    void collectHealthinfo();
    void setModified(bool modified);
    void setEnableRecordControls(bool enable);
    void setGlucoseUnits();
    void convertBodyUnits(HealthRules::BodySystem target);
    void setUnitRadios(const QString &unit);
    void setCalendarDates();
    bool clearOutOfRangeTargets();
    void fillInsulinTypes();
    void fillInsulinNames(int type);
    void setInsulinListToUi();
    void clearInsulinList();
    void addInsulinRow(const QString &name, const QString &shown);
    void removeInsulinRow(int row);
    void filterEdit(QWidget *edit, const QString &text);
    void showMessage(const char *key);

    UserHealthForm *ui;
    HealthRecord m_record;
    bool m_modified = false;
    QString m_loadedPet;
    QString m_shownPet; // whose record the widgets show
    UiRadio2Group *m_heightUnitGroup;
    UiRadio2Group *m_weightUnitGroup;
    UiRadio2Group *m_insulinGroup;
    UICalendarButton *m_diagnosisCalendar;
    UICalendarButton *m_insulinCalendar;
    UiHIconTextButton *m_saveButton;
    UiHIconTextButton *m_cancelButton;
    UiHIconTextButton *m_insulinAddButton;
    UiHIconTextButton *m_insulinTextAddButton;
    QList<UIButton *> m_deleteButtons;
    QList<QLabel *> m_insulinLabels;
    QStringList m_insulinNames;
    UiRecordNotice *m_notice = nullptr;
    // The newest load, and the save on its way with what the page showed
    // when it was sent; null once answered.
    SLObject *m_loadRequest = nullptr;
    SLObject *m_saveRequest = nullptr;
    QJsonObject m_sentState;
};
