#include "ElidingComboBox.h"

#include "TextFit.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

ElidingComboBox::ElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

int ElidingComboBox::textWidth(const QStyleOptionComboBox &option) const
{
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + option.iconSize.width() + 4);
    // The style draws the text one pixel in from each side of the field.
    return field.width() - 2;
}

QString ElidingComboBox::shownText() const
{
    // An editable box shows its line edit, which scrolls instead.
    if (isEditable())
        return currentText();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return TextFit::elided(option.currentText, fontMetrics(), textWidth(option));
}

void ElidingComboBox::showPopup()
{
    // The list draws its entries in the box's font but elides them by the
    // measure of its own, the desktop's: in a smaller one a long name's end
    // ran past the list's edge.
    view()->setFont(font());
    QComboBox::showPopup();
}

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    // As the box draws itself, with the text fitted to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        option.palette.setBrush(QPalette::ButtonText, option.palette.brush(QPalette::ButtonText).color().lighter());
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
