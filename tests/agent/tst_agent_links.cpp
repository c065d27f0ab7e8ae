// A symbolic link a member of a folder others may write puts where the agent
// keeps a file leads nowhere: the agent of the account that starts next
// neither empties, changes nor serves the file it points at (one of that
// account's own, which the member may not even read), and says which file is
// a link and where it points. Neither does anything else that is not a file
// (a named pipe, a socket, a folder) keep it waiting. The account's own
// links, where nobody else may put one, lead to one place, where the file,
// its journal and log, the look and SQLite all meet.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "ClinicFolder.h"
#include "CutOffWrite.h"
#include "DatabaseFiles.h"
#include "DatabaseWriter.h"
#include "LoopDisk.h"
#include "ReadOnlyShim.h"
#include "TempSettings.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The names, owners, modes and bytes of every file in a folder.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat info { };
        ::lstat(QFile::encodeName(file.absoluteFilePath()).constData(), &info);
        state.insert(file.fileName(),
            QByteArray::number(uint(info.st_uid)) + ':' + QByteArray::number(uint(info.st_mode), 8) + ':'
                + hashOf(file.absoluteFilePath()).toHex());
    }
    return state;
}

QString accountName(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    return entry && entry->pw_name && *entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

int modeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool chownAndMode(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), uid, gid) == 0 && ::chmod(native.constData(), mode) == 0;
}

// A named pipe, a socket or a folder at the path, open to every member as
// the folder's files are.
bool makeOddFile(const QString &path, const QString &kind)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == "named pipe")
        return ::mkfifo(native.constData(), 0666) == 0 && ::chmod(native.constData(), 0666) == 0;
    if (kind == "folder")
        return ::mkdir(native.constData(), 0777) == 0 && ::chmod(native.constData(), 0777) == 0;
    struct sockaddr_un address { };
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && ::chmod(native.constData(), 0666) == 0;
}

} // namespace

class TestAgentLinks : public QObject {
    Q_OBJECT

private slots:
    void linkIsNeverFollowed_data();
    void linkIsNeverFollowed();
    void ownLinkInOwnFolderIsServed();
    void crashBehindTheAccountsLink_data();
    void crashBehindTheAccountsLink();
    void leftBesideTheAccountsLink_data();
    void leftBesideTheAccountsLink();
    void oddFileIsRefusedAtOnce_data();
    void oddFileIsRefusedAtOnce();
    void oddFileAfterTheStartIsNamed_data();
    void oddFileAfterTheStartIsNamed();
    void journalBehindTheUsersLinkIsTheirsAlone_data();
    void journalBehindTheUsersLinkIsTheirsAlone();
    void membersShareAGroupsFolderAtOnce_data();
    void membersShareAGroupsFolderAtOnce();
    void diskAwayWhileServingIsNoRemoval_data();
    void diskAwayWhileServingIsNoRemoval();
    void diskThatTakesNoWritesIsNamed_data();
    void diskThatTakesNoWritesIsNamed();
};

// Each file the agent keeps, in the machine-wide folder as the README sets it
// up (2770) and with the sticky bit (3770), where a member cannot remove or
// replace another member's file. "link": the agent refuses the database
// with the reason "link", naming the link and where it points. "served": the
// link is harmless where it lies and the folder's own records are served
// (the key is written anew beside it, a log is set aside as another file's,
// the index of a log is never opened in rollback mode). "refused": the agent
// can publish no key and answers nothing.
void TestAgentLinks::linkIsNeverFollowed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("movable"); // what happens where the link may be replaced or moved
    QTest::addColumn<QString>("kept"); // ... and where the sticky bit keeps another member's link
    QTest::addColumn<int>("targetMode");
    const struct {
        const char *name;
        const char *movable;
        const char *kept;
        int targetMode;
    } files[] = {
        { "kanoro.sqlite", "link", "link", 0600 },
        { "kanoro.sqlite-journal", "link", "link", 0600 },
        { "kanoro_agent.log", "link", "link", 0600 },
        { "agent.key", "served", "refused", 0600 },
        { "kanoro.sqlite-wal", "served", "link", 0600 },
        { "kanoro.sqlite-shm", "served", "served", 0600 },
        // Not told as a file this account may not write.
        { "kanoro.sqlite-shm", "served", "served", 0400 },
    };
    for (const auto &file : files) {
        for (const int mode : { 02770, 03770 })
            QTest::addRow("%s to a file of mode %o, folder %o", file.name, file.targetMode, mode)
                << file.name << mode << file.movable << file.kept << file.targetMode;
    }
}

