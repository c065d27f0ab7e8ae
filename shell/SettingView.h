/*
 * Joins a Designer form to the rules in SettingRules.h: the private slots take the widgets'
 * signals, while the public methods translate between combo box rows and formats or codes and
 * check the input. Many slots are named on_object_signal, the pattern
 * QMetaObject::connectSlotsByName matches at run time, so renaming a slot or its widget can drop
 * such a connection without a compiler error. The accessors hand out the dialog's own widgets, so
 * a caller works on the live page.
 */
#pragma once

#include "SettingRules.h"
#include "uikit/UIDialog.h"

#include <QGenericArgument>
#include <QHash>
#include <QJsonObject>
#include <QVariant>

class UIButton;
class UiGlucoseEdit;
class UiHIconTextButton;
class UiRadio2Group;
namespace Ui {
// A different type from the dialog of the same name. It is only declared here, so code that
// reaches into form() has to include the generated form header itself.
class SettingView;
}

// The settings page: language, date and time formats, glucose unit and the
// glucose target defaults. Changes gather in a pending table that reaches
// Settings.ini on Save; a new language asks for a restart.
class SettingView : public UIDialog {
    Q_OBJECT

public:
    explicit SettingView(QWidget *parent = nullptr);
    ~SettingView() override;

    void setDebugLabelVisible(bool visible);
    bool isRestartNecessary();

    QString dateFormatForIndex(int index) const;
    int indexOfDateFormat(const QString &format) const;
    QString timeFormatForIndex(int index) const;
    int indexOfTimeFormat(const QString &format) const;
    int languageIndexForCode(const QString &code) const;
    QString selectedLanguageCode() const;
    void fillTimeFormatList();
    void showSettings();
    bool checkTargetRanges();
    bool validateSettings();
    void applyGlucoseUnit(const QString &unit);
    void applyLanguageDefaults();
    void setEditButtonsEnabled(bool enabled);

    // What the page shows and holds, for its users and tests.
    Ui::SettingView *form() const { return ui; }
    UiRadio2Group *unitGroup() const { return m_unitGroup; }
    UiHIconTextButton *saveButton() const { return m_saveButton; }
    UiHIconTextButton *cancelButton() const { return m_cancelButton; }
    UIButton *tooltipButton() const { return m_tooltipButton; }
    // Returned by value, so a caller that alters the result leaves the dialog's own table as it
    // was.
    QHash<QString, QVariant> pending() const { return pendingSettings; }

private slots:
    void on_Save_clicked();
    void on_Cancel_clicked();
    void on_targetDefaultTooltip_clicked(UIButton *);
    void getSettingsInfo();
    void setSettingsInfo();
    void on_dateFormatComboBox_currentIndexChanged(int index);
    void on_timeFormatComboBox_currentIndexChanged(int index);
    void on_languageFormatComboBox_currentIndexChanged(int index);
    void on_glucoseUnitMGDL_toggled();
    void on_glucoseUnitMMOL_toggled();
    void getAgentinfo();
    void on_finished_getAgentinfo(QJsonObject *result);
    void exitConfirmClickedCancel(QGenericArgument);
    void exitConfirmClickedOk(QGenericArgument);
    void on_hypoglycemiaLineEdit_textEdited(QString text);
    void on_hyperglycemiaLineEdit_textEdited(QString text);
    // QComboBox emits activated only when the user picks a row, even the same one again;
    // currentIndexChanged also follows changes made by code.
    void on_languageFormatComboBox_activated(int index);
    void on_beginMealLineEdit_textEdited(QString text);
    void on_endMealLineEdit_textEdited(QString text);

private:
    void targetEdited(UiGlucoseEdit *edit, const QString &text);
    void unitPicked(const QString &unit, bool radioSelected);
    QList<UiGlucoseEdit *> targetEdits() const;
    SettingRules::TargetResult checkedTargets() const;
    bool reportOutOfRange(const SettingRules::TargetResult &result);
    QString unitCaption(const QString &unit) const;
    bool writeSettings();
    void keepSavedTargetsMgdl();

    // Has no default value, unlike the pointers below it, so the constructor must set it before
    // form() is used.
    Ui::SettingView *ui;
    UiRadio2Group *m_unitGroup = nullptr;
    UiHIconTextButton *m_saveButton = nullptr;
    UiHIconTextButton *m_cancelButton = nullptr;
    UIButton *m_tooltipButton = nullptr;
    // A QHash holds one value per key, so inserting a setting again replaces its earlier value.
    // Its order is unspecified, so no writer may rely on it.
    QHash<QString, QVariant> pendingSettings;
    // The restart question's close after a failed write keeps the changes.
    bool m_keepChangesOnClose = false;
};
