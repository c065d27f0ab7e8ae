#pragma once

#include <QString>

// Start-up steps of the process body, kept apart from it so tests can run them.

// Installs the translation table of the configured language, English when
// there is none for it, and Qt's own table for that language; a second call
// replaces what the first installed.
void loadTranslator();

namespace Startup {
// LinkLeadsNowhere: the database is the user's link to a file that is not
// there; nothing was made.
enum class CopyResult { Exists, Copied, CopyFailed, NoSource, NoFolder, LinkLeadsNowhere };
} // namespace Startup

// Prepares the shared database folder and copies the base database into it on
// first start. Exists tells of an earlier start.
Startup::CopyResult checkDataBaseFile();

namespace Startup {
// The work of checkDataBaseFile for a given folder and program folder.
CopyResult prepareDatabase(const QString &folder, const QString &applicationFolder);
// Remembers this start's database file in recordFile, and says, once, when
// it is not the one the last start used (the machine-wide folder appeared or
// went) or is a new, empty one where the last start had one: the folder used
// now and where the earlier records are. Empty when there is nothing to say.
QString dataFolderNotice(const QString &databaseFile, bool existedAtStart, const QString &recordFile);
QString dataFolderNoticeTitle();
// The file in the user's own data folder that remembers the last start's
// database.
QString lastStartRecord();
// The file the agent opens for the database: where the user's link leads,
// empty where it leads nowhere; the file itself where it is no link.
QString databaseBehindLink(const QString &databaseFile);
// Says, once for this user, each log the data agent moved aside beside the
// database because it was written for another file: where it lies now, and
// that the records shown are those of the file now in the folder (and where
// the database is the user's link, where it leads). toldRecord remembers
// what was said. Empty when there is nothing to say.
QString setAsideLogNotice(const QString &databaseFile, const QString &toldRecord);
// Says, to the owner of the database in the machine-wide folder, that the
// other members cannot write it (a backup put back without the folder's
// mode), and what helps. Empty when there is nothing to say.
QString membersCannotWriteNotice(const QString &databaseFile);
// The file in the user's own data folder that remembers the logs told of.
QString toldLogsRecord();
// Writes one line per non-loopback IPv4 address.
void logHostAddresses();
// Registers the embedded NanumGothic faces, regular and bold, each glyph
// standing for one character (see FontGlyphMap), in place of the system's
// faces of the family, once per process.
void ensureNanumFont();
} // namespace Startup
