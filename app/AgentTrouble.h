#pragma once

#include "AgentStartupCheck.h"

#include <QObject>
#include <QString>

// A failure of the data service that lasts until something is done about it:
// another user's program holds the port, the agent stopped and could not be
// started again, it cannot publish its key or use its database, or its
// database file was removed or replaced under it. While it lasts, every action
// that meets it says its reason and what helps, pages that would store
// something stay locked, and the notices pages keep say the same. Found at
// start (the start-up check) or during a session (the agent client); gone once
// our agent answers again (every cause that can end while Kanoro runs is
// watched until it has, see AgentRecovery), a removed database file only once
// Kanoro starts again.
class AgentTrouble : public QObject {
    Q_OBJECT

public:
    static AgentTrouble *instance();

    // Running: none. Otherwise the state whose message says the reason.
    AgentStartupCheck::State state() const { return m_state; }
    bool lasts() const { return m_state != AgentStartupCheck::Running && m_state != AgentStartupCheck::Checking; }
    // What the agent named with it, if anything.
    AgentStartupCheck::FileTrouble trouble() const { return m_trouble; }
    // trouble: the file the agent named with the state, if any.
    void set(AgentStartupCheck::State state,
        const AgentStartupCheck::FileTrouble &trouble = AgentStartupCheck::FileTrouble());

    // The reason and what helps, translated; empty while none lasts.
    QString text() const;
    // The same for any state and what the agent named with it, as every
    // message after the start says it: the start check's words.
    static QString textFor(AgentStartupCheck::State state,
        const AgentStartupCheck::FileTrouble &trouble = AgentStartupCheck::FileTrouble());
    // How long a balloon that says it stays: long enough to be read.
    static constexpr int kBalloonMs = 12000;

signals:
    void changed();

private:
    explicit AgentTrouble(QObject *parent = nullptr);
    AgentStartupCheck::State m_state = AgentStartupCheck::Running;
    AgentStartupCheck::FileTrouble m_trouble;
};
