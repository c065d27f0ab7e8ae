#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The translation files of the source tree, read for tests that check every
// text a view shows has its English and Korean entry.
namespace TranslationTables {

// context -> key -> text of one translation file.
using Table = QHash<QString, QHash<QString, QString>>;

Table readTable(const QString &path);
// The keys a class shows: tr("...") in folder/className.cpp and the
// translated texts of forms/className.ui.
QSet<QString> usedKeys(const QString &folder, const QString &className);

} // namespace TranslationTables
