#pragma once

#include <QString>

// A clinic's file as the agent makes it: an owner and a cat (pet 1) stored
// through the agent, then the cat's readings every 15 minutes back from
// 2025, stored with SQLite in one transaction (through the agent a million
// take minutes). False when the agent or SQLite refused.
bool makeClinicFile(const QString &path, int readings);