void TestAgentLinks::linkIsNeverFollowed()
{
    QFETCH(QString, name);
    QFETCH(int, folderMode);
    QFETCH(QString, movable);
    QFETCH(QString, kept);
    QFETCH(int, targetMode);
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    // As the superuser, two accounts of one clinic: the link is the other
    // member's. Otherwise the account's own link, in a folder its group may
    // write.
    const bool superuser = ::geteuid() == 0;
    const gid_t clinic = superuser ? 61000 : ::getegid();
    const uid_t account = superuser ? 61001 : ::geteuid();
    const uid_t member = superuser ? 61002 : ::geteuid();
    const QString expected = (folderMode & S_ISVTX) && member != account ? kept : movable;

    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    // The account's own data folder, with a record nobody else may see.
    const QString own = dir.filePath(QStringLiteral("home/.local/share/Kanoro"));
    QVERIFY(QDir().mkpath(own));
    QVERIFY(chownAndMode(own, account, clinic, 0700));
    const QString target = own + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    if (superuser)
        agent.setAccount(account, clinic);
    agent.setReadyWhenRefusing(true);
    QVERIFY(agent.start(target));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Private")).isEmpty());
    agent.stop();
    QVERIFY(chownAndMode(target, account, clinic, mode_t(targetMode)));
    // A journal made in this folder would show the file was opened through a
    // link.
    QVERIFY(QFile::remove(target + QStringLiteral("-journal")));

    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(chownAndMode(folder, superuser ? 0 : account, clinic, mode_t(folderMode)));
    const QByteArray savedMachine = qgetenv("KANORO_MACHINE_DATA_DIR");
    const auto restore = qScopeGuard([&savedMachine] { qputenv("KANORO_MACHINE_DATA_DIR", savedMachine); });
    qputenv("KANORO_MACHINE_DATA_DIR", QFile::encodeName(folder));
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    QVERIFY(agent.start(db));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Shared")).isEmpty());
    agent.stop();

    // The member's link, in place of the file where there is one.
    const QString link = folder + QLatin1Char('/') + name;
    QFile::remove(link);
    if (name == "kanoro.sqlite")
        QFile::remove(db + QStringLiteral("-journal"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(::lchown(QFile::encodeName(link).constData(), member, clinic) == 0);
    const QMap<QString, QByteArray> ownBefore = folderState(own);

    QVERIFY(agent.start(db));
    const AgentProcess::RawReply answer = agent.post(QByteArrayLiteral(R"({"ver":"1.0","cmd":"getOwnerslist"})"));
    const QJsonObject returned = QJsonDocument::fromJson(answer.body).object().value("return").toObject();
    if (expected == "link") {
        QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
        QCOMPARE(returned.value("reason").toString(), QStringLiteral("link"));
        QCOMPARE(returned.value("file").toString(), link);
        QCOMPARE(returned.value("target").toString(), target);
        QCOMPARE(returned.value("owner").toString(), accountName(member));
        QCOMPARE(returned.value("account").toString(), accountName(account));
    } else if (expected == "served") {
        QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Shared") });
    } else {
        QCOMPARE(answer.status, 403);
    }
    QVERIFY2(!answer.body.contains("Private"), answer.body.constData());
    agent.stop();

    // The file the link points at, and the folder it lies in, are as they were.
    QCOMPARE(folderState(own), ownBefore);
    if (expected != "served")
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    else if (name == "agent.key")
        QVERIFY(!QFileInfo(link).isSymLink());
    else if (name == "kanoro.sqlite-wal")
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + setAsideIn(folder).value(0)).symLinkTarget(), target);
}

// In a folder no other account may write, a link at the database can only be
// the account's own: it is served as before (SQLite follows it).
void TestAgentLinks::ownLinkInOwnFolderIsServed()
{
    QTemporaryDir own;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    AgentProcess agent;
    QVERIFY(agent.start(target));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Elsewhere")).isEmpty());
    agent.stop();
    const QString db = own.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::link(target, db));
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Elsewhere") });
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Through the link")).isEmpty());
    agent.stop();
    QCOMPARE(valueInFileAlone(target, "SELECT count(*) FROM owners"), QStringLiteral("2"));
}

// The data folder may be a link to a folder on another disk (the README
// says so), and in the account's own folder the database may be the
// account's own link to a file elsewhere. A crash there is judged and undone
// on the file SQLite opens, with the journal beside it, as in a plain
// folder: another program's write or the agent's own save cut off is undone
// and every confirmed record kept; a backup copied over the file afterwards
// is served as it is, the journal never played onto it; an earlier build's
// log beside the file is brought in, or set aside beside a backup, as in a
// plain folder. Nothing sound is called damaged.
void TestAgentLinks::crashBehindTheAccountsLink_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("crash");
    QTest::addColumn<bool>("backup"); // copied over the file after the crash
    QTest::addColumn<QStringList>("owners"); // served afterwards
    for (const char *place : { "a plain folder", "the data folder a link", "the database a link" }) {
        for (const char *crash : { "another program's write", "the agent's save", "an earlier build's log" }) {
            const QStringList confirmed = qstrcmp(crash, "an earlier build's log") == 0
                ? QStringList { "Before", "Confirmed", "Logged" }
                : QStringList { "Before", "Confirmed" };
            QTest::addRow("%s, %s", place, crash) << place << crash << false << confirmed;
            QTest::addRow("%s, %s, a backup copied over the file", place, crash)
                << place << crash << true << QStringList { "Before" };
        }
    }
}

