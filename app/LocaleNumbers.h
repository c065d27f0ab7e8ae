#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>

// Numbers as the user types and reads them, and as the agent and files keep
// them. Fields take a point, a comma and the system locale's own decimal mark
// (U+066B under ar_EG or fa_IR) in any locale, and digits of any script
// ("٥٫٦" reads 5.6); everything sent or written uses a point and ASCII
// digits. No field takes signs or thousands separators.
namespace LocaleNumbers {

// The locale number fields validate and show in.
QLocale locale();

// A typed number in the stored form: blanks trimmed, digits ASCII, the
// decimal mark a point. Text that is no number after that comes back
// trimmed, unchanged.
QString toStored(const QString &typed);
// The value of a typed or stored text; 0 and ok false when it is no number.
double toNumber(const QString &text, bool *ok = nullptr);
// A stored number as a field shows it; text that is no number is unchanged.
QString toShown(const QString &stored);
// A value with the given decimals as a field shows it.
QString shown(double value, int decimals);

// Whether a field from bottom to top with at most that many decimals takes
// the text as it is being typed: anything but digits and one decimal mark is
// Invalid, as are more decimals or more whole digits than top has; a number
// outside the range is Intermediate, to be checked when it is saved.
QValidator::State typedState(const QString &text, double bottom, double top, int decimals);

} // namespace LocaleNumbers
