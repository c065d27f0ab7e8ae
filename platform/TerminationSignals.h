#pragma once

#include <functional>

class QCoreApplication;

// A session that ends (log-out, shut-down, kill) asks the program to stop with
// a signal. Without a handler the process would vanish on the spot and leave
// its single-instance block behind like a crash; with it the event loop ends
// and the program shuts down in order.
namespace TerminationSignals {
// SIGTERM, SIGINT and SIGHUP end the application's event loop from then on.
void quitOnTermination(QCoreApplication *app);
// From now on the first of them runs this instead: the exit a window close
// makes, which also tells the agent to end. A further one ends the event
// loop at once. An empty function goes back to ending the loop.
void setOrderlyExit(std::function<void()> exit);
} // namespace TerminationSignals
