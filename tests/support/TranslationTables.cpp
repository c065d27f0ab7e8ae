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
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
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
        static const QRegularExpression tr(QStringLiteral("(?:tr|QT_TR_NOOP)\\(\"([^\"]+)\"\\)"));
        auto it = tr.globalMatch(QString::fromUtf8(source.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    QFile form(TestPaths::source("forms/" + className + ".ui"));
    if (form.open(QIODevice::ReadOnly)) {
        // Translated form texts are keys in capitals (or the "*" mark).
        static const QRegularExpression text(QStringLiteral("<string>([A-Z][A-Z0-9_/ ]*|\\*)</string>"));
        auto it = text.globalMatch(QString::fromUtf8(form.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    return keys;
}

} // namespace TranslationTables