void TestAgentLinks::crashBehindTheAccountsLink()
{
    QFETCH(QString, place);
    QFETCH(QString, crash);
    QFETCH(bool, backup);
    QFETCH(QStringList, owners);
    // The user's own data folder.
    const TempSettings settings;
    QTemporaryDir elsewhere; // another disk
    QTemporaryDir backups;
    const QString folder = settings.sharedFolder();
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    // The file SQLite opens, and the folder its journal and log lie in.
    const QString file = place == "a plain folder" ? db : elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    const QString beside = QFileInfo(file).absolutePath();
    if (place == "the data folder a link") {
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    if (place == "the database a link") {
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QFile::link(file, db));
    }

    AgentProcess agent;
    QVERIFY(agent.start(db));
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    const QString copy = backups.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::copy(file, copy));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Confirmed")).isEmpty());
    const QDateTime later(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC);
    QCOMPARE(AgentProcess::code(seed::upload(agent, readings(pet, 500, 200, later))), QString());
    agent.stop();
    QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")) || place != "the database a link");

    if (crash == "an earlier build's log") {
        DatabaseWriter earlier(file);
        QVERIFY(earlier.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(earlier.exec("INSERT INTO owners (owner_name) VALUES ('Logged')"));
        earlier.closeLeavingLog();
        QVERIFY(sizeOf(file + QStringLiteral("-wal")) > 32);
    } else {
        // Small cache: pages of the write reached the file.
        const CutOffWrite cut = cutOffWrite(
            file, 400, crash == "the agent's save" ? CutOffWrite::Agent : CutOffWrite::OtherProgramPastPageOne);
        QVERIFY(cut.journalLeft);
        QVERIFY(cut.fileWritten);
    }
    if (backup) {
        // Copied over the file in place, as cp does.
        QFile target(file);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(target.write(fileBytes(copy)), sizeOf(copy));
    }

    QVERIFY(agent.start(db));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"))), QString());
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), backup ? 300 : 800);
    QCOMPARE(setAsideIn(beside).size(), backup ? 1 : 0);
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    // Nothing of the file's lies beside the link.
    if (place == "the database a link") {
        QVERIFY(QFileInfo(db).isSymLink());
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
        QVERIFY(setAsideIn(folder).isEmpty());
    }
}

// The database moved alone to another disk and linked from the user's own
// data folder (or moved on once more from there and linked again), the
// journal of a save cut off or an earlier build's log left beside the link
// (beside the second link of the chain): the agent names it and where it
// belongs, and opens, moves and changes nothing. Moved beside the file as
// told, it brings the file back whole, every confirmed record in it.
void TestAgentLinks::leftBesideTheAccountsLink_data()
{
    QTest::addColumn<QString>("crash");
    QTest::addColumn<QStringList>("owners"); // served once it is moved
    // The database moved once, or moved on once more and linked again: the
    // file left beside the second link of the chain.
    QTest::addColumn<bool>("chain");
    for (const bool chain : { false, true }) {
        const char *where = chain ? ", beside the second link of a chain" : "";
        QTest::addRow("another program's write%s", where)
            << "another program's write" << QStringList { "Before", "Confirmed" } << chain;
        QTest::addRow("the agent's save%s", where)
            << "the agent's save" << QStringList { "Before", "Confirmed" } << chain;
        QTest::addRow("an earlier build's log%s", where)
            << "an earlier build's log" << QStringList { "Before", "Confirmed", "Logged" } << chain;
    }
}

