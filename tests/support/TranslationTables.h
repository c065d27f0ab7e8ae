#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The translation files of the source tree, read for tests that check every
// text a view shows has its English and Korean entry.
namespace TranslationTables {

// context -> key -> text of one translation file.
using Table = QHash<QString, QHash<QString, QString>>;

Table readTable(const QString &path);
// The keys a class shows: tr("...") in folder/className.cpp and the
// translated texts of forms/className.ui.
QSet<QString> usedKeys(const QString &folder, const QString &className);

// The Korean words a text uses where the screens say another for the same
// thing (보호자 where they say 주인, 측정기 for 혈당기...), each as
// "retired (say: used)"; empty when it names everything as the screens do.
QStringList retiredKoreanWords(const QString &text);

} // namespace TranslationTables
