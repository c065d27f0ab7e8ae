#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the home screen asks the version-information server and how it reads
// the answers. Kept free of widgets and sockets so tests reach it directly.
namespace VersionCheck {

// The version this build is.
QString applicationVersion();

constexpr int versionPort = 10216;
constexpr int infoPagePort = 10215;
extern const char *const latestVersionKey;
extern const char *const downloadAddressKey;

// "a.b.c" as a × 10000 + b × 100 + c; 0 with fewer than three parts, and a part
// that is not an integer counts 0.
int integerVersion(const QString &version);

// True when latest names a newer release than current.
bool isNewerRelease(const QString &current, const QString &latest);

// The "value" member of a server reply: the body up to its first zero byte,
// read as a JSON object. present is false when the body is not such an object
// or the member is missing or null; a value that is not a string gives "".
struct ServerValue {
    bool present = false;
    QString text;
};
ServerValue readServerValue(const QByteArray &body);

// The query address for a key on a port of the configured host; invalid when
// there is no usable host, in which case nothing is to be sent.
QUrl queryUrl(const QString &host, int port, const QString &key);

} // namespace VersionCheck
