#pragma once

#include "meter/PortProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Counts the probe time-outs that ran out in this process: a probe's one
// timer is its time-out, so every timer event that reaches a probe is one.
// A decision taken while none ran out was taken on the meter's answer, however
// long a busy machine made it take.
class ProbeTimeouts : public QObject {
public:
    ProbeTimeouts() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<PortProbe *>(watched))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};
