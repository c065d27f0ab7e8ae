#pragma once

// What labels and tool tips show a person: text from users and files must
// show as it stands, never as markup.
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace ShownText {

// The text a tool tip shows: markup rendered, plain text as it stands.
inline QString toolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The labels under root (root included) that would render their text as markup.
inline QStringList markupLabels(QWidget *root)
{
    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(root))
        labels.prepend(self);
    QStringList found;
    for (QLabel *label : labels) {
        if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()))
            found << label->objectName() + QStringLiteral(": ") + label->text();
    }
    return found;
}

// Whether a word-wrapped label shows all of its text: no line wider than the
// label and none below its bottom edge.
inline bool showsWhole(const QLabel *label)
{
    const QRect box = label->contentsRect();
    const QRect needed
        = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, label->text());
    return needed.width() <= box.width() && needed.height() <= box.height();
}

} // namespace ShownText
