/*
 * Turns changes of the database's folder into notices: start() sets the watch and looks at once,
 * so noticed() must be connected before it; later changes reach look() through the timer.
 */
#include "SetAsideWatch.h"

#include "Startup.h"

#include <QDebug>
#include <QFileInfo>

SetAsideWatch::SetAsideWatch(const QString &databaseFile, const QString &toldRecord, QObject *parent)
    : QObject(parent)
    , m_databaseFile(databaseFile)
    , m_toldRecord(toldRecord)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &SetAsideWatch::look);
    // Each change restarts the wait: changes at 0 and 200 ms give one look at 500 ms.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

void SetAsideWatch::start()
{
    // The agent sets logs aside beside the file it opens, which the user's
    // link may put in another folder.
    const QString opened = Startup::databaseBehindLink(m_databaseFile);
    const QString folder = QFileInfo(opened.isEmpty() ? m_databaseFile : opened).absolutePath();
    // addPath() returns false for a folder already watched, so a repeated start() would warn
    // without the check.
    if (!m_watcher.directories().contains(folder) && !m_watcher.addPath(folder))
        qWarning() << "cannot watch" << folder << "for logs moved aside";
    look();
}

void SetAsideWatch::look()
{
    const QString text = Startup::setAsideLogNotice(m_databaseFile, m_toldRecord);
    if (!text.isEmpty())
        emit noticed(text);
}
