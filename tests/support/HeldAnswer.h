#pragma once

#include <QByteArray>
#include <QTimer>

// A client that asks an agent for a large answer and takes it a little at a
// time, through a receive buffer so small that the agent keeps waiting to
// write it: a stop of that agent then lingers, after it has closed its
// database, as long as its stop lets an answer go out, as behind a slow client
// on a busy machine. What the stop does meanwhile is what a program meets
// when it asks again at once. Needs the event loop to run.
class HeldAnswer {
public:
    HeldAnswer();
    ~HeldAnswer() { release(); }
    HeldAnswer(const HeldAnswer &) = delete;
    HeldAnswer &operator=(const HeldAnswer &) = delete;

    // Sends the request to the agent on the loopback port; true once the
    // answer has begun to arrive and more of it waits than the buffers take.
    bool hold(int port, const QByteArray &key, const QByteArray &body);
    // Reads what is left of the answer and closes.
    void release();

private:
    void takeSome();

    int m_fd = -1;
    QTimer m_pace;
};
