/*
 * Creates and adjusts the controls that manual entry of a reading is built from, so that they look
 * and behave alike wherever they are used. The factory functions return widgets without a parent,
 * which the caller has to place in a layout or otherwise own. The two input filters,
 * keepMemoWithin and isCleanNumberEdit, correct the field in place and return false when they had
 * to, so a handler can tell an accepted edit from a corrected one.
 */
#include "ManualEntryWidgets.h"

#include "ManualEntryRules.h"
#include "app/Settings.h"
#include "shell/SettingRules.h"
#include "uikit/KitInput.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio3Group.h"
#include "uikit/UiSpinbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace ManualEntryWidgets {

// Any choice other than MealAmount gets the exercise pictures.
UiRadio3Group *choiceRadio(Choice choice)
{
    auto *group = new UiRadio3Group(QString(), QString(), QString(), true);
    if (choice == Choice::MealAmount)
        group->setImages(QStringLiteral(":/images/manualEntry/mealLack.png"),
            QStringLiteral(":/images/manualEntry/mealNormal.png"),
            QStringLiteral(":/images/manualEntry/mealPlenty.png"));
    else
        group->setImages(QStringLiteral(":/images/manualEntry/exerciseLack.png"),
            QStringLiteral(":/images/manualEntry/exerciseNormal.png"),
            QStringLiteral(":/images/manualEntry/exercisePlenty.png"));
    return group;
}

// Returns the text a reading stores, not the radio number: radio 3 gives "good". With none checked
// the result is empty.
QString checkedChoice(const UiRadio3Group *group)
{
    for (int radio = 3; radio >= 1; --radio) {
        if (group->isChecked(radio))
            return ManualEntryRules::choiceForRadio(radio);
    }
    return QString();
}

UiHIconTextButton *iconButton(const QString &icon, const char *objectName)
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(icon);
    return button;
}

UiHIconTextButton *addInsulinButton()
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/manualEntry/plus_normal.png"),
        QStringLiteral(":/images/manualEntry/plus_over.png"), true, false);
    button->setObjectName(QStringLiteral("addInsulinButton"));
    button->setIcon(QStringLiteral(":/images/manualEntry/insulin_plus_normal.png"));
    // The look for the disabled state is set through public fields, for both the background and
    // the icon.
    button->disabledImage = QStringLiteral(":/images/manualEntry/plus_disabled.png");
    button->disabledIconImage = QStringLiteral(":/images/manualEntry/insulin_plus_disabled.png");
    return button;
}

// The unit is read once and used for label and validator alike, so the two agree. After a change
// of unit this has to be called again. The validator only guides typing; whether the value suits
// the unit is decided by ManualEntryRules::checkGlucose.
void setUpGlucoseField(UiGlucoseEdit *field, QLabel *unitLabel, QObject *validatorParent)
{
    const QString unit = Settings::instance()->getGlucoseUnit();
    unitLabel->setText(unit);
    field->updateMaxLength();
    if (unit == QLatin1String("mmol/L"))
        field->setValidator(new UiNumberValidator(0, 1000, 1, validatorParent));
    else
        field->setValidator(new UiNumberValidator(0, 1000, 0, validatorParent));
}

void offerInsulinNames(QComboBox *combo, const QStringList &names)
{
    // Emptying the box first is what makes item i the name just added, so each tooltip lands on
    // its own entry. Clearing and refilling also changes the current index, and slots connected to
    // it will run.
    combo->clear();
    for (int i = 0; i < names.size(); ++i) {
        combo->addItem(names.at(i));
        combo->setItemData(i, KitInput::plainToolTip(names.at(i)), Qt::ToolTipRole);
    }
}

UiSpinbox *timeSpinbox(int maximum)
{
    auto *spinbox = new UiSpinbox(true);
    // Both ends are included, so hours need a maximum of 23 and minutes 59.
    spinbox->setRange(0, maximum);
    spinbox->setReadOnly(false);
    return spinbox;
}

// Cuts from the end, wherever the new text went in: with a limit of 500, pasting 3 characters at
// the start of a full memo loses its last 3. Length is counted in UTF-16 units, so an emoji takes
// two or more.
bool keepMemoWithin(QTextEdit *memo, int limit)
{
    const QString text = memo->toPlainText();
    if (text.size() <= limit)
        return true;
    // This emits textChanged again; a handler calling here from that signal is entered a second
    // time, finds the text within the limit and stops there.
    memo->setPlainText(text.left(limit));
    // setPlainText puts the cursor at the start, where further typing would land in front of the
    // memo.
    memo->moveCursor(QTextCursor::End);
    return false;
}

// The edited text is what gets tested, but the field's own text is what gets rewritten: "1e5"
// becomes "15". setText does not emit textEdited, so a handler on that signal is not called again.
bool isCleanNumberEdit(QLineEdit *field, const QString &edited)
{
    if (!ManualEntryRules::hasExponentCharacters(edited))
        return true;
    field->setText(SettingRules::withoutExponentChars(field->text()));
    return false;
}

// The font family fills the single %1. Two gradient stops at 0.2 give a hard edge between the
// colours instead of a blend, and "combobox-popup: 0" asks for a plain drop-down list in place of
// a menu-like popup.
void styleInsulinCombo(QComboBox *combo)
{
    combo->setStyleSheet(
        QStringLiteral("QComboBox { combobox-popup: 0; color: #7d4a69; font: 16px; font-family: %1; padding-left: 8px; "
                       "padding-right: 8px; border: 1px solid darkgray; border-radius: 7px; min-height: 27px; "
                       "max-height: 27px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dcdcdf, "
                       "stop:0.2 #dcdcdf, stop:0.2 #f5f5f5, stop:1.0 #f5f5f5); }\n"
                       "QComboBox:disabled { background: #dcdcdf; color: #868787; }\n"
                       "QComboBox::drop-down { width: 27px; height: 27px; border: 0px; }\n"
                       "QComboBox::down-arrow { image: url(:/images/common/icon/arrow_normal.png); width: 27px; "
                       "height: 27px; }\n"
                       "QComboBox::down-arrow:hover, QComboBox::down-arrow:pressed { "
                       "image: url(:/images/common/icon/arrow_over.png); }\n"
                       "QComboBox QAbstractItemView { color: #7d4a69; selection-background-color: rgb(151, 85, "
                       "125); selection-color: white; background-color: rgb(245, 245, 245); border: 1px solid "
                       "darkgray; outline: 0px; }")
            .arg(Settings::instance()->fontFamily()));
}

} // namespace ManualEntryWidgets
