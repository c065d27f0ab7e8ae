// Simulated meter on a pseudo-terminal, for trying the application without a
// meter: it prints the path of its line and serves a whole meter of protocol
// 1, 2 or 3 (serial number, readings, clock) until it is stopped.
//   kanoro_metersim --protocol 3 --count 20
//   KANORO_SERIAL_PORTS=only:<printed path> kanoro

#include "MeterSimulator.h"
#include "Protocol1Meter.h"
#include "Protocol3Meter.h"
#include "SimulatedReadings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

const char *const readingsHelp = R"(Readings file (--readings): one reading a line, four fields apart by blanks:
  DATE TIME VALUE SLOT          for example   2024-05-02 07:30 112 dog1
DATE yyyy-MM-dd (2000 to 2099); TIME HH:mm or HH:mm:ss, the meter's clock;
VALUE the glucose in mg/dL, 0 to 65535; SLOT dog1 to dog4 or cat1 to cat4
(a protocol-1 meter keeps only dog or cat). Empty lines and lines starting
with # are skipped. The meter holds the readings in the order of the file.

Without --readings the meter holds --count readings on the days before
today, four a day, dog slot 1 and cat slot 1 by turns; the same all day.
Serial numbers: KSIM30000001 (protocol 3), KSIM20000001 (2), SIM001K00001 (1).)";

int fail(const QString &message)
{
    QTextStream(stderr) << "kanoro_metersim: " << message << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated glucose meter on a pseudo-terminal. Prints the path of its line, then answers\n"
                       "as a meter of the chosen protocol until it is stopped.\n\n")
        + QLatin1String(readingsHelp));
    parser.addHelpOption();
    const QCommandLineOption protocol("protocol", "Meter protocol: 1, 2 or 3 (default 3).", "n", "3");
    const QCommandLineOption count(
        "count", "Readings the meter holds (default 20; at most 1000 for protocol 1).", "n", "20");
    const QCommandLineOption readings("readings", "The meter's readings from a file (see above).", "file");
    const QCommandLineOption clock(
        "clock", "The meter's clock at start, \"yyyy-MM-dd HH:mm:ss\" (default: this computer's).", "time");
    const QCommandLineOption reply("reply", "Probe reply bytes in hex, in place of the protocol's.", "hex");
    const QCommandLineOption chunk("chunk", "Send probe replies in pieces of this many bytes.", "n", "0");
    const QCommandLineOption delay("delay", "Milliseconds before a probe reply.", "ms", "0");
    const QCommandLineOption gap("gap", "Milliseconds between the pieces of a probe reply.", "ms", "0");
    const QCommandLineOption answers("answers", "Probes to answer; -1 for all, 0 for a silent meter.", "n", "-1");
    const QCommandLineOption garbage("garbage", "Bytes in hex sent once at start.", "hex");
    parser.addOptions({ protocol, count, readings, clock, reply, chunk, delay, gap, answers, garbage });
    parser.process(app);

    const int kind = parser.value(protocol).toInt();
    if (kind < 1 || kind > 3)
        return fail(QStringLiteral("--protocol is 1, 2 or 3"));
    QList<ProtocolReplies::StoredReading> stored;
    if (parser.isSet(readings)) {
        if (parser.isSet(count))
            return fail(QStringLiteral("--count and --readings exclude each other"));
        QFile file(parser.value(readings));
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
        QString error;
        stored = SimulatedReadings::parse(QString::fromUtf8(file.readAll()), kind, &error);
        if (!error.isEmpty())
            return fail(file.fileName() + QStringLiteral(", ") + error);
    } else {
        bool number = false;
        const int n = parser.value(count).toInt(&number);
        if (!number || n < 0 || n > 65535)
            return fail(QStringLiteral("--count is a number from 0 to 65535"));
        stored = SimulatedReadings::spread(n, kind, QDate::currentDate());
    }
    // A ten-byte serial of size code 4 holds 1000 readings.
    if (kind == 1 && stored.size() > 1000)
        return fail(QStringLiteral("a protocol-1 meter holds at most 1000 readings"));
    QDateTime meterTime = QDateTime::currentDateTime();
    if (parser.isSet(clock)) {
        meterTime = QDateTime::fromString(parser.value(clock), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!meterTime.isValid())
            return fail(QStringLiteral("--clock is \"yyyy-MM-dd HH:mm:ss\""));
    }

    MeterSimulator line;
    if (!line.isOpen())
        return 1;
    MeterEngine &engine = line.engine();
    ProbeResponder &probe = engine.add(ProbeResponder(kind));
    if (parser.isSet(reply))
        probe.setReply(QByteArray::fromHex(parser.value(reply).toLatin1()));
    probe.setTiming(parser.value(chunk).toInt(), parser.value(delay).toInt(), parser.value(gap).toInt());
    probe.setAnswerCount(parser.value(answers).toInt());
    ProtocolMeter *meter = nullptr;
    if (kind == 1) {
        meter = &engine.add(Protocol1Meter(ProtocolReplies::tenByteSerial("SIM", 4, 1, 'K', 1), 0xCC00))
                     .setReadings(stored);
    } else if (kind == 2) {
        meter = &engine.add(Protocol2Meter("KSIM20000001", stored));
    } else {
        meter = &engine.add(Protocol3Meter("KSIM30000001", stored));
    }
    meter->setClock(meterTime);
    if (parser.isSet(garbage))
        engine.send({ { QByteArray::fromHex(parser.value(garbage).toLatin1()), 0 } });

    QTextStream(stdout) << line.portPath() << Qt::endl;
    QTextStream(stderr) << "protocol " << kind << " meter with " << stored.size() << " readings, clock "
                        << meterTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << Qt::endl;
    return app.exec();
}
