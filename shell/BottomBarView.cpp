#include "BottomBarView.h"

#include "uikit/UIImageView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>

BottomBarView::BottomBarView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setImage(QImage(QStringLiteral(":/images/title/titleRepeat.png")));
    setMaximumHeight(30);
    setMinimumSize(1000, 30);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(90, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const QImage logoImage(QStringLiteral(":/images/title/copyright_logo.png"));
    auto *logo = new UIImageView;
    logo->setImage(logoImage);
    logo->setMinimumSize(logoImage.size());
    logo->setMaximumSize(logoImage.size());
    layout->addWidget(logo);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    setLayout(layout);
}

BottomBarView::~BottomBarView()
{
    qDebug() << this;
}

void BottomBarView::setImage(QImage img)
{
    m_background = std::make_unique<QImage>(img);
}

QImage BottomBarView::image() const
{
    return m_background ? *m_background : QImage();
}

void BottomBarView::paintEvent(QPaintEvent *)
{
    if (!m_background)
        return;
    QPainter painter(this);
    painter.drawImage(rect(), *m_background);
}