void TestAgentLinks::leftBesideTheAccountsLink()
{
    QFETCH(QString, crash);
    QFETCH(QStringList, owners);
    QFETCH(bool, chain);
    const TempSettings settings;
    QTemporaryDir elsewhere; // another disk
    QTemporaryDir third; // the disk it moved on to
    const QString folder = settings.sharedFolder();
    const QString named = folder + QStringLiteral("/kanoro.sqlite");
    // Where the crash leaves the database with what is beside it: the data
    // folder, or where the first link leads.
    const QString db = chain ? elsewhere.filePath(QStringLiteral("kanoro.sqlite")) : named;
    const QString file = (chain ? third : elsewhere).filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (chain) {
        QVERIFY(QFile::setPermissions(elsewhere.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(db, named));
    }

    AgentProcess agent;
    QVERIFY(agent.start(db));
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Confirmed")).isEmpty());
    const QDateTime later(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC);
    QCOMPARE(AgentProcess::code(seed::upload(agent, readings(pet, 500, 200, later))), QString());
    agent.stop();
    QString left;
    if (crash == "an earlier build's log") {
        DatabaseWriter earlier(db);
        QVERIFY(earlier.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(earlier.exec("INSERT INTO owners (owner_name) VALUES ('Logged')"));
        earlier.closeLeavingLog();
        left = db + QStringLiteral("-wal");
    } else {
        const CutOffWrite cut = cutOffWrite(
            db, 400, crash == "the agent's save" ? CutOffWrite::Agent : CutOffWrite::OtherProgramPastPageOne);
        QVERIFY(cut.journalLeft && cut.fileWritten);
        left = db + QStringLiteral("-journal");
    }
    QVERIFY(sizeOf(left) > 32);
    // The database alone goes to the other disk.
    QVERIFY(QFile::rename(db, file));
    QVERIFY(QFile::link(file, db));
    const QString belongs = file + left.mid(db.size());
    const QByteArray leftBytes = fileBytes(left);
    const QMap<QString, QByteArray> there = folderState(QFileInfo(file).path());

    QVERIFY(agent.start(named));
    const QJsonObject refused = agent.command(QStringLiteral("getOwnerslist")).value("return").toObject();
    QCOMPARE(refused.value("code").toString(), QStringLiteral("db001"));
    QCOMPARE(refused.value("reason").toString(), QStringLiteral("beside link"));
    QCOMPARE(refused.value("file").toString(), left);
    QCOMPARE(refused.value("target").toString(), belongs);
    agent.stop();
    QCOMPARE(fileBytes(left), leftBytes);
    QCOMPARE(folderState(QFileInfo(file).path()), there);
    QVERIFY(QFileInfo(db).isSymLink());

    QVERIFY(QFile::rename(left, belongs));
    QVERIFY(agent.start(named));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"))), QString());
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), 800);
    agent.stop();
    QCOMPARE(integrityOf(file), QStringLiteral("ok"));
}

// A named pipe, a socket or a folder a member puts where the agent keeps the
// database, its journal, its log or the log's index, in the machine-wide
// folder (2770, and 3770 where the sticky bit keeps it from the next
// member): nothing is opened there, so nothing waits on it. The next
// member's agent refuses the database at once, naming the thing and what it
// is, answers every request and stops when told; once the thing is removed,
// the records are served.
void TestAgentLinks::oddFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("folderMode");
    for (const char *name : { "kanoro.sqlite", "kanoro.sqlite-journal", "kanoro.sqlite-wal", "kanoro.sqlite-shm" }) {
        for (const int mode : { 02770, 03770 })
            QTest::addRow("a named pipe at %s, folder %o", name, mode) << name << "named pipe" << mode;
    }
    QTest::newRow("a folder at kanoro.sqlite-journal, folder 2770") << "kanoro.sqlite-journal"
                                                                    << "folder" << 02770;
    QTest::newRow("a socket at kanoro.sqlite-wal, folder 3770") << "kanoro.sqlite-wal"
                                                                << "socket" << 03770;
}

void TestAgentLinks::oddFileIsRefusedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, folderMode);
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const ClinicAccounts clinic = ClinicAccounts::here();
    const ClinicFolder shared(clinic, mode_t(folderMode));
    QVERIFY(shared.isValid());
    const QString folder = shared.path();
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    if (clinic.superuser)
        agent.setAccount(clinic.account, clinic.clinic);
    QVERIFY(agent.start(db));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Shared")).isEmpty());
    agent.stop();

    const QString odd = folder + QLatin1Char('/') + name;
    const QString away = db + QStringLiteral(".away");
    if (name == "kanoro.sqlite")
        QVERIFY(QFile::rename(db, away));
    else
        QFile::remove(odd);
    QVERIFY(makeOddFile(odd, kind));
    QVERIFY(::lchown(QFile::encodeName(odd).constData(), clinic.member, clinic.clinic) == 0);

    QVERIFY(agent.start(db));
    for (int request = 0; request < 2; ++request) {
        const AgentProcess::RawReply answer
            = agent.post(QByteArrayLiteral(R"({"ver":"1.0","cmd":"getOwnerslist"})"), 10000);
        QVERIFY2(answer.ok, "no answer");
        const QJsonObject returned = QJsonDocument::fromJson(answer.body).object().value("return").toObject();
        QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
        QCOMPARE(returned.value("reason").toString(), QStringLiteral("not a file"));
        QCOMPARE(returned.value("file").toString(), odd);
        QCOMPARE(returned.value("kind").toString(), kind);
        QCOMPARE(returned.value("owner").toString(), accountName(clinic.member));
    }
    if (kind == "folder")
        QVERIFY(QDir(odd).removeRecursively());
    else
        QVERIFY(QFile::remove(odd));
    if (name == "kanoro.sqlite")
        QVERIFY(QFile::rename(away, db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Shared") });
    QVERIFY(agent.post(QByteArrayLiteral(R"({"ver":"1.0","cmd":"exitKanoro"})"), 5000).ok);
    QVERIFY(agent.waitForEnd(10000));
}

// The same put at the journal while the agent runs (by another member, where
// the folder lets them remove the journal): the save that meets it stores
// nothing and is refused naming the thing, what it is and who made it, as
// the start would; once it is removed, saves are stored again.
void TestAgentLinks::oddFileAfterTheStartIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "named pipe", "folder", "link" })
        QTest::newRow(kind) << kind;
}

