// Any sequence of byte chunks as meter replies to a protocol: no crash, no
// read outside a buffer, no hang. The first byte picks the protocol, what it
// starts with and whether its reply timer fires between chunks; then each
// chunk is one length byte and that many bytes.
#include "TempSettings.h"
#include "meter/SerialProtocol1.h"
#include "meter/SerialProtocol2.h"
#include "meter/SerialProtocol3.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
QCoreApplication *application = nullptr;
TempSettings *settings = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    application = new QCoreApplication(*argc, *argv);
    settings = new TempSettings(TempSettings::externalAgent("http://127.0.0.1:9/"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    std::unique_ptr<SerialProtocolAbstract> protocol;
    switch (selector % 3) {
    case 0:
        protocol = std::make_unique<SerialProtocol1>(nullptr, nullptr);
        break;
    case 1:
        protocol = std::make_unique<SerialProtocol2>(nullptr, nullptr);
        break;
    default:
        protocol = std::make_unique<SerialProtocol3>(nullptr, nullptr);
        break;
    }
    const bool ticks = selector & 0x80;
    protocol->setReplyTimeout(ticks ? 0 : 60000);
    switch ((selector / 3) % 5) {
    case 0:
    case 1:
        protocol->downloadData();
        break;
    case 2:
        protocol->syncTime();
        break;
    case 3:
        protocol->readTime();
        break;
    default:
        protocol->readQcData();
        break;
    }
    size_t at = 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        protocol->takeBytes(QByteArray(reinterpret_cast<const char *>(data + at + 1), int(length)));
        at += 1 + length;
        if (ticks)
            QCoreApplication::processEvents();
    }
    protocol.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
