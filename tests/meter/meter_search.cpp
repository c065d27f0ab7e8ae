// One meter search, for tests that run it as another account: prints how it
// ended on one line and exits.
//   portReady <protocol type>
//   connectionError refused=<device path> group=<group>   (both empty when none)

#include "fakehid/FakeHid.h"
#include "meter/SerialComm.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the serial ports KANORO_SERIAL_PORTS names; never the machine's HID devices.
    FakeHid hid;
    auto *link = new SerialComm;
    QTextStream out(stdout);
    QObject::connect(link, &SerialComm::portReady, &app, [&] {
        out << "portReady " << link->protocolType() << Qt::endl;
        app.exit(0);
    });
    QObject::connect(link, &SerialComm::connectionError, &app, [&] {
        const RefusedDevice refused = link->refusedDevice();
        out << "connectionError refused=" << refused.path << " group=" << refused.group << Qt::endl;
        app.exit(0);
    });
    // connectionError() may come inside open(): the loop must run to end on it.
    QTimer::singleShot(0, link, &SerialComm::open);
    QTimer::singleShot(30000, &app, [&] {
        out << "no answer" << Qt::endl;
        app.exit(1);
    });
    const int result = app.exec();
    delete link;
    return result;
}
