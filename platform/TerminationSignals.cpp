/*
 * Brings SIGTERM, SIGINT and SIGHUP onto the event loop: the handler writes the signal's number
 * into one end of a socket pair, and a notifier on the other end runs the registered exit or ends
 * the loop.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = { -1, -1 };
std::function<void()> orderlyExit;
bool exiting = false;

// Only async-signal-safe work here: hand the signal to the event loop.
void onSignal(int signal)
{
    const char byte = char(signal);
    const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    (void)written;
}

} // namespace

namespace TerminationSignals {

void quitOnTermination(QCoreApplication *app)
{
    // A filled pipeEnds means an earlier call set this up, so a repeat does nothing.
    if (pipeEnds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    auto *notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char byte = 0;
        if (::read(pipeEnds[1], &byte, 1) == 1)
            qDebug() << "signal" << int(byte) << "- ending";
        // exiting stays true after the first run, so the next signal reaches quit() even while
        // orderlyExit is still at work.
        if (orderlyExit && !exiting) {
            exiting = true;
            orderlyExit();
            return;
        }
        QCoreApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

void setOrderlyExit(std::function<void()> exit)
{
    orderlyExit = std::move(exit);
}

} // namespace TerminationSignals
