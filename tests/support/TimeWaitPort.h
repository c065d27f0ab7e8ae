#pragma once

// A connection whose own end is the given loopback port, closed from that end
// first so that it stays in TIME-WAIT for a minute: as an outgoing connection
// of another program leaves the port it was given (ports 32768 to 60999 are
// the ones Linux gives them). While it lasts, no socket can listen on
// 127.0.0.1 at that port, SO_REUSEADDR or not.
namespace TimeWaitPort {
// False when the connection could not be made or the port is not held.
bool leave(int port);
// Whether a listener, as the agent's (SO_REUSEADDR), cannot take the port.
bool held(int port);
} // namespace TimeWaitPort
