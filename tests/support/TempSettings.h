#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A temporary home for the application's files in a test: a config folder for
// Settings.ini (KANORO_CONFIG_DIR), a data folder for the shared database
// (XDG_DATA_HOME) and an absent machine-wide folder (KANORO_MACHINE_DATA_DIR),
// so a test never writes beside the programs or into the real folders.
// The environment is restored when the object goes.
class TempSettings {
public:
    // Writes the given keys into Settings.ini (nothing when empty).
    explicit TempSettings(const QHash<QString, QVariant> &keys = {});
    ~TempSettings();

    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    // Keys that point the application at an agent it must not start itself,
    // with the key of an AgentProcess of this test process on that port (as
    // it is now: an agent started again needs the keys written again).
    static QHash<QString, QVariant> externalAgent(const QString &url);

    QString configDir() const;
    QString settingsFile() const;
    QString dataHome() const;
    // Where the shared database folder lands under dataHome().
    QString sharedFolder() const;
    QString machineWideDir() const;
    // Writes more keys into Settings.ini.
    void write(const QHash<QString, QVariant> &keys) const;
    // The key's value as Settings.ini on disk holds it, read from a copy:
    // every QSettings of a process on one file shares what it holds in memory.
    QString storedOnDisk(const QString &key) const;
    // The environment a child process needs to see the same folders.
    QStringList environment() const;

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, QByteArray> m_saved;
    QList<QByteArray> m_unset;
    void setEnv(const QByteArray &name, const QString &value);
};
