#pragma once

#include "ProtocolReplies.h"

#include <QDate>
#include <QList>
#include <QString>

// Readings for a simulated meter to hold, made up or read from a text, each
// stored the way its protocol stores it. The meter simulator program serves
// them; tests can build the same sets.
namespace SimulatedReadings {

// The pet slot a reading belongs to: dog or cat, slot 1 to 4.
struct Slot {
    bool cat = false;
    int number = 1;
};

// A reading as the meter of the protocol stores it: the protocol-3 flag byte
// (species and slot), or the gflag (dog or cat) and, for protocol 2, the
// slot as breed index; protocol 1 keeps no slot. The clock fields are the
// date and time as given, even where the local zone skips them.
ProtocolReplies::StoredReading stored(const QDate &date, const QTime &time, int value, Slot slot, int protocol);

// count readings on the days before today, oldest first: four a day at
// 07:30, 12:00, 17:30 and 22:00, dog slot 1 and cat slot 1 by turns,
// figures from 80 to 339 mg/dL. The set depends only on today's date, so
// the meter offers the same readings all day.
QList<ProtocolReplies::StoredReading> spread(int count, int protocol, const QDate &today);

// A readings text: one reading a line, "yyyy-MM-dd HH:mm[:ss] VALUE SLOT"
// (fields apart by blanks; VALUE in mg/dL from 0 to 65535; SLOT dog1 to
// dog4 or cat1 to cat4; years 2000 to 2099). Empty lines and lines that
// start with '#' are skipped. On a line that is none of these, nothing is
// returned and error names the line.
QList<ProtocolReplies::StoredReading> parse(const QString &text, int protocol, QString *error);

} // namespace SimulatedReadings
