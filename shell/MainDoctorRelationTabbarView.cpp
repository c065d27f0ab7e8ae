/*
 * Shows a row of two tabs with a thin grey line beneath it. The tab widget keeps the selection:
 * setCurrentIndex passes the index to it, and its valueChanged signal is sent on as this widget's
 * own, so users need not know the inner widget.
 */
#include "MainDoctorRelationTabbarView.h"

#include "uikit/UITabButtonView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

MainDoctorRelationTabbarView::MainDoctorRelationTabbarView(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << this;
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);

    m_tabs = new UITabButtonView;
    m_tabs->layout()->setContentsMargins(0, 0, 0, 1);
    m_tabs->layout()->setAlignment(Qt::AlignBottom);
    m_tabs->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0);"));
    m_tabs->setNumberOfButtons(2);
    m_tabs->setTitle(tr("HOME_SETTING_DOCTOR_RELATIONSHIP"), 0, 0);
    m_tabs->setTitle(tr("HOME_SETTING_PATIENT_ASSIGNMENT"), 1, 0);
    const QImage normal(QStringLiteral(":/images/report/logbook_tab_button_normal.png"));
    const QImage over(QStringLiteral(":/images/report/logbook_tab_button_over.png"));
    for (int tab = 0; tab < 2; ++tab) {
        m_tabs->setImage(normal, tab, 0);
        // The last argument picks the image's state: 0 takes the normal image, 1 the highlighted
        // one.
        m_tabs->setImage(over, tab, 1);
    }
    const QSize rowSize(normal.width() * 3, normal.height());
    m_tabs->setMinimumSize(rowSize);
    m_tabs->setMaximumSize(rowSize);
    m_tabs->setBottomLineVisible(false);

    // One pixel taller than the tab image, which leaves room for the line of paintEvent(): a
    // 30-pixel image gives a height of 31 and a line at y = 30.
    setMinimumHeight(normal.height() + 1);
    setMaximumHeight(normal.height() + 1);
    layout->addWidget(m_tabs);
    // The expanding spacer takes the spare width, which keeps the tabs at the leading edge.
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    setLayout(layout);
    connect(m_tabs, &UITabButtonView::valueChanged, this, &MainDoctorRelationTabbarView::valueChanged);
}

MainDoctorRelationTabbarView::~MainDoctorRelationTabbarView()
{
    qDebug() << this;
}

void MainDoctorRelationTabbarView::setCurrentIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

void MainDoctorRelationTabbarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
