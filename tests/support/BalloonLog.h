#pragma once

#include "uikit/UIBalloonAlertView.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The messages of the balloons made while it exists, oldest first. A balloon
// is gone after two seconds or so; a test that a busy machine held back
// longer still reads the message that was shown.
class BalloonLog {
public:
    BalloonLog() { UIBalloonAlertView::setMessageLog(&m_messages); }
    ~BalloonLog() { UIBalloonAlertView::setMessageLog(nullptr); }
    BalloonLog(const BalloonLog &) = delete;
    BalloonLog &operator=(const BalloonLog &) = delete;

    const QStringList &messages() const { return m_messages; }
    QString last() const { return m_messages.isEmpty() ? QString() : m_messages.last(); }
    void clear() { m_messages.clear(); }

private:
    QStringList m_messages;
};

// Where a balloon lies on its window, for a failure's message; "gone" once
// it is.
inline QString placeOf(const UIBalloonAlertView *balloon)
{
    if (!balloon)
        return QStringLiteral("balloon gone");
    return QStringLiteral("balloon at %1,%2 %3x%4")
        .arg(balloon->x())
        .arg(balloon->y())
        .arg(balloon->width())
        .arg(balloon->height());
}

// The text of the newest balloon still shown, empty when none is.
inline QString lastBalloonText()
{
    const QList<UIBalloonAlertView *> all = UIBalloonAlertView::balloons();
    return all.isEmpty() ? QString() : all.last()->text();
}

// The controls a user may click (buttons, fields, choosers, tabs, a table's
// rows) that a balloon lies over on its window: shown, enabled, and the
// innermost where one holds another (a spin box's field).
QList<QWidget *> controlsUnder(const UIBalloonAlertView *balloon);

// A control's class, name and text, for a failure's message.
QString controlName(const QWidget *control);

// Clicks at the centre of each control through its window, as a user does,
// and keeps the control from acting on it. A centre something else than a
// balloon lies over is left out. Returns, one line each, the controls a
// click did not reach and what it reached instead; empty when each did.
QStringList clicksThatMissed(const QList<QWidget *> &controls);
