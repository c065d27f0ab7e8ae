#pragma once

class QCoreApplication;

// A session that ends (log-out, shut-down, kill) asks the program to stop with
// a signal. Without a handler the process would vanish on the spot and leave
// its single-instance block behind like a crash; with it the event loop ends
// and the program shuts down in order.
namespace TerminationSignals {
// SIGTERM, SIGINT and SIGHUP end the application's event loop from then on.
void quitOnTermination(QCoreApplication *app);
} // namespace TerminationSignals
