#include "LoadNotice.h"

#include <QCoreApplication>

namespace LoadNotice {

QString text(Subject subject, Stand stand)
{
    const char *key = QT_TRANSLATE_NOOP("LoadNotice", "READINGS_NOT_LOADED");
    if (stand == Stand::NotYet)
        key = QT_TRANSLATE_NOOP("LoadNotice", "DATA_NOT_LOADED_YET");
    else if (subject == Subject::Record)
        key = QT_TRANSLATE_NOOP("LoadNotice", "RECORD_NOT_LOADED");
    else if (subject == Subject::Pets)
        key = QT_TRANSLATE_NOOP("LoadNotice", "PETS_NOT_LOADED");
    return QCoreApplication::translate("LoadNotice", key);
}

} // namespace LoadNotice
