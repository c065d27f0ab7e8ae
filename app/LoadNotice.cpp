/*
 * Chooses a notice in order of precedence: a load still waiting, then a failure with a lasting
 * reason to append, then a plain failure, the last two worded by subject.
 */
#include "LoadNotice.h"

#include "AgentTrouble.h"

#include <QCoreApplication>

namespace LoadNotice {

QString text(Subject subject, Stand stand)
{
    if (stand == Stand::NotYet)
        return QCoreApplication::translate("LoadNotice", "DATA_NOT_LOADED_YET");
    const QString trouble = AgentTrouble::instance()->text();
    if (!trouble.isEmpty()) {
        // The macro only marks the literal for extraction and leaves a plain key, so translate()
        // must still be run on the one chosen.
        const char *what = QT_TRANSLATE_NOOP("LoadNotice", "READINGS_NOT_LOADED_BECAUSE");
        if (subject == Subject::Record)
            what = QT_TRANSLATE_NOOP("LoadNotice", "RECORD_NOT_LOADED_BECAUSE");
        else if (subject == Subject::Pets)
            what = QT_TRANSLATE_NOOP("LoadNotice", "PETS_NOT_LOADED_BECAUSE");
        else if (subject == Subject::Store)
            what = QT_TRANSLATE_NOOP("LoadNotice", "NOTHING_STORED_NOW_BECAUSE");
        return QCoreApplication::translate("LoadNotice", what) + QLatin1Char(' ') + trouble;
    }
    const char *key = QT_TRANSLATE_NOOP("LoadNotice", "READINGS_NOT_LOADED");
    // Without a lasting reason, Store has no sentence of its own and shares Record's.
    if (subject == Subject::Record || subject == Subject::Store)
        key = QT_TRANSLATE_NOOP("LoadNotice", "RECORD_NOT_LOADED");
    else if (subject == Subject::Pets)
        key = QT_TRANSLATE_NOOP("LoadNotice", "PETS_NOT_LOADED");
    return QCoreApplication::translate("LoadNotice", key);
}

} // namespace LoadNotice