void TestAgentLinks::oddFileAfterTheStartIsNamed()
{
    QFETCH(QString, kind);
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const ClinicAccounts clinic = ClinicAccounts::here();
    const ClinicFolder shared(clinic, 02770);
    QVERIFY(shared.isValid());
    const QString db = shared.path() + QStringLiteral("/kanoro.sqlite");
    const QString journal = db + QStringLiteral("-journal");
    AgentProcess agent;
    if (clinic.superuser)
        agent.setAccount(clinic.account, clinic.clinic);
    QVERIFY(agent.start(db));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Before")).isEmpty());

    QFile::remove(journal);
    const QString elsewhere = shared.path() + QStringLiteral(".elsewhere");
    if (kind == "link")
        QVERIFY(QFile::link(elsewhere, journal));
    else
        QVERIFY(makeOddFile(journal, kind));
    QVERIFY(::lchown(QFile::encodeName(journal).constData(), clinic.member, clinic.clinic) == 0);
    const QJsonObject returned
        = agent.command(QStringLiteral("addOwnerinfo"), { { "owner_name", "Refused" } }).value("return").toObject();
    QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
    QCOMPARE(
        returned.value("reason").toString(), kind == "link" ? QStringLiteral("link") : QStringLiteral("not a file"));
    QCOMPARE(returned.value("file").toString(), journal);
    QCOMPARE(returned.value("owner").toString(), accountName(clinic.member));
    if (kind == "link")
        QCOMPARE(returned.value("target").toString(), elsewhere);
    else
        QCOMPARE(returned.value("kind").toString(), kind);
    QVERIFY(!QFileInfo::exists(elsewhere));

    if (kind == "folder")
        QVERIFY(QDir(journal).removeRecursively());
    else
        QVERIFY(QFile::remove(journal));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("After")).isEmpty());
    QCOMPARE(ownerNames(agent), (QStringList { QStringLiteral("Before"), QStringLiteral("After") }));
}

// The data folder a link to a folder on another disk, where the user copied
// the database with a looser mode (cp under umask 022): the folder and the
// file keep their modes, and the journal, the key and the log the agent
// makes there are the user's alone, as every file Kanoro makes in the
// user's own folder. Where the link leads to a group's folder, they are the
// group's as in the machine-wide folder: one kept from the other members
// would let none of them save.
void TestAgentLinks::journalBehindTheUsersLinkIsTheirsAlone_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("madeMode"); // the journal, the key and the log
    QTest::newRow("the user's own folder, copied 0755/0644") << 0755 << 0644 << 0600;
    QTest::newRow("a group's folder, 2770/0660") << 02770 << 0660 << 0660;
    QTest::newRow("a group's folder, 2770, a database only its maker may write") << 02770 << 0600 << 0660;
}

void TestAgentLinks::journalBehindTheUsersLinkIsTheirsAlone()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(int, madeMode);
    const TempSettings settings;
    QTemporaryDir elsewhere; // another disk
    const QString target = elsewhere.filePath(QStringLiteral("Kanoro"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(folderMode)) == 0);
    QVERIFY(QFile::link(target, settings.sharedFolder()));
    const QString db = settings.sharedFolder() + QStringLiteral("/kanoro.sqlite");
    AgentProcess maker;
    QVERIFY(maker.start(target + QStringLiteral("/copied.sqlite")));
    QVERIFY(!seed::addOwner(maker, QStringLiteral("Copied")).isEmpty());
    maker.stop();
    QVERIFY(QFile::rename(target + QStringLiteral("/copied.sqlite"), target + QStringLiteral("/kanoro.sqlite")));
    for (const char *made : { "/copied.sqlite-journal", "/kanoro_agent.log", "/agent.key" })
        QVERIFY(QFile::remove(target + QLatin1String(made)));
    QVERIFY(::chmod(QFile::encodeName(target + QStringLiteral("/kanoro.sqlite")).constData(), mode_t(fileMode)) == 0);

    AgentProcess agent;
    QVERIFY(agent.start(db));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Saved")).isEmpty());
    agent.stop();
    for (const char *made : { "/kanoro.sqlite-journal", "/agent.key", "/kanoro_agent.log" })
        QVERIFY2(modeOf(target + QLatin1String(made)) == madeMode, made);
    // What was there keeps its modes.
    QCOMPARE(modeOf(target), folderMode);
    QCOMPARE(modeOf(target + QStringLiteral("/kanoro.sqlite")), fileMode);
}

