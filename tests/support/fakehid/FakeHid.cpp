#include "FakeHid.h"

#include "metersim/MeterEngine.h"
#include "platform/HidApi.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FakeHid *gFake = nullptr;

// What the program holds as an open device; freed on close, so a use after
// close shows up under the address sanitizer.
struct Handle {
    FakeHidDevice *device;
};

FakeHidDevice *deviceOf(hid_device *handle)
{
    return handle ? reinterpret_cast<Handle *>(handle)->device : nullptr;
}

hid_device *openDevice(FakeHidDevice *device)
{
    if (device && device->openError) {
        errno = device->openError;
        return nullptr;
    }
    if (!device || device->failOpen)
        return nullptr;
    ++device->openCount;
    return reinterpret_cast<hid_device *>(new Handle { device });
}

wchar_t *wideCopy(const QString &text)
{
    auto *out = new wchar_t[size_t(text.size()) + 1];
    text.toWCharArray(out);
    out[text.size()] = 0;
    return out;
}

hid_device_info *fakeEnumerate(unsigned short vid, unsigned short pid)
{
    hid_device_info *head = nullptr;
    hid_device_info **tail = &head;
    for (FakeHidDevice *d : gFake->devices()) {
        if ((vid && d->vendorId != vid) || (pid && d->productId != pid))
            continue;
        auto *info = new hid_device_info {};
        info->path = strdup(d->path.c_str());
        info->vendor_id = d->vendorId;
        info->product_id = d->productId;
        info->serial_number = wideCopy(d->serialNumber);
        info->manufacturer_string = wideCopy(d->manufacturer);
        info->product_string = wideCopy(d->product);
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void fakeFreeEnumeration(hid_device_info *list)
{
    while (list) {
        hid_device_info *next = list->next;
        free(list->path);
        delete[] list->serial_number;
        delete[] list->manufacturer_string;
        delete[] list->product_string;
        delete list;
        list = next;
    }
}

hid_device *fakeOpen(unsigned short vid, unsigned short pid, const wchar_t *)
{
    for (FakeHidDevice *d : gFake->devices()) {
        if (d->vendorId == vid && d->productId == pid)
            return openDevice(d);
    }
    return nullptr;
}

hid_device *fakeOpenPath(const char *path)
{
    for (FakeHidDevice *d : gFake->devices()) {
        if (d->path == path)
            return openDevice(d);
    }
    return nullptr;
}

int copyString(const QString &text, wchar_t *out, size_t max)
{
    if (!out || max == 0)
        return -1;
    const QString cut = text.left(int(max) - 1);
    cut.toWCharArray(out);
    out[cut.size()] = 0;
    return 0;
}

int fakeManufacturer(hid_device *h, wchar_t *out, size_t max)
{
    return copyString(deviceOf(h)->manufacturer, out, max);
}

int fakeProduct(hid_device *h, wchar_t *out, size_t max)
{
    return copyString(deviceOf(h)->product, out, max);
}

int fakeSerial(hid_device *h, wchar_t *out, size_t max)
{
    return copyString(deviceOf(h)->serialNumber, out, max);
}

int fakeSetNonblocking(hid_device *h, int nonblock)
{
    deviceOf(h)->nonblockingCalls.append(nonblock);
    return 0;
}

int fakeRead(hid_device *h, unsigned char *data, size_t length)
{
    FakeHidDevice *d = deviceOf(h);
    ++d->readCount;
    if (d->inputReports.isEmpty())
        return 0;
    const QByteArray report = d->inputReports.takeFirst();
    const size_t n = qMin(length, size_t(report.size()));
    std::memcpy(data, report.constData(), n);
    return int(n);
}

int fakeReadTimeout(hid_device *h, unsigned char *data, size_t length, int)
{
    return fakeRead(h, data, length);
}

int fakeWrite(hid_device *h, const unsigned char *data, size_t length)
{
    FakeHidDevice *d = deviceOf(h);
    const QByteArray report(reinterpret_cast<const char *>(data), int(length));
    d->writtenReports.append(report);
    if (d->onWrite)
        d->onWrite(report);
    return int(length);
}

int fakeSendFeature(hid_device *h, const unsigned char *data, size_t length)
{
    deviceOf(h)->featureReports.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    return int(length);
}

int fakeGetFeature(hid_device *h, unsigned char *data, size_t length)
{
    FakeHidDevice *d = deviceOf(h);
    const QByteArray answer = d->featureAnswers.value(data[0]);
    if (answer.isEmpty())
        return -1;
    const size_t n = qMin(length, size_t(answer.size()));
    std::memcpy(data, answer.constData(), n);
    return int(n);
}

void fakeClose(hid_device *h)
{
    if (!h)
        return;
    ++deviceOf(h)->closeCount;
    delete reinterpret_cast<Handle *>(h);
}

const HidApi kFake = {
    fakeEnumerate,
    fakeFreeEnumeration,
    fakeOpen,
    fakeOpenPath,
    fakeManufacturer,
    fakeProduct,
    fakeSerial,
    fakeSetNonblocking,
    fakeRead,
    fakeReadTimeout,
    fakeWrite,
    fakeSendFeature,
    fakeGetFeature,
    fakeClose,
};

} // namespace

void FakeHidDevice::attachMeter(MeterEngine *engine, Framing framing)
{
    onWrite = [engine, framing](const QByteArray &report) {
        QByteArray payload;
        if (framing == Framing::StmHid) {
            if (report.size() >= 2 && quint8(report.at(0)) == 0x01)
                payload = report.mid(2, quint8(report.at(1)));
        } else if (!report.isEmpty()) {
            payload = report.mid(1, quint8(report.at(0)));
        }
        if (!payload.isEmpty())
            engine->feed(payload);
    };
    connect(engine, &MeterEngine::output, this,
        [this, framing](const QByteArray &bytes) { queueMeterBytes(bytes, framing); });
}

void FakeHidDevice::queueMeterBytes(const QByteArray &bytes, Framing framing)
{
    const int perReport = framing == Framing::StmHid ? 62 : 63;
    for (int offset = 0; offset < bytes.size(); offset += perReport) {
        const QByteArray part = bytes.mid(offset, perReport);
        QByteArray report;
        if (framing == Framing::StmHid) {
            report = QByteArray(64, '\0');
            report[0] = char(0x02);
            report[1] = char(part.size());
            report.replace(2, part.size(), part);
        } else {
            report = char(part.size()) + part;
        }
        inputReports.append(report);
    }
}

QByteArray FakeHidDevice::writtenPayload(Framing framing) const
{
    QByteArray payload;
    for (const QByteArray &report : writtenReports) {
        if (framing == Framing::StmHid)
            payload += report.mid(2, quint8(report.at(1)));
        else
            payload += report.mid(1, quint8(report.at(0)));
    }
    return payload;
}

FakeHid::FakeHid()
{
    gFake = this;
    setHidApi(kFake);
}

FakeHid::~FakeHid()
{
    setHidApi(realHidApi());
    gFake = nullptr;
}

FakeHidDevice &FakeHid::addDevice(unsigned short vendorId, unsigned short productId, const QString &serialNumber)
{
    auto device = std::make_unique<FakeHidDevice>();
    device->vendorId = vendorId;
    device->productId = productId;
    device->serialNumber = serialNumber;
    device->manufacturer = QStringLiteral("Fake maker");
    device->product = QStringLiteral("Fake meter");
    device->path = "/dev/fake-hidraw" + std::to_string(m_devices.size());
    FakeHidDevice &ref = *device;
    m_devices.push_back(std::move(device));
    return ref;
}

FakeHid *FakeHid::current()
{
    return gFake;
}

QList<FakeHidDevice *> FakeHid::devices() const
{
    QList<FakeHidDevice *> list;
    for (const auto &d : m_devices)
        list.append(d.get());
    return list;
}

bool makeDeviceFile(const QString &path, int mode, QString *group)
{
    const bool superuser = ::geteuid() == 0;
    const struct group *entry = superuser ? ::getgrnam("dialout") : ::getgrgid(::getegid());
    if (!entry || entry->gr_gid == 0)
        return false;
    *group = QString::fromLocal8Bit(entry->gr_name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), superuser ? 0 : uid_t(-1), entry->gr_gid) == 0
        && ::chmod(native.constData(), mode_t(mode)) == 0;
}
