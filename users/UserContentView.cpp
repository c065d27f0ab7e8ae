/*
 * Swaps the widget shown in a page holder: the layout is emptied, the old widget is retired and
 * the new one takes its place.
 */
#include "UserContentView.h"

#include <QDebug>
#include <QMetaObject>
#include <QVBoxLayout>

UserContentView::UserContentView(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
}

UserContentView::~UserContentView()
{
    qDebug() << "~UserContentView()";
}

void UserContentView::setContentView(QWidget *view)
{
    // Deleting a layout item leaves its widget alive. That matters when the same view is passed
    // again: it is simply added back.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);

    QWidget *old = m_content.data();
    if (old && old != view) {
        const QMetaObject *meta = old->metaObject();
        if (meta->indexOfSlot(stopObservingSlot) >= 0)
            QMetaObject::invokeMethod(old, "stopObserving", Qt::DirectConnection);
        old->hide();
        old->deleteLater();
    }

    m_content = view;
    if (view) {
        m_layout->addWidget(view);
        view->show();
    }
}
