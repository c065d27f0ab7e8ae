#include "Startup.h"

#include "FontGlyphMap.h"
#include "Settings.h"
#include "platform/FileSecurity.h"
#include "platform/SharedDataFolder.h"
#include "platform/SystemFonts.h"
#include "platform/WholeFile.h"
#include "platform/place/RecordsPlace.h"
#include "platform/sidefiles/SideFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QTranslator>
#include <utility>

namespace {

// The tables the last loadTranslator installed; a later call replaces them.
QTranslator *ownTable = nullptr;
QTranslator *qtTable = nullptr;

void install(QTranslator *&slot, QTranslator *table)
{
    if (slot) {
        QCoreApplication::removeTranslator(slot);
        delete slot;
    }
    slot = table;
    if (slot)
        QCoreApplication::installTranslator(slot);
}

// Qt's own texts (file dialog, standard buttons) for a language; null when
// Qt has no table for it.
QTranslator *qtTranslator(const QString &code)
{
    const QLocale locale(code);
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return nullptr;
    auto *table = new QTranslator;
    if (table->load(
            locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return table;
    qWarning() << "no Qt translation table for" << code << "in"
               << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    delete table;
    return nullptr;
}

} // namespace

void loadTranslator()
{
    auto *translator = new QTranslator;
    const QString code = Settings::languageCode();
    const QString table = QStringLiteral(":/linguist_") + code + QStringLiteral(".qm");
    QString loaded = table;
    translator->load(table);
    if (translator->isEmpty()) {
        loaded = QStringLiteral(":/linguist_en_US.qm");
        translator->load(loaded);
    }
    if (translator->isEmpty())
        loaded.clear();
    qDebug() << "language" << code << "translation table" << loaded;
    // Qt's dialogs speak the language the rest of the interface shows: one
    // that fell back to English keeps Qt's English too.
    install(qtTable, loaded == table ? qtTranslator(code) : nullptr);
    install(ownTable, translator);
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
    // The user's link to a file that is not there (its disk not mounted):
    // the records are there, and nothing is made in their place.
    if (QFileInfo(target).isSymLink() && !QFile::exists(target)) {
        qWarning() << target << "is a link to" << QFileInfo(target).symLinkTarget() << "where there is no file";
        return CopyResult::LinkLeadsNowhere;
    }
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
    // A group's folder behind the user's link is shared as the machine-wide
    // folder is, by its group.
    const RecordsPlace place = RecordsPlace::of(target);
    if (machineWide)
        FileSecurity::shareDatabaseFile(target);
    else if (place.groupFolderThroughUsersLink())
        FileSecurity::shareWithGroup(target, place.folderGroup());
    else
        FileSecurity::makePrivateFile(target);
    return CopyResult::Copied;
}

QString dataFolderNotice(const QString &databaseFile, bool existedAtStart, const QString &recordFile)
{
    if (databaseFile.isEmpty() || recordFile.isEmpty())
        return QString();
    QFile record(recordFile);
    const QString earlier
        = record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).trimmed() : QString();
    record.close();
    const QString now = QDir::cleanPath(QFileInfo(databaseFile).absoluteFilePath());
    if (earlier != now) {
        WholeFile file(recordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(now.toUtf8() + '\n') < 0 || !file.commitWhole())
            qWarning() << "cannot remember the database of this start in" << recordFile;
    }
    // Where the user's records are is the user's own business.
    if (QFileInfo::exists(recordFile))
        FileSecurity::makePrivateFile(recordFile);
    // A first start has nothing to compare with.
    if (earlier.isEmpty())
        return QString();
    const QString folderNow = QDir::toNativeSeparators(QFileInfo(now).absolutePath());
    if (earlier != now) {
        qWarning() << "the database is" << now << "- the last start used" << earlier;
        return QCoreApplication::translate("Startup", "DATA_FOLDER_CHANGED")
            .arg(folderNow, QDir::toNativeSeparators(earlier));
    }
    // Nothing is made at the end of the user's link, nor where a link on the
    // way leads nowhere: the agent tells where it leads.
    if (!existedAtStart && !QFileInfo(databaseFile).isSymLink() && !RecordsPlace::of(databaseFile).leadsNowhere()) {
        qWarning() << "the database" << now << "was missing at this start; a new, empty one is used";
        return QCoreApplication::translate("Startup", "DATABASE_MADE_AGAIN")
            .arg(folderNow, QDir::toNativeSeparators(now));
    }
    return QString();
}

QString dataFolderNoticeTitle()
{
    return QCoreApplication::translate("Startup", "DATA_FOLDER_NOTICE_TITLE");
}

namespace {

QString recordInUserFolder(const QString &name)
{
    const QString folder = SharedDataFolder::userFolder();
    if (folder.isEmpty() || !FileSecurity::keepPrivate(folder))
        return QString();
    return QDir(folder).filePath(name);
}

} // namespace

QString lastStartRecord()
{
    return recordInUserFolder(QStringLiteral("last-start"));
}

QString toldLogsRecord()
{
    return recordInUserFolder(QStringLiteral("logs-told"));
}

QString databaseBehindLink(const QString &databaseFile)
{
    const QFileInfo named(databaseFile);
    return named.isSymLink() ? named.canonicalFilePath() : named.absoluteFilePath();
}

QString setAsideLogNotice(const QString &databaseFile, const QString &toldRecord)
{
    // The agent sets a log aside beside the file it opens: where the
    // database is the user's link, beside the file it leads to.
    const QString opened = databaseFile.isEmpty() ? QString() : databaseBehindLink(databaseFile);
    if (opened.isEmpty() || toldRecord.isEmpty())
        return QString();
    const QFileInfo database(opened);
    const QDir folder = database.absoluteDir();
    const QStringList names = folder.entryList(
        SideFiles::setAsidePatterns(database.fileName()), QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (names.isEmpty())
        return QString();
    QFile record(toldRecord);
    const QStringList told = record.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        : QStringList();
    record.close();
    QStringList fresh;
    for (const QString &name : names) {
        const QString path = QDir::cleanPath(folder.filePath(name));
        if (!told.contains(path))
            fresh << path;
    }
    if (fresh.isEmpty())
        return QString();
    WholeFile file(toldRecord);
    if (!file.open(QIODevice::WriteOnly) || file.write((told + fresh).join(QLatin1Char('\n')).toUtf8() + '\n') < 0
        || !file.commitWhole())
        qWarning() << "cannot remember the logs told of in" << toldRecord;
    if (QFileInfo::exists(toldRecord))
        FileSecurity::makePrivateFile(toldRecord);
    qWarning() << "logs written for another database file were set aside:" << fresh;
    QStringList shown;
    for (const QString &path : fresh)
        shown << QDir::toNativeSeparators(path);
    if (QFileInfo(databaseFile).isSymLink())
        return QCoreApplication::translate("Startup", "LOG_SET_ASIDE_BEHIND_LINK")
            .arg(shown.join(QLatin1Char('\n')), QDir::toNativeSeparators(opened),
                QDir::toNativeSeparators(QFileInfo(databaseFile).absoluteFilePath()));
    return QCoreApplication::translate("Startup", "LOG_SET_ASIDE")
        .arg(shown.join(QLatin1Char('\n')), QDir::toNativeSeparators(database.absoluteFilePath()));
}

QString membersCannotWriteNotice(const QString &databaseFile)
{
    const QFileInfo database(databaseFile);
    // The others are told by their own start that the file is read only;
    // only its owner can give it the folder's mode. A link is the agent's to
    // tell: chmod would give its target, maybe a private file, to everyone.
    if (!SharedDataFolder::isMachineWide(database.absolutePath()) || database.isSymLink() || !database.isFile()
        || SideFiles::ownerOf(databaseFile) != SideFiles::ownAccount())
        return QString();
    if (database.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QString();
    qWarning() << "the other members of the machine-wide folder may not write" << databaseFile;
    return QCoreApplication::translate("Startup", "DATABASE_MEMBERS_CANNOT_WRITE")
        .arg(QDir::toNativeSeparators(database.absoluteFilePath()));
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
    static bool registered = false;
    if (std::exchange(registered, true))
        return;
    QList<std::pair<QString, QByteArray>> faces;
    for (const QString &path :
        { QStringLiteral(":/fonts/NANUMGOTHIC.TTF"), QStringLiteral(":/fonts/NANUMGOTHICBOLD.TTF") }) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            faces.append({ path, FontGlyphMap::withOneGlyphPerCharacter(file.readAll()) });
        else
            qWarning() << "embedded font missing:" << path;
    }
    if (faces.isEmpty())
        return;
    // The system's own faces map every control character to the blank, and
    // Qt keeps them beside registered ones wherever it keys them otherwise: a
    // Korean locale lists them under the Korean name, and the bold one a
    // weight apart. Pages drew with them, and the text of their PDF files
    // read U+0001 for each blank. Only the faces registered here answer to
    // the family, on screen, in PDF files and in printouts.
    if (!SystemFonts::withhold(QStringLiteral("NanumGothic")))
        qWarning() << "the system's NanumGothic faces could not be set aside";
    // Qt lists the system's fonts once, at the first font asked for, and
    // keeps that list as fonts are added; a font taken away makes it list
    // them again, now without the faces set aside.
    QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFontFromData(faces.first().second));
    for (const auto &face : qAsConst(faces)) {
        if (QFontDatabase::addApplicationFontFromData(face.second) < 0)
            qWarning() << "embedded font not registered:" << face.first;
    }
}

} // namespace Startup
