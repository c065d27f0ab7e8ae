/*
 * Moves the application's folders into one temporary directory by changing this process's
 * environment. The constructor first makes the folders, then sets the variables, and writes
 * Settings.ini last. All paths derive from the same directory, so the process itself and a child
 * given environment() see the same places. The destructor puts back what setEnv() noted about each
 * variable before changing it.
 */
#include "TempSettings.h"

#include "AgentKeyFiles.h"
#include "app/AgentKey.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QUrl>

TempSettings::TempSettings(const QHash<QString, QVariant> &keys)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    setEnv("KANORO_CONFIG_DIR", configDir());
    setEnv("XDG_DATA_HOME", dataHome());
    // Only config and data are made above; this folder is named but not created, so a lookup there
    // finds nothing.
    setEnv("KANORO_MACHINE_DATA_DIR", machineWideDir());
    if (!keys.isEmpty())
        write(keys);
}

TempSettings::~TempSettings()
{
    // A variable that was set but empty is kept here and comes back empty, while one that did not
    // exist is removed below.
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    for (const QByteArray &name : m_unset)
        qunsetenv(name.constData());
}

void TempSettings::setEnv(const QByteArray &name, const QString &value)
{
    // Call this once for each name: a second call would note the temporary value as the one to
    // restore.
    if (qEnvironmentVariableIsSet(name.constData()))
        m_saved.insert(name, qgetenv(name.constData()));
    else
        m_unset.append(name);
    qputenv(name.constData(), value.toLocal8Bit());
}

QHash<QString, QVariant> TempSettings::externalAgent(const QString &url)
{
    QHash<QString, QVariant> keys { { QStringLiteral("database_location"), QStringLiteral("external") },
        { QStringLiteral("database_url_selected"), 0 }, { QStringLiteral("database_url_0"), url } };
    const QString keyFile = AgentKeyFiles::of(QUrl(url).port());
    const QByteArray key = keyFile.isEmpty() ? QByteArray() : AgentKey::read(keyFile, QUrl(url).port());
    // Without a key the entry is left out altogether, not written as an empty value.
    if (!key.isEmpty())
        keys.insert(QStringLiteral("database_url_key_0"), QString::fromLatin1(key));
    return keys;
}

QString TempSettings::configDir() const
{
    return m_dir.path() + QStringLiteral("/config");
}
QString TempSettings::settingsFile() const
{
    return configDir() + QStringLiteral("/Settings.ini");
}
QString TempSettings::dataHome() const
{
    return m_dir.path() + QStringLiteral("/data");
}
QString TempSettings::sharedFolder() const
{
    return dataHome() + QStringLiteral("/Kanoro");
}
QString TempSettings::machineWideDir() const
{
    return m_dir.path() + QStringLiteral("/no-machine-folder");
}

void TempSettings::write(const QHash<QString, QVariant> &keys) const
{
    QSettings file(settingsFile(), QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.sync();
}

QString TempSettings::storedOnDisk(const QString &key) const
{
    // The copy has a path no other QSettings has opened, so its values come from the bytes on
    // disk. A missing file or key gives an empty string.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(settingsFile(), copy);
    QSettings file(copy, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.value(key).toString();
}

QStringList TempSettings::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KANORO_CONFIG_DIR"), configDir());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("KANORO_MACHINE_DATA_DIR"), machineWideDir());
    return env.toStringList();
}
