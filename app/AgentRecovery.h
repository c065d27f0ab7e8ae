#pragma once

#include "AgentStartupCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// Ends a lasting failure of the data service once its cause is over, without
// waiting for a page to ask the agent something:
// - a port taken from our local agent, once the port is free: a connection
//   that used the port holds it for a minute after it closed, another
//   program may let it go. The port is looked at now and then; once it is
//   free, the agent is started again and checked;
// - a database another Kanoro's data service still opens (checking it
//   after a crash, or not): the agent is checked again now and then until it
//   opens the file;
// - a place that comes back by itself: a disk a link on the way to the
//   records leads to that is not there, or one that takes no writes, is
//   waited for the same way.
// When the agent answers as ours and can use its database, the failure ends,
// so every locked page unlocks, and owner and pet lists that could not be
// loaded are loaded (VetData).
class AgentRecovery : public QObject {
    Q_OBJECT

public:
    // Starts looking while the failure lasts; called each time it is found.
    static void watch();
    // Whether a failure in this state is looked after until it ends.
    static bool ends(AgentStartupCheck::State state);
    // Whether the state is a wait for another Kanoro's open of the database.
    static bool waitsOnAnotherAgent(AgentStartupCheck::State state);
    // Whether the state is a wait for the disk that holds the records: not
    // there, or taking no writes.
    static bool waitsOnTheDisk(AgentStartupCheck::State state);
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
