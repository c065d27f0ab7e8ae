// Wherever the records live, the program's start notice names the place as
// it is: the data folder, ~/.local/share or ~/.local a link to another disk,
// a chain of such links, the database itself a link, or a chain of those;
// the disk not there, mounted read-only, made read-only by the system after
// errors, or refusing writes while it counts as writable; a group's folder
// behind the user's link; a journal or log left beside a link on the way.
// In English and in Korean it names the file and where it is, and gives no
// advice that would split the records (making a new database where a link
// leads nowhere) or hand them to one account (chown in a group's folder).
// Neither the program's start nor its data service makes or changes
// anything.

#include "AgentProcess.h"
#include "ClinicFolder.h"
#include "LocalCheck.h"
#include "LoopDisk.h"
#include "ReadOnlyShim.h"
#include "TestPaths.h"
#include "TreeState.h"
#include "app/AgentStartupCheck.h"
#include "app/Startup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the records live, each a link of the user's to another disk.
const char *const kLayouts[] = {
    "the data folder a link", // ~/.local/share/Kanoro -> disk/Kanoro
    "~/.local/share a link", // ~/.local/share -> disk/share
    "~/.local a link", // ~/.local -> disk/local
    "a chain of folder links", // ~/.local/share/Kanoro -> mid/Kanoro -> disk/Kanoro
    "the database a link", // Kanoro/kanoro.sqlite -> disk/kanoro.sqlite
    "a chain of database links", // Kanoro/kanoro.sqlite -> mid/kanoro.sqlite -> disk/kanoro.sqlite
};

bool isFileLayout(const QString &layout)
{
    return layout.startsWith(QLatin1String("the database")) || layout.startsWith(QLatin1String("a chain of database"));
}

bool isChain(const QString &layout)
{
    return layout.startsWith(QLatin1String("a chain"));
}

// What the disk, or the folder behind the link, is like.
const char *const kStates[] = {
    "disk not there", // its mount point gone too, as a desktop removes it
    "disk unmounted", // an empty mount point stays (superuser)
    "disk mounted read-only", // (superuser)
    "read-only after errors", // ext4 errors=remount-ro, statvfs says writable (superuser)
    "writes refused", // EROFS from every write, statvfs says writable (the shim)
    "a group's folder", // 2770, another member's database and unreadable journal
    "a group's folder, an earlier member's database", // 2770, a database only its maker may use (superuser)
    "a journal beside the first link",
    "a journal beside the second link",
    "a log and its index beside the link",
};

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QString accountName(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    return entry && entry->pw_name && *entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

bool setOwner(const QString &path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The program's message in a language.
QString messageIn(const QString &language, AgentStartupCheck::State state, int port, const QString &db,
    const AgentStartupCheck::FileTrouble &trouble)
{
    QTranslator table;
    if (!table.load(":/linguist_" + language + ".qm"))
        return QString();
    QCoreApplication::installTranslator(&table);
    const QString text = AgentStartupCheck::message(state, port, db, QString(), trouble);
    QCoreApplication::removeTranslator(&table);
    return text;
}

// The environment a row sets, put back when it ends.
class Environment {
public:
    void set(const char *name, const QString &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, QFile::encodeName(value));
    }
    ~Environment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

private:
    QMap<QByteArray, QByteArray> m_saved;
};

} // namespace

class tst_RecordsPlace : public QObject {
    Q_OBJECT

private slots:
    void startNoticeNamesThePlace_data();
    void startNoticeNamesThePlace();
};

void tst_RecordsPlace::startNoticeNamesThePlace_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("state");
    for (const char *layout : kLayouts) {
        for (const char *state : kStates) {
            const QString s = QLatin1String(state);
            // A journal lies beside a link of the database's own; a folder's
            // link has its journal in the folder it leads to.
            if (s.contains(QLatin1String("beside")) && !isFileLayout(QLatin1String(layout)))
                continue;
            if (s.contains(QLatin1String("second link")) && !isChain(QLatin1String(layout)))
                continue;
            QTest::addRow("%s, %s", layout, state) << layout << s;
        }
    }
}

