#pragma once

#include <QLocale>
#include <QString>

// Numbers as the user types and reads them, and as the agent and files keep
// them. Fields take the system locale's decimal separator (a comma under
// pt_BR or es_CL) and also a point or a comma in any locale; everything sent
// or written uses a point. No field takes thousands separators.
namespace LocaleNumbers {

// The locale number fields validate and show in.
QLocale locale();

// A typed number in the stored form: blanks trimmed, the decimal separator a
// point. Text that is no number after that comes back trimmed, unchanged.
QString toStored(const QString &typed);
// The value of a typed or stored text; 0 and ok false when it is no number.
double toNumber(const QString &text, bool *ok = nullptr);
// A stored number as a field shows it; text that is no number is unchanged.
QString toShown(const QString &stored);
// A value with the given decimals as a field shows it.
QString shown(double value, int decimals);

} // namespace LocaleNumbers
