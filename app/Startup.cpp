#include "Startup.h"

#include "Settings.h"
#include "platform/FileSecurity.h"
#include "platform/SharedDataFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QNetworkInterface>
#include <QTranslator>

void loadTranslator()
{
    // Installed for the whole life of the process.
    auto *translator = new QTranslator;
    const QString table = QStringLiteral(":/linguist_") + Settings::languageCode() + QStringLiteral(".qm");
    QString loaded = table;
    translator->load(table);
    if (translator->isEmpty()) {
        loaded = QStringLiteral(":/linguist_en_US.qm");
        translator->load(loaded);
    }
    if (translator->isEmpty())
        loaded.clear();
    qDebug() << "language" << Settings::languageCode() << "translation table" << loaded;
    QCoreApplication::installTranslator(translator);
}

Startup::CopyResult checkDataBaseFile()
{
    return Startup::prepareDatabase(SharedDataFolder::path(), Settings::applicationPath());
}

namespace Startup {

CopyResult prepareDatabase(const QString &folder, const QString &applicationFolder)
{
    qDebug().noquote() << "appDataLocation: " + folder;
    // The user's own folder is made and kept the user's alone, also when an
    // earlier start left it open.
    const bool machineWide = SharedDataFolder::isMachineWide(folder);
    if (!(machineWide ? SharedDataFolder::ensure(folder) : FileSecurity::keepPrivate(folder))) {
        qWarning() << "no usable shared database folder";
        return CopyResult::NoFolder;
    }
    const QString target = QDir(folder).filePath(QStringLiteral("kanoro.sqlite"));
    if (QFile::exists(target)) {
        qDebug().noquote() << "1. app database exists : " + target;
        return CopyResult::Exists;
    }
    const QString source = QDir(applicationFolder).filePath(QStringLiteral("kanoro.sqlite"));
    if (!QFile::exists(source))
        return CopyResult::NoSource;
    qDebug().noquote() << "2. base database copied : " + source;
    if (!QFile::copy(source, target)) {
        qWarning() << "copy failed:" << source << "to" << target;
        return CopyResult::CopyFailed;
    }
    if (machineWide)
        FileSecurity::shareDatabaseFile(target);
    else
        FileSecurity::makePrivateFile(target);
    return CopyResult::Copied;
}

void logHostAddresses()
{
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        qDebug().noquote() << "\nhost address : " + address.toString();
    }
}

void ensureNanumFont()
{
    const QStringList families = QFontDatabase().families();
    for (const QString &family : families) {
        if (family.contains(QLatin1String("NanumGothic"), Qt::CaseSensitive))
            return;
    }
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NANUMGOTHICBOLD.TTF"));
}

} // namespace Startup
