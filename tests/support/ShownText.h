#pragma once

// What labels and tool tips show a person: text from users and files must
// show as it stands, never as markup.
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>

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

// The tip a widget shows when the pointer rests on it at pos, drawn as the
// screen gets it; null when no tip shows. The help event travels up to the
// widget holding the tip, as the pointer's does.
inline QImage toolTipPicture(QWidget *widget, const QPoint &pos)
{
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w->grab().toImage();
    }
    return QImage();
}

// Whether a picture covers what lies behind it and draws something on its
// own background: a tip whose background is see-through shows black (or
// whatever lies beneath) on a desktop without compositing.
inline bool readablePicture(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int greys[256] = {};
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) != 255)
                return false;
            ++greys[qGray(argb.pixel(x, y))];
        }
    }
    // The commonest grey is the background; the text must stand out from it.
    const int background = int(std::max_element(greys, greys + 256) - greys);
    int marks = 0;
    for (int g = 0; g < 256; ++g) {
        if (qAbs(g - background) > 96)
            marks += greys[g];
    }
    return marks > 10;
}

// The last word-wrapped label under root (a balloon's message), or null.
inline QLabel *wrappedLabel(QWidget *root)
{
    QLabel *found = nullptr;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->wordWrap())
            found = label;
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

// The lines a label draws, each trimmed: a word-wrapped label breaks its text
// to its width as it paints it, one that does not wrap only at each '\n'.
inline QStringList lines(const QLabel *label)
{
    QStringList shown;
    if (!label->wordWrap()) {
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            shown << line.trimmed();
        return shown;
    }
    const int margin = label->margin();
    const int width = label->contentsRect().adjusted(margin, margin, -margin, -margin).width();
    const QString text = QString(label->text()).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

// The shown labels under root, but those named in skip, with a line wider than
// the label has room for, each as "name "line" needs n, has m; "; empty when
// every line shows whole.
inline QString cutLines(const QWidget *root, const QStringList &skip = {})
{
    QString cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || skip.contains(label->objectName()))
            continue;
        for (const QString &line : label->text().split(QLatin1Char('\n'))) {
            const int needed = label->fontMetrics().horizontalAdvance(line);
            if (needed > label->contentsRect().width())
                cut += QStringLiteral("%1 \"%2\" needs %3, has %4; ")
                           .arg(label->objectName(), line)
                           .arg(needed)
                           .arg(label->contentsRect().width());
        }
    }
    return cut;
}

// The first row of pixels of a list's picture with something drawn in its
// last `columns` columns other than that row's background (as at its left
// edge), or -1: an entry fitted to the list leaves its margin there free,
// one measured wider than the list runs into it and is cut.
inline int inkAtRightEdge(const QImage &picture, int columns)
{
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb background = picture.pixel(0, y);
        for (int x = std::max(0, picture.width() - columns); x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background)
                return y;
        }
    }
    return -1;
}

} // namespace ShownText