void tst_RecordsPlace::startNoticeNamesThePlace()
{
    QFETCH(QString, layout);
    QFETCH(QString, state);
    const bool superuser = ::geteuid() == 0;
    const bool onLoopDisk
        = state == "disk unmounted" || state == "disk mounted read-only" || state == "read-only after errors";
    if (onLoopDisk && !superuser)
        QSKIP("mounts a disk of its own: needs the superuser");
    if (state == "writes refused" && !ReadOnlyShim::loaded())
        QSKIP("the read-only shim is not loaded: run through ctest, whose environment preloads it");
    const bool fileLayout = isFileLayout(layout);
    const ClinicAccounts clinic = ClinicAccounts::here();
    const bool group = state.startsWith("a group's folder");
    const bool othersDatabase = state == "a group's folder, an earlier member's database";
    if (othersDatabase && !superuser)
        QSKIP("another member's database: needs the superuser");
    if (group)
        SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();

    QTemporaryDir root;
    QVERIFY(setMode(root.path(), 0755));
    const QString home = root.filePath("home");
    const QString mid = root.filePath("mid");
    LoopDisk loop;
    if (onLoopDisk && !loop.make(16 << 20))
        QSKIP(qPrintable(loop.why()));
    const QString disk = onLoopDisk ? loop.folder() : root.filePath("disk");
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(mid) && QDir().mkpath(disk));
    Environment environment;
    environment.set("XDG_DATA_HOME", home + "/.local/share");
    environment.set("KANORO_MACHINE_DATA_DIR", root.filePath("no-machine-folder"));
    const QString folder = home + "/.local/share/Kanoro";
    const QString db = folder + "/kanoro.sqlite";

    // The layout: where the records really are, and the links that lead there.
    QString real; // the folder the database really lies in
    QStringList links; // the links of the database's own, in order
    if (layout == "the data folder a link" || layout == "a chain of folder links") {
        real = disk + "/Kanoro";
        QVERIFY(QDir().mkpath(home + "/.local/share"));
        if (layout == "a chain of folder links") {
            QVERIFY(QFile::link(real, mid + "/Kanoro"));
            QVERIFY(QFile::link(mid + "/Kanoro", folder));
        } else {
            QVERIFY(QFile::link(real, folder));
        }
    } else if (layout == "~/.local/share a link") {
        real = disk + "/share/Kanoro";
        QVERIFY(QDir().mkpath(home + "/.local"));
        QVERIFY(QFile::link(disk + "/share", home + "/.local/share"));
    } else if (layout == "~/.local a link") {
        real = disk + "/local/share/Kanoro";
        QVERIFY(QFile::link(disk + "/local", home + "/.local"));
    } else {
        real = disk;
        QVERIFY(QDir().mkpath(folder) && setMode(folder, 0700));
        if (layout == "a chain of database links") {
            QVERIFY(QFile::link(disk + "/kanoro.sqlite", mid + "/kanoro.sqlite"));
            QVERIFY(QFile::link(mid + "/kanoro.sqlite", db));
            links << db << mid + "/kanoro.sqlite";
        } else {
            QVERIFY(QFile::link(disk + "/kanoro.sqlite", db));
            links << db;
        }
    }
    QVERIFY(QDir().mkpath(real));
    const QString file = real + "/kanoro.sqlite";
    // The records, made while the disk was there.
    {
        AgentProcess maker;
        QVERIFY(maker.start(fileLayout ? file : db));
        QCOMPARE(AgentProcess::code(maker.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Ann" } })),
            QString());
        maker.stop();
    }
    QVERIFY(QFileInfo(file).isFile());
    if (!fileLayout)
        QVERIFY(setMode(real, 0700));
    QVERIFY(setMode(file, 0600));

    // The state, and what the notice must name.
    AgentStartupCheck::State expected = AgentStartupCheck::Running;
    QStringList named { db };
    QStringList forbidden;
    QString brokenLink, brokenTarget;
    std::unique_ptr<ReadOnlyShim> shim;
    long long agentUid = -1, agentGid = -1;
    if (state == "disk not there" || state == "disk unmounted") {
        expected = AgentStartupCheck::DatabaseLinkTargetMissing;
        if (layout == "the data folder a link") {
            brokenLink = folder;
            brokenTarget = disk + "/Kanoro";
        } else if (layout == "~/.local/share a link") {
            brokenLink = home + "/.local/share";
            brokenTarget = disk + "/share";
        } else if (layout == "~/.local a link") {
            brokenLink = home + "/.local";
            brokenTarget = disk + "/local";
        } else if (layout == "a chain of folder links") {
            brokenLink = mid + "/Kanoro";
            brokenTarget = disk + "/Kanoro";
        } else {
            brokenLink = links.last();
            brokenTarget = file;
        }
        named << brokenLink << brokenTarget;
        if (state == "disk unmounted")
            QVERIFY(loop.unmount());
        else
            QVERIFY(QDir(disk).removeRecursively());
    } else if (onLoopDisk || state == "writes refused") {
        expected = AgentStartupCheck::DatabaseDiskReadOnly;
        named << QFileInfo(disk).canonicalFilePath();
        // Where only the database's own disk takes no writes, the key
        // beside the user's link was written.
        if (fileLayout)
            forbidden << "key file"
                      << "키 파일";
        if (state == "disk mounted read-only")
            QVERIFY(loop.setReadOnly(true));
        else if (state == "read-only after errors" && !loop.failWithErrors())
            QSKIP(qPrintable(loop.why()));
        else if (state == "writes refused")
            shim = std::make_unique<ReadOnlyShim>(disk);
    } else if (group) {
        // Another member's records in a folder the clinic's group shares,
        // with the journal of a save of theirs cut off, which this account
        // may not read, or a database only that member may use, as an
        // earlier Kanoro made it: as the superuser, between two accounts of
        // the clinic; otherwise this account's own files the folder's modes
        // keep from it. What the member is asked about is named where the
        // links lead, which the member knows, with its owner.
        const QString journal = file + "-journal";
        if (othersDatabase) {
            expected = AgentStartupCheck::DatabaseNoAccess;
            named << file << accountName(clinic.member);
        } else {
            expected = AgentStartupCheck::DatabaseLogUnreadable;
            QVERIFY(writeFile(journal, "pages of a save cut off"));
            named << journal << accountName(clinic.member);
        }
        forbidden << "chmod"
                  << "chown"
                  << "your own data folder";
        QVERIFY(setMode(real, 02770));
        QVERIFY(setMode(file, othersDatabase ? 0600 : 0660));
        if (!othersDatabase)
            QVERIFY(setMode(journal, superuser ? 0600 : 0));
        if (superuser) {
            agentUid = clinic.account;
            agentGid = clinic.clinic;
            QVERIFY(setOwner(real, 0, clinic.clinic));
            QVERIFY(setOwner(file, clinic.member, clinic.clinic));
            QVERIFY(othersDatabase || setOwner(journal, clinic.member, clinic.clinic));
            for (const QString &own :
                { home, home + "/.local", home + "/.local/share", fileLayout ? folder : QString() }) {
                if (!own.isEmpty() && !QFileInfo(own).isSymLink())
                    QVERIFY(setOwner(own, clinic.account, clinic.clinic));
            }
            // A further link of the database's is followed only where it
            // lies in the account's own folder.
            QVERIFY(setOwner(mid, clinic.account, clinic.clinic));
            for (const QString &way : { mid, disk, disk + "/share", disk + "/local", disk + "/local/share" }) {
                if (QFileInfo(way).isDir() && !QFileInfo(way).isSymLink() && way != real)
                    QVERIFY(setMode(way, 0755));
            }
        }
    } else {
        expected = AgentStartupCheck::DatabaseLeftBesideLink;
        const QString beside = state == "a journal beside the second link" ? links.last() : links.first();
        const QStringList sides
            = state.startsWith("a log") ? QStringList { "-wal", "-shm" } : QStringList { "-journal" };
        for (const QString &side : sides) {
            // As Kanoro made it, the user's alone: a looser mode would be
            // tightened in the user's own folder.
            QVERIFY(writeFile(beside + side, "pages of a save cut off") && setMode(beside + side, 0600));
            named << beside + side << file + side;
        }
    }
    if (!group && !fileLayout && superuser && QFileInfo(home).exists())
        QVERIFY(setMode(home, 0755));

    // The program's start: the folder prepared, the base database copied
    // where none is, the folder compared with the last start's; then its
    // data service and the check of it.
    QTemporaryDir program;
    QVERIFY(writeFile(program.filePath("kanoro.sqlite"), "the base database"));
    QTemporaryDir user;
    QVERIFY(writeFile(user.filePath("last-start"), db.toUtf8() + '\n'));
    // Everything of the row's, the disk of its own included; the agent's key
    // and log are its own to write where it may.
    const auto everything = [&root, &loop, onLoopDisk] {
        const QStringList agentsOwn { "agent.key", "kanoro_agent.log", "kanoro_agent.log.1" };
        QMap<QString, QByteArray> state = treeState(root.path(), agentsOwn);
        if (onLoopDisk) {
            const QMap<QString, QByteArray> onDisk = treeState(loop.folder(), agentsOwn);
            for (auto it = onDisk.cbegin(); it != onDisk.cend(); ++it)
                state.insert("disk:" + it.key(), it.value());
        }
        return state;
    };
    const QMap<QString, QByteArray> before = everything();
    const Startup::CopyResult prepared = Startup::prepareDatabase(folder, program.path());
    QVERIFY(prepared != Startup::CopyResult::Copied);
    QCOMPARE(
        Startup::dataFolderNotice(db, prepared == Startup::CopyResult::Exists, user.filePath("last-start")), QString());

    AgentProcess agent;
    agent.setAccount(agentUid, agentGid);
    agent.setReadyWhenRefusing(true);
    QVERIFY(agent.start(db));
    AgentStartupCheck check(agent.url().toString(), true);
    QVERIFY(runAsLocalCheck(check, agent, db));
    const QString english = messageIn("en_US", check.state(), agent.port(), check.databaseFile(), check.fileTrouble());
    const QString korean = messageIn("ko_KR", check.state(), agent.port(), check.databaseFile(), check.fileTrouble());
    agent.stop();
    QVERIFY2(check.state() == expected,
        qPrintable(QStringLiteral("%1 rather than %2: %3").arg(int(check.state())).arg(int(expected)).arg(english)));
    QCOMPARE(check.databaseFile(), db);
    for (const QString &text : { english, korean }) {
        QVERIFY(!text.isEmpty());
        for (const QString &path : named)
            QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(path + " not named in: " + text));
        for (const QString &word : forbidden)
            QVERIFY2(!text.contains(word), qPrintable(text));
        // Never told to make what a link leads to, nor given a command a
        // link would carry elsewhere.
        QVERIFY2(!text.contains("chmod") && !text.contains("chown"), qPrintable(text));
    }
    QVERIFY(korean != english);
    QVERIFY2(!english.contains("write to that folder") && !english.contains("Let your account"), qPrintable(english));
    if (expected == AgentStartupCheck::DatabaseDiskReadOnly)
        QVERIFY2(english.contains("read-only"), qPrintable(english));
    if (expected == AgentStartupCheck::DatabaseLinkTargetMissing)
        QVERIFY2(
            english.contains("not be connected or mounted") && english.contains("Do not make"), qPrintable(english));

    // Nothing made or changed, at either end of any link.
    shim.reset();
    const QMap<QString, QByteArray> after = everything();
    QStringList changed;
    for (const QString &path :
        QSet<QString>(before.keyBegin(), before.keyEnd()) + QSet<QString>(after.keyBegin(), after.keyEnd())) {
        if (before.value(path) != after.value(path))
            changed << path + ": " + before.value(path) + " -> " + after.value(path);
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
    if (state == "disk not there")
        QVERIFY(!QFileInfo::exists(disk));
    if (state == "disk unmounted")
        QVERIFY(QDir(disk).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

QTEST_MAIN(tst_RecordsPlace)
#include "tst_records_place.moc"
