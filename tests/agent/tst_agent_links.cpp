// A symbolic link a member of a folder others may write puts where the agent
// keeps a file leads nowhere: the agent of the account that starts next
// neither empties, changes nor serves the file it points at (one of that
// account's own, which the member may not even read), and says which file is
// a link and where it points.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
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

bool chownAndMode(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), uid, gid) == 0 && ::chmod(native.constData(), mode) == 0;
}

} // namespace

class TestAgentLinks : public QObject {
    Q_OBJECT

private slots:
    void linkIsNeverFollowed_data();
    void linkIsNeverFollowed();
    void ownLinkInOwnFolderIsServed();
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

QTEST_GUILESS_MAIN(TestAgentLinks)
#include "tst_agent_links.moc"
