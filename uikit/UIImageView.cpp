/*
 * Keeps its own QImage and stretches it over the widget without regard to proportions; until one
 * is set, nothing is painted.
 */
#include "UIImageView.h"

#include <QPainter>

UIImageView::UIImageView(QWidget *parent)
    : QWidget(parent)
{
}

UIImageView::~UIImageView() = default;

void UIImageView::setImage(const QImage &image)
{
    m_image.reset(new QImage(image));
}

void UIImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    QPainter p(this);
    p.drawImage(rect(), *m_image, m_image->rect());
}
