#include "KitInput.h"

#include <QEvent>
#include <QObject>
#include <QTextDocument>
#include <QWidget>

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->hasFocus())
            return false;
        // Ignored and taken: the event goes on to the parents, which scroll.
        event->ignore();
        return true;
    }
};

} // namespace

namespace KitInput {

void ignoreWheelUnlessFocused(QWidget *widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new WheelGuard(widget));
}

QString plainToolTip(const QString &text)
{
    // Text no tool tip would take for markup stays as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace KitInput
