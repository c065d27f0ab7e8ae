/*
 * Turns version texts into comparable numbers, reads a value out of a server reply and builds the
 * address to ask. Nothing is sent from here, and bad input gives 0, an absent value or an invalid
 * URL instead of an error.
 */
#include "VersionCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

namespace VersionCheck {

const char *const latestVersionKey = "latest_version";
const char *const downloadAddressKey = "dn_url_win";

QString applicationVersion()
{
    return QStringLiteral("1.0.3");
}

// "1.0.3" gives 10003 and "1.2.10" gives 10210. The order holds while the second and third parts
// stay below 100; a fourth part is ignored.
int integerVersion(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return 0;
    // toInt gives 0 for a part that is not a whole number.
    return parts.at(0).toInt() * 10000 + parts.at(1).toInt() * 100 + parts.at(2).toInt();
}

// An unreadable latest version counts 0 and so is not newer than 1.0.3; equal versions give false.
bool isNewerRelease(const QString &current, const QString &latest)
{
    return integerVersion(current) < integerVersion(latest);
}

ServerValue readServerValue(const QByteArray &body)
{
    ServerValue result;
    const int end = body.indexOf('\0');
    const QByteArray text = end < 0 ? body : body.left(end);
    // The round trip through QString replaces malformed UTF-8, which the JSON parser would
    // otherwise reject.
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(text).toUtf8());
    if (!document.isObject())
        return result;
    const QJsonValue value = document.object().value(QLatin1String("value"));
    if (value.isUndefined() || value.isNull())
        return result;
    result.present = true;
    result.text = value.toString();
    return result;
}

QUrl queryUrl(const QString &host, int port, const QString &key)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict mode refuses a host with a path, user or port smuggled into it.
    url.setHost(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    url.setPort(port);
    url.setPath(QStringLiteral("/pc_v2_kanoro/read/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), key);
    url.setQuery(query);
    return url;
}

} // namespace VersionCheck
