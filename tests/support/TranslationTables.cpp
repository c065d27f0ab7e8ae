/*
 * Collects translation texts and the keys that views use by scanning files of the source tree as
 * text or XML, and looks for outdated Korean words in a given text. The two readers give an empty
 * result for a file that cannot be opened, so a wrong path looks the same as a file with no
 * entries.
 */
#include "TranslationTables.h"

#include "TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace TranslationTables {

Table readTable(const QString &path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString context, source;
    // A parse error also ends the loop, and the entries read up to there are returned.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Context and source are carried from element to element, so each translation is filed
        // under the last ones seen. A repeated key in a context keeps its later text.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            table[context][source] = xml.readElementText();
    }
    return table;
}

QSet<QString> usedKeys(const QString &folder, const QString &className)
{
    QSet<QString> keys;
    QFile source(TestPaths::source(folder + "/" + className + ".cpp"));
    if (source.open(QIODevice::ReadOnly)) {
        // The literal must follow the parenthesis directly and be the only argument: tr("DATE")
        // yields DATE, while tr(name) or a call with a second argument yields nothing.
        static const QRegularExpression tr(QStringLiteral("(?:tr|QT_TR_NOOP)\\(\"([^\"]+)\"\\)"));
        auto it = tr.globalMatch(QString::fromUtf8(source.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    QFile form(TestPaths::source("forms/" + className + ".ui"));
    if (form.open(QIODevice::ReadOnly)) {
        // Translated form texts are keys in capitals (or the "*" mark).
        static const QRegularExpression text(QStringLiteral("<string>([A-Z][A-Z0-9_/ ]*|\\*)</string>"));
        // DATE/TIME is taken as a key, but Save is not, since its small letters fall outside the
        // pattern.
        auto it = text.globalMatch(QString::fromUtf8(form.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    return keys;
}

QStringList retiredKoreanWords(const QString &text)
{
    // Retired word, the word the screens use.
    static const QList<QPair<QString, QString>> words {
        { QStringLiteral("반려동물"), QStringLiteral("애완동물") },
        { QStringLiteral("보호자"), QStringLiteral("주인") },
        { QStringLiteral("측정기"), QStringLiteral("혈당기") },
        { QStringLiteral("사용자 계정"), QStringLiteral("내 계정") },
        { QStringLiteral("백업을 다시 넣"), QStringLiteral("백업을 복원") },
        { QStringLiteral("백업에서 다시 넣"), QStringLiteral("백업에서 복원") },
        { QStringLiteral("당뇨수첩"), QStringLiteral("로그북") },
        { QStringLiteral("데이터 불러오기"), QStringLiteral("데이터 가져오기") },
        { QStringLiteral("혈당 목표값"), QStringLiteral("목표 혈당") },
        // Requests end as the screens' do.
        { QStringLiteral("십시오"), QStringLiteral("세요") },
    };
    QStringList found;
    // Matches are by substring, so a word with a particle attached is found too. Each word is
    // reported once however often it occurs: a text with 보호자 gives "보호자 (say: 주인)".
    for (const auto &word : words) {
        if (text.contains(word.first))
            found << QStringLiteral("%1 (say: %2)").arg(word.first, word.second);
    }
    return found;
}

} // namespace TranslationTables
