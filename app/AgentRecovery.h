#pragma once

#include "AgentStartupCheck.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Ends a lasting failure of the data service once its cause is over, without
// waiting for a page to ask the agent something. Now and then it looks, at
// little cost, at what the failure was found by; only when that has changed
// is the agent asked again, and only the answer of that check ends the
// failure (or tells what lasts instead):
// - a port our agent could not take, or held by a program that is not ours
//   (another program, another account's, an agent that refuses our key, a
//   connection in TIME-WAIT), and an agent that did not start: once our
//   agent is gone and the port is free, ours is started again and checked;
// - what lies where the agent keeps its files (the database, the files
//   beside it, its folder, its disk, the key file and the key in it, and the
//   file the agent named): once that has changed and stayed so for one look,
//   the agent is asked again;
// - a database another Kanoro's data service still opens (checking it after
//   a crash, or not): the agent is asked again until it opens the file;
// - what no file shows (another program's lock on the database, memory):
//   the agent is asked again, less and less often.
// When the agent answers as ours and can use its database, the failure ends,
// so every locked page unlocks, and owner and pet lists that could not be
// loaded are loaded (VetData). A failure that only a restore or a new start
// ends (a damaged or foreign database, one removed under the agent, an agent
// that could not be started again, a missing program, an external agent's
// key, a disk that could not be read) is not looked after.
class AgentRecovery : public QObject {
    Q_OBJECT

public:
    // Starts looking afresh while the failure lasts; called each time it
    // changes.
    static void watch();
    // Whether a failure in this state, with what the agent named, is looked
    // after until it ends.
    static bool ends(AgentStartupCheck::State state,
        const AgentStartupCheck::FileTrouble &trouble = AgentStartupCheck::FileTrouble());
    // Whether the state is a wait for another Kanoro's open of the database.
    static bool waitsOnAnotherAgent(AgentStartupCheck::State state);
    // How often the cause is looked at.
    static constexpr int kPollMs = 2000;
    // The longest time between two checks that found the same cause.
    static constexpr int kLongestGapMs = 32000;

private:
    explicit AgentRecovery(QObject *parent = nullptr);
    void restart();
    void look();
    // Whether what the failure was found by has changed, and stayed so for
    // one look, since the last check.
    bool placeChanged();
    void check();
    void checked(AgentStartupCheck::State state);

    QTimer m_timer;
    QPointer<AgentStartupCheck> m_check;
    // What the place showed when the last check began (empty before any),
    // and at the look before this one.
    QByteArray m_checkedMark;
    QByteArray m_lastMark;
    // Since the last check, and how long to wait before the next one may be
    // made: doubled each time a check finds the same cause.
    QElapsedTimer m_sinceCheck;
    int m_gapMs = kPollMs;
};
