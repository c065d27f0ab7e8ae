#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Says each journal or log the data agent moved aside beside the database,
// whenever it happens while Kanoro runs: at start, and when an agent started
// later (once a taken port is free, or after the agent was found gone) or
// another member's agent of the machine-wide folder moves one. Each is said
// once for this user (Startup::setAsideLogNotice).
class SetAsideWatch : public QObject {
    Q_OBJECT

public:
    // toldRecord: the file that remembers what was said.
    SetAsideWatch(const QString &databaseFile, const QString &toldRecord, QObject *parent = nullptr);

    // Looks now, then whenever the folder changes.
    void start();

signals:
    // The text that tells of logs moved aside since the last look.
    void noticed(const QString &text);

private:
    void look();

    QString m_databaseFile;
    QString m_toldRecord;
    QFileSystemWatcher m_watcher;
    // A change of the folder comes with others (the agent's key, its log):
    // one look for them all.
    QTimer m_settle;
};
