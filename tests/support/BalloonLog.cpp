/*
 * Finds the controls a balloon covers and checks with mouse clicks whether each can still be
 * reached. controlsUnder() chooses them by class, state and position; clicksThatMissed() clicks
 * the centre of each through the window while a ClickTrap, filtering the whole application's
 * events, notes who gets the press. belowBalloons() looks past the balloons first, so that a
 * centre covered by some other widget is skipped and not reported.
 */
#include "BalloonLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace {

// Compares class names along the chain of base classes, so subclasses match too and none of these
// classes has to be included here.
bool isControl(const QWidget *widget)
{
    static const char *const kinds[] = { "QAbstractButton", "QComboBox", "QLineEdit", "QAbstractSpinBox",
        "QAbstractSlider", "QAbstractItemView", "UIButton", "UIIconButton", "UiHIconTextButton", "UiVIconTextButton",
        "UiCheckBox", "UiRadioButton", "UiSpinButton", "UITableViewCellAbstract" };
    return std::any_of(
        std::begin(kinds), std::end(kinds), [widget](const char *kind) { return widget->inherits(kind); });
}

// The widget under a point is often a child of the control, as the field in a spin box is, so
// children count as the control itself. Null, where the window has no child at the point, gives
// false.
bool within(const QWidget *widget, const QWidget *control)
{
    return widget && (widget == control || control->isAncestorOf(widget));
}

bool inBalloon(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const UIBalloonAlertView *>(up))
            return true;
    }
    return false;
}

QRect areaOn(const QWidget *window, const QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// What the window finds under a point when no balloon lies there.
QWidget *belowBalloons(QWidget *window, const QPoint &point)
{
    // childAt() passes over widgets that are transparent for mouse events, so the balloons drop
    // out of the search without being hidden.
    const QList<UIBalloonAlertView *> all = UIBalloonAlertView::balloons();
    for (UIBalloonAlertView *balloon : all)
        balloon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *below = window->childAt(point);
    for (UIBalloonAlertView *balloon : all)
        balloon->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return below;
}

// Takes the presses and releases that reach one control away from it, and
// remembers where the press went first.
class ClickTrap : public QObject {
public:
    explicit ClickTrap(QWidget *control)
        : m_control(control)
    {
        // A filter on the application sees an event before the widget it is meant for does,
        // whichever widget that is.
        qApp->installEventFilter(this);
    }
    ~ClickTrap() override { qApp->removeEventFilter(this); }
    bool reached() const { return m_reached; }
    QString firstTaker() const { return m_firstTaker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType()
            || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
                && type != QEvent::MouseButtonDblClick))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Only the first press names the taker: a press that a widget ignores is offered to its
        // parents, and each of those deliveries passes through here as well.
        if (type == QEvent::MouseButtonPress && m_firstTaker.isEmpty()) {
            m_firstTaker = controlName(widget);
            if (inBalloon(widget))
                m_firstTaker += QStringLiteral(" of a balloon");
        }
        if (!m_control || !within(widget, m_control))
            return false;
        if (type == QEvent::MouseButtonPress)
            m_reached = true;
        // The event ends here, so the button is not pressed and the click has no effect on the
        // test's window.
        return true;
    }

private:
    QPointer<QWidget> m_control;
    bool m_reached = false;
    QString m_firstTaker;
};

} // namespace

QList<QWidget *> controlsUnder(const UIBalloonAlertView *balloon)
{
    QList<QWidget *> found;
    QWidget *window = balloon ? balloon->parentWidget() : nullptr;
    if (!window)
        return found;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // The window() test drops the contents of dialogs and other windows below this one, whose
        // positions could not be compared with the balloon's.
        if (!isControl(widget) || !widget->isVisible() || !widget->isEnabled() || widget->window() != window)
            continue;
        // Both rectangles are in the window's coordinates: the balloon is its direct child, and
        // areaOn() maps the widget to it.
        if (!inBalloon(widget) && balloon->geometry().intersects(areaOn(window, widget)))
            found << widget;
    }
    // The innermost: a control that holds another found is left out.
    QList<QWidget *> innermost;
    for (QWidget *widget : qAsConst(found)) {
        if (std::none_of(found.begin(), found.end(),
                [widget](const QWidget *other) { return other != widget && widget->isAncestorOf(other); }))
            innermost << widget;
    }
    return innermost;
}

QString controlName(const QWidget *control)
{
    QString name = QString::fromLatin1(control->metaObject()->className());
    if (!control->objectName().isEmpty())
        name += QLatin1Char(' ') + control->objectName();
    QString text;
    // Other controls, a line edit for one, are asked for a "text" property by name; those without
    // one are named by class and object name alone.
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text();
    else if (control->property("text").isValid())
        text = control->property("text").toString();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(30));
    return name;
}

QStringList clicksThatMissed(const QList<QWidget *> &controls)
{
    QStringList missed;
    for (const QPointer<QWidget> control : controls) {
        if (!control || !control->isVisible())
            continue;
        QWidget *window = control->window();
        const QPoint centre = control->mapTo(window, control->rect().center());
        if (!window->rect().contains(centre) || !within(belowBalloons(window, centre), control))
            continue;
        ClickTrap trap(control);
        // Sent to the native window and not to the control, so that Qt itself chooses the
        // receiver; a click sent straight to the control would arrive whatever lay over it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        if (!trap.reached())
            missed << QStringLiteral("%1 at %2,%3: taken by %4")
                          .arg(controlName(control))
                          .arg(centre.x())
                          .arg(centre.y())
                          .arg(trap.firstTaker().isEmpty() ? QStringLiteral("nothing") : trap.firstTaker());
    }
    return missed;
}
