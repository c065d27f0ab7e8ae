#pragma once

#include "uikit/UIBalloonAlertView.h"

#include <QString>
#include <QStringList>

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
