#include "ContentView.h"

#include <QDebug>
#include <QVBoxLayout>

ContentView::ContentView(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

ContentView::~ContentView()
{
    qDebug() << "content view destroyed";
}

void ContentView::setContentView(QWidget *view)
{
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    // The old page may still be running the handler that asked for the new
    // one, so it goes once control is back in the event loop.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = view;
    if (m_content) {
        m_layout->addWidget(m_content);
        m_content->show();
    }
}
