#pragma once

#include <QString>

// The fonts the system offers this process.
namespace SystemFonts {

// Takes the system's own faces of the family out of what this process is
// offered, under every name the system lists them by (a Korean locale lists
// NanumGothic as its Korean name, with the English one as an alias), so that
// only faces the program registers itself answer to the family. Other
// programs see the system's fonts as before. Fonts Qt has listed already stay
// listed until it lists them again. False when the font system refused the
// rule or could not list its fonts again.
bool withhold(const QString &family);

} // namespace SystemFonts
