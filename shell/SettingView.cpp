/*
 * Runs the settings page: it shows the stored settings, tracks edits and writes them back on Save.
 * pendingSettings is the working copy, loaded by getSettingsInfo, changed at once by a unit switch
 * and filled with the other entries only when validateSettings passes. Save then either writes
 * directly or, if the language differs from the one the program started with, asks first and
 * requests a shutdown after writing. Cancel reloads the copy from Settings. The Save and Cancel
 * buttons are enabled only while there is something to save, and the edits keep an mg/dL value
 * beside their text.
 */
#include "SettingView.h"

#include "ExitConfirmDialog.h"
#include "PushButtons.h"
#include "SettingRules.h"
#include "app/GlucoseTargets.h"
#include "app/LocaleNumbers.h"
#include "app/NotificationCenter.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "ui_SettingView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"

#include <QDebug>
#include <QDir>
#include <QLocale>

namespace {
// These texts are both shown and stored under "glucose_unit", and they are compared exactly, so
// changing one would stop saved settings from matching.
const QString mgdl = QStringLiteral("mg/dL");
const QString mmol = QStringLiteral("mmol/L");
} // namespace

SettingView::SettingView(QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::SettingView)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // setupUi also connects slots named on_<widget>_<signal> to the form's widgets, which is why
    // the list and edit handlers have no connect call here. Renaming such a slot or its widget
    // breaks the link without a compile error.
    ui->setupUi(this);

    for (UiGlucoseEdit *edit : targetEdits())
        edit->updateMaxLength();
    ui->debug_label->hide();

    // The first radio stands for mg/dL: throughout this class true means mg/dL and false means
    // mmol/L in setChecked and isChecked.
    m_unitGroup = new UiRadio2Group(mgdl, mmol, true, nullptr);
    ui->glucoseRadioLayout->addWidget(m_unitGroup);
    connect(m_unitGroup, qOverload<>(&UiRadio2Group::radio1Toggled), this, &SettingView::on_glucoseUnitMGDL_toggled);
    connect(m_unitGroup, qOverload<>(&UiRadio2Group::radio2Toggled), this, &SettingView::on_glucoseUnitMMOL_toggled);

    m_saveButton = makeIconPushButton(QStringLiteral(":/images/common/button/button_save.png"));
    ui->saveBtnLayout->addWidget(m_saveButton);
    connect(m_saveButton, &UiHIconTextButton::onClickedButton, this, &SettingView::on_Save_clicked);

    m_cancelButton = makeIconPushButton(QStringLiteral(":/images/common/button/button_cancel.png"));
    ui->cancelBtnLayout->addWidget(m_cancelButton);
    connect(m_cancelButton, &UiHIconTextButton::onClickedButton, this, &SettingView::on_Cancel_clicked);

    m_tooltipButton = new UIButton(nullptr, false);
    m_tooltipButton->setImage(QImage(QStringLiteral(":images/settings/question_normal.png")), 0);
    m_tooltipButton->setImage(QImage(QStringLiteral(":images/settings/question_over.png")), 1);
    ui->targetDefaultTooltipLayout->addWidget(m_tooltipButton);
    connect(m_tooltipButton, &UIButton::onClicked, this, &SettingView::on_targetDefaultTooltip_clicked);

    // Filling an empty list changes its current index and so runs a handler that enables Save and
    // Cancel. Both buttons must exist by now.
    ui->languageFormatComboBox->addItem(tr("SYSTEM"));
    ui->languageFormatComboBox->addItem(tr("ENGLISH"));
    ui->languageFormatComboBox->addItem(tr("KOREAN"));
    for (const QString &format : SettingRules::dateFormats())
        ui->dateFormatComboBox->addItem(SettingRules::sampleDate().toString(format));

    // Comes after the lists are filled, because the stored formats are found by looking up their
    // sample texts. It also switches off the buttons that the filling enabled.
    getSettingsInfo();
    getAgentinfo();
}

SettingView::~SettingView()
{
    delete ui;
}

// In the order of GlucoseTargets::keys().
QList<UiGlucoseEdit *> SettingView::targetEdits() const
{
    // SettingRules::TargetEntry numbers the entries in this order too: start 0, end 1,
    // hypoglycaemia 2, hyperglycaemia 3. Checks and clearing both go by that index, so the two
    // must change together.
    return { ui->beginMealLineEdit, ui->endMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit };
}

void SettingView::setDebugLabelVisible(bool visible)
{
    ui->debug_label->setVisible(visible);
}