// Two members of a clinic run Kanoro at once on the records of a group's
// folder (2770, or 3770 with the sticky bit) that each reaches through links
// of their own: the data folder, ~/.local/share or ~/.local a link to it, or
// a chain of links; and, as the guard, the machine-wide folder itself. Each
// member's account has a group of its own and is a member of the clinic's.
// The two agents share one key file with a line for each port, and neither
// replaces what the other made: every save of either is answered and
// stored, while each agent looks at its key file again and again. What
// Kanoro made there is the clinic group's, open to it as in the machine-wide
// folder and, behind the links, closed to everyone else.
void TestAgentLinks::membersShareAGroupsFolderAtOnce_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("folderMode");
    for (const char *layout : { "the data folder a link", "~/.local/share a link", "~/.local a link",
             "a chain of folder links", "the machine-wide folder" }) {
        for (const int mode : { 02770, 03770 })
            QTest::addRow("%s, %o", layout, mode) << layout << mode;
    }
}

void TestAgentLinks::membersShareAGroupsFolderAtOnce()
{
    QFETCH(QString, layout);
    QFETCH(int, folderMode);
    if (::geteuid() != 0)
        QSKIP("runs the agents of two members of a group: needs the superuser");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const ClinicAccounts clinic = ClinicAccounts::here();
    const bool machineWide = layout == "the machine-wide folder";
    QTemporaryDir root;
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    // The group's folder, as an administrator makes it, where the links of
    // the layout lead.
    const QString shared = root.filePath(layout == "~/.local/share a link" ? QStringLiteral("clinic/share/Kanoro")
            : layout == "~/.local a link"                                  ? QStringLiteral("clinic/local/share/Kanoro")
                                                                           : QStringLiteral("clinic/Kanoro"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(chownAndMode(shared, 0, clinic.clinic, mode_t(folderMode)));
    const QByteArray savedMachine = qgetenv("KANORO_MACHINE_DATA_DIR");
    const auto restore = qScopeGuard([&savedMachine] { qputenv("KANORO_MACHINE_DATA_DIR", savedMachine); });
    qputenv("KANORO_MACHINE_DATA_DIR",
        QFile::encodeName(machineWide ? shared : root.filePath(QStringLiteral("no-machine-folder"))));

    // Each member's home, and the database as the member's Kanoro names it.
    const auto membersPlace = [&](uid_t member, AgentProcess &agent) {
        const QString home = root.filePath(QStringLiteral("home-%1").arg(member));
        const QString local = home + QStringLiteral("/.local");
        const QString share = local + QStringLiteral("/share");
        // What the member makes in the home: folders, and links to the
        // group's folder or on the way to it.
        QStringList own { home };
        const auto folder = [&own](const QString &path) {
            QDir().mkpath(path);
            own << path;
        };
        const auto link = [&own](const QString &target, const QString &path) {
            QFile::link(target, path);
            own << path;
        };
        folder(home);
        if (layout == "~/.local a link") {
            link(root.filePath(QStringLiteral("clinic/local")), local);
        } else if (layout == "~/.local/share a link") {
            folder(local);
            link(QFileInfo(shared).path(), share);
        } else {
            folder(local);
            folder(share);
            if (layout == "a chain of folder links") {
                folder(home + QStringLiteral("/mid"));
                link(shared, home + QStringLiteral("/mid/Kanoro"));
                link(home + QStringLiteral("/mid/Kanoro"), share + QStringLiteral("/Kanoro"));
            } else if (!machineWide) {
                link(shared, share + QStringLiteral("/Kanoro"));
            }
        }
        for (const QString &path : own)
            ::lchown(QFile::encodeName(path).constData(), member, gid_t(member));
        agent.setAccount(member, member, clinic.clinic);
        agent.setUmask(022);
        agent.setEnvironment(QStringLiteral("XDG_DATA_HOME"), share);
        return machineWide ? shared + QStringLiteral("/kanoro.sqlite")
                           : share + QStringLiteral("/Kanoro/kanoro.sqlite");
    };
    AgentProcess first;
    AgentProcess second;
    const QString firstDb = membersPlace(clinic.account, first);
    const QString secondDb = membersPlace(clinic.member, second);
    for (const QString &db : { firstDb, secondDb })
        QCOMPARE(QFileInfo(QFileInfo(db).path()).canonicalFilePath(), QFileInfo(shared).canonicalFilePath());
    const QString log = shared + QStringLiteral("/kanoro_agent.log");
    const auto logOnFailure = qScopeGuard([&log] {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "agents' log:" << fileBytes(log);
    });

    QVERIFY(first.start(firstDb));
    QVERIFY(!seed::addOwner(first, QStringLiteral("First's own")).isEmpty());
    QVERIFY(second.start(secondDb));
    const QString key = shared + QStringLiteral("/agent.key");
    struct stat keyMade { };
    QVERIFY(::lstat(QFile::encodeName(key).constData(), &keyMade) == 0);

    // Saves of both while each agent looks at its key file (once a second)
    // a few times: a line taken away would refuse the next request.
    QStringList saved { QStringLiteral("First's own") };
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 3 || clock.elapsed() < 3500; ++round) {
        for (AgentProcess *agent : { &first, &second }) {
            const QString name = QStringLiteral("%1 %2").arg(agent == &first ? "First" : "Second").arg(round);
            const QJsonObject reply = agent->command(QStringLiteral("addOwnerinfo"),
                { { "owner_idx", "" }, { "owner_name", name }, { "owner_gender", "F" } });
            QVERIFY2(!reply.value("owner").toObject().value("owner_idx").toString().isEmpty(),
                qPrintable(name + ": " + QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            saved << name;
        }
    }
    QCOMPARE(ownerNames(first), saved);
    QCOMPARE(ownerNames(second), saved);

    // One key file, the first agent's, with a line of each member's.
    struct stat keyNow { };
    QVERIFY(::lstat(QFile::encodeName(key).constData(), &keyNow) == 0);
    QCOMPARE(keyNow.st_ino, keyMade.st_ino);
    QCOMPARE(keyNow.st_uid, clinic.account);
    QStringList lines = QString::fromLatin1(fileBytes(key)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.section(QLatin1Char(' '), 1);
    lines.sort();
    QStringList expected { QStringLiteral("%1 %2").arg(first.port()).arg(clinic.account),
        QStringLiteral("%1 %2").arg(second.port()).arg(clinic.member) };
    expected.sort();
    QCOMPARE(lines, expected);
    const QByteArray logged = fileBytes(log);
    QVERIFY(!logged.isEmpty());
    QVERIFY2(!logged.contains("written again") && !logged.contains("not published"), logged.constData());
    first.stop();
    second.stop();

    // What Kanoro made there, the clinic's: every member's in the
    // machine-wide folder, which its own mode closes to others; behind the
    // links the group's alone.
    const int made = machineWide ? 0666 : 0660;
    const QStringList files { QStringLiteral("agent.key"), QStringLiteral("kanoro.sqlite"),
        QStringLiteral("kanoro.sqlite-journal"), QStringLiteral("kanoro_agent.log") };
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), files);
    for (const QString &name : files) {
        struct stat info { };
        QVERIFY(::lstat(QFile::encodeName(shared + QLatin1Char('/') + name).constData(), &info) == 0);
        QVERIFY2(int(info.st_mode & 07777) == made && info.st_gid == clinic.clinic,
            qPrintable(QStringLiteral("%1: %2, group %3").arg(name).arg(info.st_mode & 07777, 0, 8).arg(info.st_gid)));
    }
    QCOMPARE(modeOf(shared), folderMode);
}

// The disk behind the user's link goes away while the agent serves the file
// there (its folder gone, or the disk unmounted under the open file), and
// comes back: meanwhile every command answers that the link leads nowhere,
// naming it, never that the file was removed or replaced; nothing is made
// at either end; once the disk is back the records are served again, and
// a save is stored in the file on that disk. The data folder a link, or the
// database.
void TestAgentLinks::diskAwayWhileServingIsNoRemoval_data()
{
    QTest::addColumn<bool>("folderLink");
    QTest::addColumn<bool>("unmounted");
    for (const bool unmounted : { false, true }) {
        QTest::addRow("the database a link%s", unmounted ? ", the disk unmounted" : "") << false << unmounted;
        QTest::addRow("the data folder a link%s", unmounted ? ", the disk unmounted" : "") << true << unmounted;
    }
}

void TestAgentLinks::diskAwayWhileServingIsNoRemoval()
{
    QFETCH(bool, folderLink);
    QFETCH(bool, unmounted);
    LoopDisk loop;
    if (unmounted && !loop.make(16 << 20))
        QSKIP(qPrintable(loop.why()));
    const TempSettings settings;
    QTemporaryDir elsewhere;
    const QString disk = unmounted ? loop.folder() : elsewhere.filePath(QStringLiteral("disk"));
    const QString folder = settings.sharedFolder();
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    const QString link = folderLink ? folder : db;
    const QString target = disk + (folderLink ? QStringLiteral("/Kanoro") : QStringLiteral("/kanoro.sqlite"));
    QVERIFY(QDir().mkpath(folderLink ? target : disk));
    if (folderLink) {
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        AgentProcess maker;
        QVERIFY(maker.start(target));
        QCOMPARE(AgentProcess::code(maker.command(QStringLiteral("getOwnerslist"))), QString());
        maker.stop();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(QFile::link(target, link));
    AgentProcess agent;
    QVERIFY(agent.start(db));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Before")).isEmpty());
    // The key, where it lies on that disk, is read while it is there.
    const QByteArray key = agent.key();
    const auto ask = [&agent, &key](const QByteArray &body) {
        return QJsonDocument::fromJson(AgentProcess::postTo(agent.url(), body, 30000, key).body)
            .object()
            .value("return")
            .toObject();
    };
    const QByteArray list = R"({"ver":"1.0","cmd":"getOwnerslist"})";
    const QByteArray add = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Away"}]})";

    if (unmounted)
        QVERIFY(loop.unmount(true));
    else
        QVERIFY(QFile::rename(disk, disk + QStringLiteral(".away")));
    for (const QByteArray &body : { list, add, list }) {
        const QJsonObject refused = ask(body);
        QCOMPARE(refused.value("code").toString(), QStringLiteral("db001"));
        QCOMPARE(refused.value("reason").toString(), QStringLiteral("link target missing"));
        QCOMPARE(refused.value("file").toString(), link);
        QCOMPARE(refused.value("target").toString(), target);
    }
    if (unmounted)
        QVERIFY(QDir(disk).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    else
        QVERIFY(!QFileInfo::exists(disk));
    QVERIFY(QFileInfo(link).isSymLink());

    if (unmounted)
        QVERIFY(loop.mountAgain());
    else
        QVERIFY(QFile::rename(disk + QStringLiteral(".away"), disk));
    QCOMPARE(ask(add).value("code").toString(), QString());
    QCOMPARE(ask(list).value("code").toString(), QString());
    agent.stop();
    const QString file = folderLink ? target + QStringLiteral("/kanoro.sqlite") : target;
    QCOMPARE(valueInFileAlone(file, "SELECT group_concat(owner_name) FROM owners"), QStringLiteral("Before,Away"));
}

// A disk that takes no writes where the user's link leads: mounted
// read-only, made read-only by the system after errors (each write gets
// EROFS while statvfs says the disk is writable), or, for an account that
// may mount no disk, refusing every write with EROFS as that disk does. At
// the start, and at a save where the system made it so while the agent ran
// (a disk with files open for writing cannot be mounted read-only, and the
// shim's disk takes no writes from the agent's start), the agent answers
// that the disk takes no writes, naming the file, and changes nothing.
void TestAgentLinks::diskThatTakesNoWritesIsNamed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("whileServing");
    for (const char *how : { "mounted read-only", "read-only after errors", "writes refused" })
        QTest::addRow("%s, at the start", how) << how << false;
    QTest::newRow("read-only after errors, while serving") << "read-only after errors" << true;
}

void TestAgentLinks::diskThatTakesNoWritesIsNamed()
{
    QFETCH(QString, how);
    QFETCH(bool, whileServing);
    LoopDisk loop;
    if (how != "writes refused" && !loop.make(16 << 20))
        QSKIP(qPrintable(loop.why()));
    if (how == "writes refused" && !ReadOnlyShim::loaded())
        QSKIP("the read-only shim is not loaded: run through ctest, whose environment preloads it");
    const TempSettings settings;
    QTemporaryDir elsewhere;
    const QString disk = how == "writes refused" ? elsewhere.filePath(QStringLiteral("disk")) : loop.folder();
    QVERIFY(QDir().mkpath(disk));
    const QString folder = settings.sharedFolder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    const QString file = disk + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    QVERIFY(agent.start(file));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Before")).isEmpty());
    agent.stop();
    QVERIFY(QFile::link(file, db));
    if (whileServing) {
        QVERIFY(agent.start(db));
        QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    }
    std::unique_ptr<ReadOnlyShim> shim;
    if (how == "mounted read-only")
        QVERIFY(loop.setReadOnly(true));
    else if (how == "read-only after errors" && !loop.failWithErrors())
        QSKIP(qPrintable(loop.why()));
    else if (how == "writes refused")
        shim = std::make_unique<ReadOnlyShim>(disk);
    const QByteArray before = fileBytes(file);
    const auto logOnFailure = qScopeGuard([&folder] {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "agent log:" << fileBytes(folder + QStringLiteral("/kanoro_agent.log"));
    });
    if (!whileServing)
        QVERIFY(agent.start(db));
    const QJsonObject refused
        = agent.command(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Refused" } })
              .value("return")
              .toObject();
    QCOMPARE(refused.value("code").toString(), QStringLiteral("db001"));
    QCOMPARE(refused.value("reason").toString(), QStringLiteral("read-only disk"));
    QCOMPARE(refused.value("file").toString(), file);
    agent.stop();
    shim.reset();
    QCOMPARE(fileBytes(file), before);
}

QTEST_GUILESS_MAIN(TestAgentLinks)
#include "tst_agent_links.moc"
