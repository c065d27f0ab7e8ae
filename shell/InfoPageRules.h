#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Naming and link rules of the home screen's information page.
namespace InfoPageRules {

// "info_ko_KR.html" for Korean, "info_en_US.html" for every other language.
QString infoFileName(const QString &languageCode);
// The page key prefix: "ko_KR_info_" for Korean, "en_US_info_" otherwise.
QString infoKeyPrefix(const QString &languageCode);
// True when the server's page names another file than the local one (the
// last part after "/" compared with the local file name, case counting).
bool differsFromLocal(const QString &serverAddress, const QString &localFileName);
// A link to an installer or archive: ".zip", ".pkg", ".exe" or ".cab" anywhere
// in the address, any letter case.
bool isDownloadLink(const QUrl &url);
// Whether we may hand the address to the browser or load it into the page:
// http and https only, besides the local information pages themselves.
bool isAllowedAddress(const QUrl &url, const QStringList &localPages);

} // namespace InfoPageRules