void SettingView::setEditButtonsEnabled(bool enabled)
{
    m_cancelButton->setEnabled(enabled);
    m_saveButton->setEnabled(enabled);
}

// ---- Lists ----

QString SettingView::dateFormatForIndex(int index) const
{
    return SettingRules::dateFormatForIndex(index);
}

int SettingView::indexOfDateFormat(const QString &format) const
{
    return SettingRules::indexOfDateFormat(format);
}

QString SettingView::timeFormatForIndex(int index) const
{
    return SettingRules::timeFormatForIndex(index);
}

int SettingView::indexOfTimeFormat(const QString &format) const
{
    return SettingRules::indexOfTimeFormat(format);
}

int SettingView::languageIndexForCode(const QString &code) const
{
    // The rule returns only 0, 1 or 2, which keeps the lookup in keys within bounds. The entry is
    // then found by its translated text, the same text the constructor added.
    const int index = SettingRules::languageIndexForCode(code, QLocale::system().name());
    const char *keys[] = { "SYSTEM", "ENGLISH", "KOREAN" };
    return ui->languageFormatComboBox->findText(tr(keys[index]), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString SettingView::selectedLanguageCode() const
{
    // Goes by the shown text, not the index, so it must use the same translation keys as the
    // constructor. Any other text, an empty one included, counts as the system language.
    const QString text = ui->languageFormatComboBox->currentText();
    if (text == tr("ENGLISH"))
        return QStringLiteral("en_US");
    if (text == tr("KOREAN"))
        return QStringLiteral("ko_KR");
    return QLocale::system().name();
}

void SettingView::fillTimeFormatList()
{
    // The offered formats depend on the selected language, so the language list must be set first.
    // Refilling drops the earlier choice and lands on the first entry; callers then select the
    // format they want.
    ui->timeFormatComboBox->clear();
    for (const QString &format : SettingRules::timeFormatsFor(selectedLanguageCode()))
        ui->timeFormatComboBox->addItem(SettingRules::sampleTime().toString(format));
}

// ---- Showing ----

void SettingView::getSettingsInfo()
{
    // Replaces the whole working copy, so a unit switch that was not saved is lost here. This is
    // what Cancel relies on.
    pendingSettings = Settings::instance()->getSettings();
    showSettings();
}

void SettingView::showSettings()
{
    ui->languageFormatComboBox->setCurrentIndex(
        languageIndexForCode(pendingSettings.value(QStringLiteral("language_type")).toString()));
    // Any stored unit other than "mg/dL", a missing one included, selects mmol/L. The mmolTargets
    // test below follows the same rule.
    m_unitGroup->setChecked(pendingSettings.value(QStringLiteral("glucose_unit")).toString() == mgdl);

    // Both sides are the same sample date written in a format, so the stored format is matched by
    // its result: "yyyy/MM/dd" is looked up as 2015/01/15. A format the list lacks leaves the
    // selection alone.
    const int dateIndex = ui->dateFormatComboBox->findText(
        SettingRules::sampleDate().toString(pendingSettings.value(QStringLiteral("date_format")).toString()),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (dateIndex >= 0)
        ui->dateFormatComboBox->setCurrentIndex(dateIndex);

    // Must follow the language selection above, because the list is built for the language now
    // selected.
    fillTimeFormatList();
    const int timeIndex = ui->timeFormatComboBox->findText(
        SettingRules::sampleTime().toString(pendingSettings.value(QStringLiteral("time_format")).toString()),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (timeIndex >= 0)
        ui->timeFormatComboBox->setCurrentIndex(timeIndex);

    // A target the user leaves alone keeps the mg/dL value it stands for.
    const bool mmolTargets = pendingSettings.value(QStringLiteral("glucose_unit")).toString() != mgdl;
    const QList<UiGlucoseEdit *> edits = targetEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const QString &key = GlucoseTargets::keys().at(i);
        edits[i]->setTextWithMgdl(LocaleNumbers::toShown(pendingSettings.value(key).toString()),
            GlucoseTargets::keptMgdl(pendingSettings, key, mmolTargets));
    }
    ui->targetLabel->setText(unitCaption(Settings::instance()->getGlucoseUnit()));
    // Must be the last step, since setting the lists above runs the change handlers, which enable
    // the buttons although the user has changed nothing.
    setEditButtonsEnabled(false);
}

QString SettingView::unitCaption(const QString &unit) const
{
    return tr("SETTINGS_BLOOD_SUGAR_TARGET_DEFAULT") + QStringLiteral(" (") + unit + QStringLiteral(")");
}

// ---- Change tracking ----

void SettingView::on_dateFormatComboBox_currentIndexChanged(int)
{
    setEditButtonsEnabled(true);
}

void SettingView::on_timeFormatComboBox_currentIndexChanged(int)
{
    setEditButtonsEnabled(true);
}

void SettingView::on_languageFormatComboBox_currentIndexChanged(int)
{
    setEditButtonsEnabled(true);
}

void SettingView::targetEdited(UiGlucoseEdit *edit, const QString &text)
{
    // Typing "12e" puts "12" back and returns, so a stray character alone doesn't switch on Save.
    const QString cleaned = SettingRules::withoutExponentChars(text);
    if (cleaned != text) {
        edit->setText(cleaned);
        return;
    }
    setEditButtonsEnabled(true);
}

void SettingView::on_hypoglycemiaLineEdit_textEdited(QString text)
{
    targetEdited(ui->hypoglycemiaLineEdit, text);
}

void SettingView::on_hyperglycemiaLineEdit_textEdited(QString text)
{
    targetEdited(ui->hyperglycemiaLineEdit, text);
}

void SettingView::on_beginMealLineEdit_textEdited(QString text)
{
    targetEdited(ui->beginMealLineEdit, text);
}

void SettingView::on_endMealLineEdit_textEdited(QString text)
{
    targetEdited(ui->endMealLineEdit, text);
}

// ---- Unit ----

// The group reports a radio also for a press that left the selection as it
// was (another mouse button on the radio not selected). The unit is taken from
// the selection itself, so the pending unit, the converted targets and the
// unit saved with them never disagree.
void SettingView::unitPicked(const QString &unit, bool radioSelected)
{
    if (!radioSelected)
        return;
    // A press on the unit already in use ends here, which avoids the message and a second
    // conversion of the targets.
    if (pendingSettings.value(QStringLiteral("glucose_unit")).toString() == unit)
        return;
    UIBalloonAlertView::showMessage(tr("SETTINGS_GLUCOSEUNIT_CHANGED_ALERT"), 0, 5000, true, 14);
    applyGlucoseUnit(unit);
}

void SettingView::on_glucoseUnitMGDL_toggled()
{
    unitPicked(mgdl, m_unitGroup->isChecked(true));
}

void SettingView::on_glucoseUnitMMOL_toggled()
{
    unitPicked(mmol, m_unitGroup->isChecked(false));
}

void SettingView::applyGlucoseUnit(const QString &unit)
{
    // Only the working copy and the shown values change. Settings keeps the old unit until Save,
    // so Cancel can bring it back.
    pendingSettings.insert(QStringLiteral("glucose_unit"), unit);
    for (UiGlucoseEdit *edit : targetEdits())
        edit->setUnit(unit);
    ui->targetLabel->setText(unitCaption(unit));
    setEditButtonsEnabled(true);
}

// ---- Language ----

void SettingView::on_languageFormatComboBox_activated(int)
{
    // Qt sends activated only for a choice by the user, unlike currentIndexChanged. If the
    // defaults were applied on index changes, showSettings would overwrite the stored formats
    // while it selects the stored language.
    applyLanguageDefaults();
}

void SettingView::applyLanguageDefaults()
{
    // The time list is rebuilt first so that the index set below refers to the new language's
    // list. English brings date index 2 and time index 2, other languages date index 3 and time
    // index 1, and these exist in the short list as well.
    fillTimeFormatList();
    const SettingRules::LanguageDefaults defaults = SettingRules::languageDefaults(selectedLanguageCode());
    m_unitGroup->setChecked(defaults.unit == mgdl);
    ui->dateFormatComboBox->setCurrentIndex(indexOfDateFormat(defaults.dateFormat));
    ui->timeFormatComboBox->setCurrentIndex(indexOfTimeFormat(defaults.timeFormat));
    // If setChecked has already brought the unit in through unitPicked, the pending unit matches
    // and the targets are not converted twice.
    if (pendingSettings.value(QStringLiteral("glucose_unit")).toString() != defaults.unit)
        applyGlucoseUnit(defaults.unit);
}

// ---- Saving ----

void SettingView::on_Save_clicked()
{
    setSettingsInfo();
}

void SettingView::on_Cancel_clicked()
{
    getSettingsInfo();
    setEditButtonsEnabled(false);
}

void SettingView::setSettingsInfo()
{
    // Validation comes first because it also copies the selected language into pendingSettings,
    // which isRestartNecessary reads.
    if (!validateSettings())
        return;
    if (!isRestartNecessary()) {
        // On failure writeSettings has already shown the message and left the buttons on, so only
        // a successful write needs more work here.
        if (writeSettings()) {
            keepSavedTargetsMgdl();
            setEditButtonsEnabled(false);
        }
        return;
    }
    // Nothing has been written yet at this point: the OK handler writes, and the cancel handler
    // goes back to the stored settings.
    auto *dialog
        = new ExitConfirmDialog(1, tr("SETTINGS_CONFIRM"), tr("SETTINGS_CONFIRM_EXIT_PROGRAM_BYSETTING"), nullptr);
    connect(dialog, &ExitConfirmDialog::onClickedCancel, this, &SettingView::exitConfirmClickedCancel);
    connect(dialog, &ExitConfirmDialog::onClickedOk, this, &SettingView::exitConfirmClickedOk);
    dialog->exec();
}

void SettingView::exitConfirmClickedOk(QGenericArgument)
{
    qDebug() << pendingSettings;
    // A restart would come back without what was not written.
    m_keepChangesOnClose = !writeSettings();
    // Shutdown is asked for only after a successful write. The main window listens for this
    // notification and answers it by starting its own two-stage close.
    if (!m_keepChangesOnClose && isRestartNecessary())
        NotificationCenter::postNotification(nullptr, QStringLiteral("NOTI_SHUTDOWN_KANORO"), Qt::AutoConnection);
}

void SettingView::exitConfirmClickedCancel(QGenericArgument)
{
    // After a failed write in the OK handler, the next cancel signal uses up the flag and leaves
    // the entries as they are, so the user can try Save again. Without it the reload would throw
    // away the unsaved changes.
    if (m_keepChangesOnClose) {
        m_keepChangesOnClose = false;
        return;
    }
    getSettingsInfo();
}

// A file that cannot be written is said, and the page stays changed (Save on),
// so it never shows what was not kept as saved.
bool SettingView::writeSettings()
{
    // A failure an earlier Save met is no longer true once this one stores.
    const UIBalloonAlertView::Answer said(QStringLiteral("settings file"));
    Settings *settings = Settings::instance();
    if (settings->setSettings(pendingSettings))
        return true;
    UIBalloonAlertView::showMessage(
        tr("SETTINGS_NOT_SAVED_POPUP").arg(QDir::toNativeSeparators(settings->fileName())), 0, 5000, true, 14);
    setEditButtonsEnabled(true);
    return false;
}

// The entries go on from what was just stored, as a page opened anew would:
// a typed target keeps the mg/dL value saved with it through later switches.
void SettingView::keepSavedTargetsMgdl()
{
    // Runs only after a write that needs no restart. The texts stay as they are; just the mg/dL
    // value behind each edit is renewed from the working copy.
    const QList<UiGlucoseEdit *> edits = targetEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const QString kept = pendingSettings.value(GlucoseTargets::mgdlKey(GlucoseTargets::keys().at(i))).toString();
        edits[i]->setTextWithMgdl(edits[i]->text(), kept);
    }
}

bool SettingView::isRestartNecessary()
{
    const QString pendingLanguage = pendingSettings.value(QStringLiteral("language_type")).toString();
    qDebug() << pendingLanguage << "vs" << Settings::instance()->startLanguage;
    // Compares with the language the program started in, not the one last saved. Started in ko_KR,
    // a choice of en_US needs a restart, while a return to ko_KR needs none.
    return pendingLanguage != Settings::instance()->startLanguage;
}

SettingRules::TargetResult SettingView::checkedTargets() const
{
    // The range check uses the pending unit, which is the unit the shown numbers are in, even if
    // Settings still holds the other one.
    const QString unit = pendingSettings.value(QStringLiteral("glucose_unit")).toString();
    QStringList texts;
    for (UiGlucoseEdit *edit : targetEdits())
        texts << edit->text();
    return SettingRules::checkTargets(
        texts, [unit](double value) { return Settings::instance()->isGlucoseInRange(value, unit); });
}

bool SettingView::reportOutOfRange(const SettingRules::TargetResult &result)
{
    // Other results are left to the caller and give false, so a true return means that entries
    // were emptied and a message shown.
    if (result.check != SettingRules::TargetCheck::OutOfRange)
        return false;
    for (int entry : result.cleared)
        targetEdits().at(entry)->clear();
    // The message names the unit the check used.
    const bool inMgdl = pendingSettings.value(QStringLiteral("glucose_unit")).toString() == mgdl;
    UIBalloonAlertView::showMessage(
        inMgdl ? tr("SETTINGS_MG/DL_OUT_OF_RANGE_POPUP") : tr("SETTINGS_MMOL/L_OUT_OF_RANGE_POPUP"), 0, 2000, false,
        14);
    return true;
}

bool SettingView::checkTargetRanges()
{
    // Checks the ranges alone: an empty entry or a start above the end gives false here and shows
    // nothing. Such cases are handled in validateSettings.
    return reportOutOfRange(checkedTargets());
}

bool SettingView::validateSettings()
{
    // Until the check passes, nothing is copied into pendingSettings, so a refused Save leaves the
    // working copy as it was. Entries that failed are emptied for the user to fill in again.
    const SettingRules::TargetResult result = checkedTargets();
    switch (result.check) {
    case SettingRules::TargetCheck::Missing:
        UIBalloonAlertView::showMessage(tr("SETTINGS_ENTER_MANDATORY_VALLUE_POPUP"), 0, 2000, false, 14);
        return false;
    case SettingRules::TargetCheck::OutOfRange:
        reportOutOfRange(result);
        return false;
    case SettingRules::TargetCheck::StartNotBelowEnd:
    case SettingRules::TargetCheck::LowNotBelowHigh:
        // One entry of the pair is emptied, the end target or the upper limit, and the other value
        // stays as typed.
        for (int entry : result.cleared)
            targetEdits().at(entry)->clear();
        UIBalloonAlertView::showMessage(tr("SETTINGS_ENTER_SMALL_VALLUE_POPUP"), 0, 2000, false, 14);
        return false;
    case SettingRules::TargetCheck::Passed:
        break;
    }
    // Each target also keeps its mg/dL value, which new pets receive.
    const bool mmolTargets = pendingSettings.value(QStringLiteral("glucose_unit")).toString() != mgdl;
    const QList<UiGlucoseEdit *> edits = targetEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const QString &key = GlucoseTargets::keys().at(i);
        // Two values are stored for each target: the number in the chosen unit, turned from its
        // shown form into the stored one, and its mg/dL value under a second key.
        pendingSettings.insert(key, LocaleNumbers::toStored(edits[i]->text()));
        pendingSettings.insert(GlucoseTargets::mgdlKey(key),
            GlucoseTargets::mgdlOf({ edits[i]->text(), edits[i]->exactMgdl() }, mmolTargets));
    }
    pendingSettings.insert(QStringLiteral("date_format"), dateFormatForIndex(ui->dateFormatComboBox->currentIndex()));
    // The list index can be looked up in the full format table even when the language offers only
    // three entries, because the short list is the beginning of the full one.
    pendingSettings.insert(QStringLiteral("time_format"), timeFormatForIndex(ui->timeFormatComboBox->currentIndex()));
    // One source for the unit: the pending table, which follows the selected radio.
    pendingSettings.insert(QStringLiteral("glucose_unit"), m_unitGroup->isChecked(true) ? mgdl : mmol);
    pendingSettings.insert(QStringLiteral("language_type"), selectedLanguageCode());
    return true;
}

void SettingView::on_targetDefaultTooltip_clicked(UIButton *)
{
    UIBalloonAlertView::showMessage(tr("SETTINGS_GLUCOSETARGETDEFAULTS_TOOLTIP"), 0, 5000, true, 14);
}

// ---- Agent information ----

void SettingView::getAgentinfo()
{
    auto *agent = new SLObject(nullptr);
    // The answer arrives later through this signal, so the page is usable before the agent
    // replies, and also if it doesn't.
    connect(agent, &SLObject::executeCmd, this, &SettingView::on_finished_getAgentinfo);
    QJsonObject command;
    command.insert(QStringLiteral("ver"), QStringLiteral("1.0"));
    command.insert(QStringLiteral("cmd"), QStringLiteral("getAgentinfo"));
    agent->sendJsonCmd(command);
}

void SettingView::on_finished_getAgentinfo(QJsonObject *result)
{
    // A null result means the command failed; the debug label then keeps its text.
    if (!result) {
        qDebug() << "on_finished_getAgentinfo : ERROR";
        return;
    }
    // If "agent" or a path is absent, Qt's JSON classes give an empty object or text, so the label
    // is still set, with blanks around the separator.
    const QJsonObject agent = result->value(QStringLiteral("agent")).toObject();
    const QString workingPath = agent.value(QStringLiteral("workingpath")).toString();
    const QString dbPath = agent.value(QStringLiteral("dbpath")).toString();
    qDebug() << "Working Path : " << workingPath;
    qDebug() << "Database Path : " << dbPath;
    // Fills the label even while it is hidden; the main window makes it visible after repeated
    // clicks on its settings button.
    ui->debug_label->setText(dbPath + QStringLiteral(" ^^ ") + workingPath);
}
