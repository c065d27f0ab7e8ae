/*
 * Gives table cells their shared behaviour: mouse presses and releases become signals carrying the
 * cell itself, and entering or leaving flips a hover flag and asks for a repaint. Painting is left
 * to subclasses.
 */
#include "UITableViewCellAbstract.h"

#include <QHBoxLayout>

UITableViewCellAbstract::UITableViewCellAbstract(QWidget *parent)
    : QWidget(parent)
{
}

UITableViewCellAbstract::~UITableViewCellAbstract() = default;

void UITableViewCellAbstract::addSubview(QWidget *view)
{
    // Created on first use. A widget takes only one layout, so a cell that gets its layout
    // elsewhere must not use this.
    if (!cellLayout) {
        cellLayout = new QHBoxLayout;
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(0);
        setLayout(cellLayout);
    }
    cellLayout->addWidget(view);
}

void UITableViewCellAbstract::mousePressEvent(QMouseEvent *)
{
    emit willSelect(this);
}

void UITableViewCellAbstract::mouseReleaseEvent(QMouseEvent *)
{
    emit didSelect(this);
}

void UITableViewCellAbstract::enterEvent(QEvent *)
{
    if (hovered)
        return;
    hovered = true;
    update();
}

void UITableViewCellAbstract::leaveEvent(QEvent *)
{
    if (!hovered)
        return;
    hovered = false;
    update();
}

void UITableViewCellAbstract::paintEvent(QPaintEvent *) { }
