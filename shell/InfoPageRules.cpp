/*
 * Stateless rules that work on text alone: a language code gives the information page's file name
 * and key prefix, and addresses are judged by their scheme, host, path or ending. Callers pass in
 * the local pages they accept, so nothing is remembered between calls.
 */
#include "InfoPageRules.h"

#include <QFileInfo>

namespace InfoPageRules {

QString infoFileName(const QString &languageCode)
{
    return languageCode == QLatin1String("ko_KR") ? QStringLiteral("info_ko_KR.html")
                                                  : QStringLiteral("info_en_US.html");
}

QString infoKeyPrefix(const QString &languageCode)
{
    return languageCode == QLatin1String("ko_KR") ? QStringLiteral("ko_KR_info_") : QStringLiteral("en_US_info_");
}

bool differsFromLocal(const QString &serverAddress, const QString &localFileName)
{
    // Keeping empty parts means the split gives at least one entry, so constLast() is valid even
    // for an empty address. "a/b/" ends in an empty part, which differs from a file name.
    return serverAddress.split(QLatin1Char('/'), Qt::KeepEmptyParts).constLast() != localFileName;
}

bool isDownloadLink(const QUrl &url)
{
    const QString text = url.toString().toLower();
    for (const char *ending : { ".zip", ".pkg", ".exe", ".cab" }) {
        if (text.contains(QLatin1String(ending)))
            return true;
    }
    return false;
}

bool isAllowedAddress(const QUrl &url, const QStringList &localPages)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("file"))
        return false;
    // Both paths are made absolute, so a page listed with a relative path still matches.
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    for (const QString &page : localPages) {
        if (QFileInfo(page).absoluteFilePath() == path)
            return true;
    }
    return false;
}

} // namespace InfoPageRules
