#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QTextEdit;
class UiGlucoseEdit;
class UiHIconTextButton;
class UiRadio3Group;
class UiSpinbox;

// The controls the manual-entry page and the reading edit dialog build alike.
namespace ManualEntryWidgets {

enum class Choice { MealAmount, Exercise };
// Three pictures in a row: little, normal, plenty.
UiRadio3Group *choiceRadio(Choice choice);
// "good", "normal" or "bad" for the checked radio; empty for none.
QString checkedChoice(const UiRadio3Group *group);
// A push button showing only an icon.
UiHIconTextButton *iconButton(const QString &icon, const char *objectName);
UiHIconTextButton *addInsulinButton();
// The unit of Settings beside the field, its length and validator.
void setUpGlucoseField(UiGlucoseEdit *field, QLabel *unitLabel, QObject *validatorParent);
// Offers the names, each with itself as tooltip, in place of the old ones.
void offerInsulinNames(QComboBox *combo, const QStringList &names);
// An editable two-digit field from 0 to maximum, stepping by one.
UiSpinbox *timeSpinbox(int maximum);
// Cuts the memo to limit characters, caret at the end; false when it had to.
bool keepMemoWithin(QTextEdit *memo, int limit);
// Takes "e", "E" and "+" back out of a number field; false when the edit brought any.
bool isCleanNumberEdit(QLineEdit *field, const QString &edited);
// The insulin combo box of both views.
void styleInsulinCombo(QComboBox *combo);

} // namespace ManualEntryWidgets
