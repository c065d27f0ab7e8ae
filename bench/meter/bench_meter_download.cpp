// Download time of 1,000 readings over a line paced at 9600 baud, 8N1, for
// each protocol, against the least the line allows: every byte each way at
// 10 bits. Protocol 1 uses its ten-byte serial form, which holds 1,000.
#include "meter/SerialProtocolAbstract.h"
#include "metersim/MeterSession.h"
#include "metersim/Protocol1Meter.h"
#include "metersim/Protocol3Meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Baud = 9600;
constexpr int Readings = 1000;

// The defaults double as the result of a failed connection: zero figures and complete false, which
// main counts as a missed target.
struct Result {
    double elapsedMs = 0;
    double minimumMs = 0;
    int bytes = 0;
    int exchanges = 0;
    bool complete = false;
};

Result run(int protocol)
{
    MeterSession session(protocol);
    const QList<ProtocolReplies::StoredReading> readings = ProtocolReplies::makeReadings(Readings, protocol);
    // Points at the meter that addMeter returns by reference, so the readings and line speed set
    // below act on the session's meter.
    ProtocolMeter *meter = nullptr;
    if (protocol == 1) {
        Protocol1Meter &m
            = session.addMeter(Protocol1Meter(ProtocolReplies::tenByteSerial("ABC", 4, 123, 'K', 12345), 0xCC00));
        m.setReadings(readings);
        meter = &m;
    } else if (protocol == 2) {
        meter = &session.addMeter(Protocol2Meter("P2BENCH", readings));
    } else {
        meter = &session.addMeter(Protocol3Meter("P3BENCH", readings));
    }
    Result result;
    if (!session.connect(protocol == 2 ? 5000 : 3000))
        return result;
    // Pacing is set only after connecting, so the handshake is neither slowed nor timed.
    meter->setLineSpeed(Baud);
    // Bytes of both directions so far; subtracting them later leaves the connection's traffic out
    // of the minimum.
    const int before = session.engine().received().size() + session.engine().sent().size();
    QElapsedTimer timer;
    timer.start();
    session.protocol()->downloadData();
    result.complete = session.recorder().waitFor(QString("complete %1").arg(Readings + 1), 120000);
    result.elapsedMs = timer.nsecsElapsed() / 1e6;
    result.bytes = session.engine().received().size() + session.engine().sent().size() - before;
    // At 10 bits a byte, 960 bytes need 1000 ms at 9600 baud.
    result.minimumMs = ProtocolMeter::lineMsecs(result.bytes, Baud);
    result.exchanges = meter->requests().size();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Both variables are set before the application object exists, because Qt reads its logging
    // rules as that is constructed.
    qputenv("KANORO_SERIAL_PORTS", "only:");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication app(argc, argv);
    std::printf("%-10s %9s %9s %12s %12s %7s %8s %s\n", "protocol", "bytes", "requests", "elapsed ms", "minimum ms",
        "ratio", "target", "per request over the line");
    // Indexed by protocol number; slot 0 is only padding.
    const double targets[] = { 0, 1.5, 1.5, 1.1 };
    bool allMet = true;
    for (int protocol : { 3, 2, 1 }) {
        const Result r = run(protocol);
        const double ratio = r.minimumMs > 0 ? r.elapsedMs / r.minimumMs : 0;
        // A failed connection gives ratio 0, which is below every target, so completeness has to
        // be checked too.
        const bool met = r.complete && ratio <= targets[protocol];
        allMet = allMet && met;
        // The last figure spreads the time above the minimum over the requests: 1100 ms against
        // 1000 ms with 50 requests prints 2.00 ms.
        std::printf("%-10d %9d %9d %12.0f %12.0f %7.3f %7.1fx %.2f ms%s\n", protocol, r.bytes, r.exchanges, r.elapsedMs,
            r.minimumMs, ratio, targets[protocol], r.exchanges ? (r.elapsedMs - r.minimumMs) / r.exchanges : 0.0,
            r.complete ? "" : "  (download did not complete)");
    }
    return allMet ? 0 : 1;
}
