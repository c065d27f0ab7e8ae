#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QObject;
class UiGlucoseEdit;
class UiHIconTextButton;
class UiRadio3Group;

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
// The insulin combo box of both views.
void styleInsulinCombo(QComboBox *combo);

} // namespace ManualEntryWidgets
