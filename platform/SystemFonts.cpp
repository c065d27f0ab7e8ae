#include "SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace SystemFonts {

bool withhold(const QString &family)
{
    const QByteArray rule = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                                           "<fontconfig><selectfont><rejectfont><pattern>"
                                           "<patelt name=\"family\"><string>%1</string></patelt>"
                                           "</pattern></rejectfont></selectfont></fontconfig>")
                                .arg(family.toHtmlEscaped())
                                .toUtf8();
    FcConfig *config = FcConfigGetCurrent();
    if (!config || !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rule.constData()), FcTrue))
        return false;
    // The rule holds for fonts added from here on: the system's set is made
    // again from the font folders' caches, now without the family.
    return FcConfigBuildFonts(config);
}

} // namespace SystemFonts
