/*
 * Joins the ports the system reports with the absolute paths from the environment variable into
 * one list without repeated variable entries.
 */
#include "meter/SerialPortSearch.h"

#include <QDebug>
#include <QDir>
#include <algorithm>

QList<SerialPortCandidate> serialPortCandidates()
{
    // Skipping empty parts makes "only:" split into the single entry "only", which is then
    // removed, so both loops add nothing.
    QStringList named = QString::fromLocal8Bit(qgetenv(kSerialPortsVariable)).split(':', Qt::SkipEmptyParts);
    const bool onlyNamed = !named.isEmpty() && named.first() == QLatin1String("only");
    if (onlyNamed)
        named.removeFirst();

    QList<SerialPortCandidate> ports;
    if (!onlyNamed) {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            ports.append({ info, info.systemLocation() });
    }
    for (const QString &path : qAsConst(named)) {
        if (!QDir::isAbsolutePath(path)) {
            qWarning() << "ignored serial port entry" << path;
            continue;
        }
        // Checked against the growing list, so a system port keeps its info when the variable
        // names it too.
        const bool listed = std::any_of(
            ports.cbegin(), ports.cend(), [&](const SerialPortCandidate &c) { return c.location == path; });
        if (!listed)
            ports.append({ QSerialPortInfo(), path });
    }
    return ports;
}
