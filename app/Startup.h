#pragma once

#include <QString>

// Start-up steps of the process body, kept apart from it so tests can run them.

// Installs the translation table of the configured language, English when
// there is none for it, and Qt's own table for that language; a second call
// replaces what the first installed.
void loadTranslator();

namespace Startup {
enum class CopyResult { Exists, Copied, CopyFailed, NoSource, NoFolder };
}

// Prepares the shared database folder and copies the base database into it on
// first start. Exists tells of an earlier start.
Startup::CopyResult checkDataBaseFile();

namespace Startup {
// The work of checkDataBaseFile for a given folder and program folder.
CopyResult prepareDatabase(const QString &folder, const QString &applicationFolder);
// Writes one line per non-loopback IPv4 address.
void logHostAddresses();
// Registers the embedded NanumGothic faces, regular and bold, each glyph
// standing for one character (see FontGlyphMap), once per process.
void ensureNanumFont();
} // namespace Startup
