#pragma once

#include "MeterEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QSocketNotifier;

// A simulated meter on a pseudo-terminal. The host opens portPath() as a
// serial port; what it writes goes to the engine, the engine's answers come
// back on the line. Silent until a responder is added:
//
//   MeterSimulator meter;
//   meter.engine().add(ProbeResponder(3)).setTiming(1, 50, 20);
//   qputenv("KANORO_SERIAL_PORTS", "only:" + meter.portPath().toLocal8Bit());
//
// Whole exchanges are added as further responders (see MeterResponder.h).
class MeterSimulator : public QObject {
    Q_OBJECT
public:
    explicit MeterSimulator(QObject *parent = nullptr);
    ~MeterSimulator() override;

    bool isOpen() const;
    // The path the host opens: a link to the terminal (e.g. /dev/pts/7) in a
    // folder of its own. A serial port is locked machine-wide under the name
    // it is opened by, and a closed terminal's number goes at once to the
    // next terminal made on the machine, while the test that had the old one
    // may still hold its lock: a name no other line has keeps that lock (and
    // any stale path) off this line.
    QString portPath() const;
    MeterEngine &engine();
    // How many times this process holds the terminal open besides the
    // simulator itself: 1 while the host has the port open, 0 once closed.
    int hostHandles() const;
    // Closes the meter's end of the line, as pulling the cable does: the host
    // still holds its port, which now reports errors until it is closed.
    void hangUp();

    // A simulator that answers the probe of the given protocol.
    static MeterSimulator *probeAnswering(int protocol, QObject *parent = nullptr);

private:
    void readHost();
    void writeOut(const QByteArray &bytes);
    void flush();

    int m_master = -1;
    // Held open so the line stays up while no host has it open.
    int m_slave = -1;
    QString m_terminal;
    QTemporaryDir m_linkFolder;
    QString m_path;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_outgoing;
    MeterEngine m_engine;
};

// Makes the meter search look at exactly these serial device paths (and at
// none of the machine's own ports) while it lives.
class ScopedSerialPorts {
public:
    explicit ScopedSerialPorts(const QStringList &paths);
    ~ScopedSerialPorts();
    ScopedSerialPorts(const ScopedSerialPorts &) = delete;
    ScopedSerialPorts &operator=(const ScopedSerialPorts &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};
