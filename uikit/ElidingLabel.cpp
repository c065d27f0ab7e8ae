#include "ElidingLabel.h"

#include "TextFit.h"

#include <QPainter>
#include <QStyle>

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    // A name is drawn as typed, never as markup.
    setTextFormat(Qt::PlainText);
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Any width down to the mark alone: the row decides.
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * margin(), QLabel::minimumSizeHint().height());
}

Qt::Alignment ElidingLabel::drawnAlignment() const
{
    // As a label aligns plain text: by the text's own direction.
    return QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
}

QRect ElidingLabel::textRect() const
{
    // Where a label puts its text: inside its frame, margin and indent.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int in = indent();
    if (in < 0 && frameWidth() > 0)
        in = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (in > 0) {
        const Qt::Alignment align = drawnAlignment();
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + in);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - in);
        if (align & Qt::AlignTop)
            r.setTop(r.top() + in);
        if (align & Qt::AlignBottom)
            r.setBottom(r.bottom() - in);
    }
    return r;
}

QString ElidingLabel::shownText() const
{
    return TextFit::elided(text(), fontMetrics(), textRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int flags
        = int(drawnAlignment()) | (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, textRect(), flags, palette(), isEnabled(), shownText(), foregroundRole());
}
