#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MeterEngine;

// A HID device behind the fake hidapi table: it records what the program
// sends and hands out the input reports queued for it.
class FakeHidDevice : public QObject {
    Q_OBJECT
public:
    // How meter bytes travel in the device's reports.
    enum class Framing {
        StmHid, // out 01 n payload, in 02 n payload, always 64-byte reports
        Bridge, // HID-to-UART: report number n, then n bytes of data
    };

    unsigned short vendorId = 0;
    unsigned short productId = 0;
    QString serialNumber;
    QString manufacturer;
    QString product;
    std::string path;

    // Reports hid_read hands out, front first; each as hid_read returns it.
    QList<QByteArray> inputReports;
    // Output reports as written, and feature reports as sent.
    QList<QByteArray> writtenReports;
    QList<QByteArray> featureReports;
    // Answers to hid_get_feature_report, by report number.
    QMap<unsigned char, QByteArray> featureAnswers;
    // hid_set_nonblocking arguments, in order.
    QList<int> nonblockingCalls;

    bool failOpen = false;
    // When set, opening fails with this in errno, as hidraw's open() leaves
    // it (EACCES: the account may not open the device).
    int openError = 0;
    int openCount = 0;
    int closeCount = 0;
    int readCount = 0;
    bool isOpen() const { return openCount > closeCount; }

    // Puts a simulated meter behind the device: payload of output reports
    // goes to the engine, the engine's answers come back as input reports.
    void attachMeter(MeterEngine *engine, Framing framing);
    // Queues meter bytes as input reports in the given framing.
    void queueMeterBytes(const QByteArray &bytes, Framing framing);
    // Payload the program sent in output reports, in the given framing.
    QByteArray writtenPayload(Framing framing) const;

    // Called for every output report after it is recorded.
    std::function<void(const QByteArray &report)> onWrite;
};

// Makes the device file of a device at path as a udev rule leaves it: the
// superuser's, of the group dialout, with mode. An account that may not give
// a file away keeps it, in its own group: the program reads the group off the
// file either way. False when neither can be (no dialout group, or this
// account's group is the superuser's); else *group is the file's group.
bool makeDeviceFile(const QString &path, int mode, QString *group);
// Why a test skips when makeDeviceFile() cannot make the file.
constexpr const char *kNoDeviceFileGroup
    = "no group to give a device file: no dialout group, or this account's group is the superuser's";

// Installs a fake hidapi table for its lifetime; with no device added, the
// program finds no HID device at all.
class FakeHid {
public:
    FakeHid();
    ~FakeHid();
    FakeHid(const FakeHid &) = delete;
    FakeHid &operator=(const FakeHid &) = delete;

    FakeHidDevice &addDevice(
        unsigned short vendorId, unsigned short productId, const QString &serialNumber = QStringLiteral("0001"));
    FakeHidDevice &stmDevice() { return addDevice(0x0483, 0xA18B); }
    FakeHidDevice &bridgeDevice(unsigned short productId = 0xEA80) { return addDevice(0x10C4, productId); }

    static FakeHid *current();
    QList<FakeHidDevice *> devices() const;

private:
    std::vector<std::unique_ptr<FakeHidDevice>> m_devices;
};
