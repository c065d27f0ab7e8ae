#pragma once

// An XML document as the list of what a reader reports, the same for the
// general reader and the import's own: start tags with their namespace,
// local name and attributes (sorted, namespace declarations left out), end
// tags, and the text between tags joined. Lets a test or a fuzzer hold the
// import's reader against the general one.
#include "TrickleBuffer.h"
#include "exchange/XmlPullReader.h"

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>

namespace XmlEvents {


inline QString startTag(const QString &ns, const QString &local, QStringList attributes)
{
    attributes.sort();
    return QStringLiteral("<{") + ns + QLatin1Char('}') + local + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
        + QLatin1Char('>');
}

inline QString attribute(const QString &ns, const QString &local, const QString &value)
{
    return QLatin1Char('{') + ns + QLatin1Char('}') + local + QStringLiteral("=[") + value + QLatin1Char(']');
}

// The document with a long comment after its declaration (or at its start),
// which both readers pass over: a reader that looks ahead before it starts
// then meets the rest of the document piece by piece. UTF-16 stays as it is.
inline QByteArray withLeadingComment(const QByteArray &document)
{
    if (document.startsWith("\xFF\xFE") || document.startsWith("\xFE\xFF"))
        return document;
    int at = document.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (document.mid(at, 5) == "<?xml") {
        const int end = document.indexOf("?>", at);
        at = end < 0 ? document.size() : end + 2;
    }
    QByteArray padded = document;
    padded.insert(at, "<!--" + QByteArray(1000, ' ') + "-->");
    return padded;
}

// ok is false when the general reader finds the document not well formed or
// meets a document type.
inline QStringList general(const QByteArray &document, bool *ok)
{
    QXmlStreamReader xml(document);
    QStringList events;
    QString text;
    int depth = 0;
    bool rootSeen = false;
    auto flush = [&] {
        if (!text.isEmpty())
            events << QLatin1Char('"') + text + QLatin1Char('"');
        text.clear();
    };
    *ok = true;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            *ok = false;
            return events;
        case QXmlStreamReader::StartElement: {
            flush();
            QStringList attributes;
            for (const QXmlStreamAttribute &a : xml.attributes())
                attributes << attribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
            events << startTag(xml.namespaceUri().toString(), xml.name().toString(), attributes);
            ++depth;
            rootSeen = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            events << QStringLiteral("</{") + xml.namespaceUri().toString() + QLatin1Char('}') + xml.name().toString()
                    + QLatin1Char('>');
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    *ok = !xml.hasError() && rootSeen;
    return events;
}

// ok is false when the import's reader refuses the document. With shortcut,
// every element is first offered to the reader's shortcut for rows, whose
// cells then count as the tokens they stand for. With bytesPerRead, the
// reader gets the document in pieces of that size.
inline QStringList ours(const QByteArray &document, bool *ok, bool shortcut = true, int bytesPerRead = 0)
{
    TrickleBuffer buffer(bytesPerRead > 0 ? bytesPerRead : std::max(document.size(), 1));
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    XmlPullReader xml(buffer);
    QStringList events;
    QByteArray text;
    auto flush = [&] {
        if (!text.isEmpty())
            events << QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
        text.clear();
    };
    while (true) {
        switch (xml.next()) {
        case XmlPullReader::StartElement: {
            flush();
            QStringList attributes;
            xml.forEachAttribute([&](const QByteArray &ns, const QByteArray &local, const QByteArray &value) {
                attributes << attribute(QString::fromUtf8(ns), QString::fromUtf8(local), QString::fromUtf8(value));
            });
            const QString ns = QString::fromUtf8(xml.namespaceUri()), name = QString::fromUtf8(xml.localName());
            events << startTag(ns, name, attributes);
            QVector<QByteArray> cells;
            const QString inner = QString::fromUtf8(xml.defaultNamespace());
            QByteArray ss;
            if (shortcut && xml.prefixNamespace("ss", &ss) && xml.takeStringCells(&cells)) {
                for (const QByteArray &cell : qAsConst(cells)) {
                    events << startTag(inner, QStringLiteral("Cell"), {})
                           << startTag(inner, QStringLiteral("Data"),
                                  { attribute(QString::fromUtf8(ss), QStringLiteral("Type"), QStringLiteral("String")) });
                    if (!cell.isEmpty())
                        events << QLatin1Char('"') + QString::fromUtf8(cell) + QLatin1Char('"');
                    events << QStringLiteral("</{") + inner + QStringLiteral("}Data>")
                           << QStringLiteral("</{") + inner + QStringLiteral("}Cell>");
                }
                events << QStringLiteral("</{") + ns + QLatin1Char('}') + name + QLatin1Char('>');
            }
            break;
        }
        case XmlPullReader::EndElement:
            flush();
            events << QStringLiteral("</{") + QString::fromUtf8(xml.namespaceUri()) + QLatin1Char('}')
                    + QString::fromUtf8(xml.localName()) + QLatin1Char('>');
            break;
        case XmlPullReader::Text:
            text.append(xml.text(), xml.textSize());
            break;
        case XmlPullReader::EndOfDocument:
            *ok = true;
            return events;
        case XmlPullReader::Error:
            *ok = false;
            return events;
        }
    }
}

} // namespace XmlEvents
