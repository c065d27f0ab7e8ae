#pragma once

#include "reports/PDFPageRenderViewSmall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

// Runs a step each time the report page maker lays out a page for drawing
// (it shows the page once per page), with the number of pages so far: to
// change the world at a chosen page of a print or export.
class PageWatch : public QObject {
public:
    explicit PageWatch(std::function<void(int page)> onPage)
        : m_onPage(std::move(onPage))
    {
        qApp->installEventFilter(this);
    }
    ~PageWatch() override { qApp->removeEventFilter(this); }

    int pages() const { return m_pages; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<PDFPageRenderViewSmall *>(watched) && m_onPage)
            m_onPage(++m_pages);
        return false;
    }

private:
    std::function<void(int)> m_onPage;
    int m_pages = 0;
};
