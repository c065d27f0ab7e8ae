#pragma once

#include "AgentStartupCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// Ends a port taken from our local agent once the port is free, without
// waiting for a page to ask the agent something: a connection that used the
// port holds it for a minute after it closed, another program may let it go.
// While the failure lasts the port is looked at now and then; once it is
// free, the agent is started again and checked, and when it answers as ours
// the failure ends, so every locked page unlocks, and owner and pet lists
// that could not be loaded are loaded.
class AgentRecovery : public QObject {
    Q_OBJECT

public:
    // Starts looking while the port stays taken; called each time the
    // failure is found.
    static void watch();
    // How often the port is looked at.
    static constexpr int kPollMs = 2000;

private:
    explicit AgentRecovery(QObject *parent = nullptr);
    void start();
    void look();
    void checked(AgentStartupCheck::State state);

    QTimer m_timer;
    QPointer<AgentStartupCheck> m_check;
};
