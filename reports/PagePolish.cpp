#include "PagePolish.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace {

// Stands in for QWidget's own handling of the Polish event, for widgets whose
// style is already applied: it only records that they are polished. A widget
// with a font or palette of its own class keeps the full handling, which
// resolves those.
class PolishedMarker : public QObject {
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Polish || !object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (!QApplication::font(widget).isCopyOf(QApplication::font())
            || !QApplication::palette(widget).isCopyOf(QGuiApplication::palette()))
            return false;
        widget->setAttribute(Qt::WA_WState_Polished);
        return true;
    }
};

} // namespace

namespace PagePolish {

void markPolished(QWidget *widget)
{
    // Only a widget with a style sheet of its own is re-polished whole when
    // it changes parents; under another, unstyled children may never have
    // been polished.
    if (!widget || widget->styleSheet().isEmpty())
        return;
    PolishedMarker marker;
    qApp->installEventFilter(&marker);
    widget->ensurePolished();
    qApp->removeEventFilter(&marker);
}

void keepOffScreen(QWidget *widget)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setAttribute(Qt::WA_DontShowOnScreen);
}

void dropPolishRequests()
{
    // Widgets of other windows made meanwhile are still polished when they
    // are shown or measured; the request only does it earlier.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
}

} // namespace PagePolish
