#pragma once

#include <QString>

// The key file of each agent a test process started, by its port, so that
// fixtures which only know an agent's address (settings for an external
// agent, requests to a URL) can send its key. A fixture of its own, without
// the network, so that the settings fixture stays light enough for the fuzz
// harnesses.
namespace AgentKeyFiles {
void remember(int port, const QString &keyFile);
// Forgets the port only while it still names this file: a later agent on
// the same port keeps its entry.
void forget(int port, const QString &keyFile);
// The key file of the agent on this port; empty for any other.
QString of(int port);
} // namespace AgentKeyFiles
