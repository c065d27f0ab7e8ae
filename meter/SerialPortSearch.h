#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QString>

// The serial ports the meter search opens.
//
// KANORO_SERIAL_PORTS names extra device paths, separated by ':', that are
// searched after the ports the system lists. Pseudo-terminals (such as the
// meter simulator's) are never listed by the system, so they are reached this
// way. When the first entry is the word "only", only the named paths are
// searched and the system's own ports are left alone:
//   KANORO_SERIAL_PORTS=/dev/pts/7             system ports, then /dev/pts/7
//   KANORO_SERIAL_PORTS=only:/dev/pts/7:/dev/pts/8   just these two
//   KANORO_SERIAL_PORTS=only:                  no serial port at all
// Entries that are not absolute paths are ignored.
struct SerialPortCandidate {
    QSerialPortInfo info; // null for a path that only the variable names
    QString location; // the device path
};

QList<SerialPortCandidate> serialPortCandidates();

constexpr const char *kSerialPortsVariable = "KANORO_SERIAL_PORTS";
