// The one description of where the records are: each link on the way from
// the path the user names, where it leads, where the way ends, the folder and
// the file at the end, whose the folder is, whether its disk takes writes,
// and files left beside each of the database's own links. Whether a disk
// takes writes is tried on real disks by the tests of the start notice.

#include "platform/place/RecordsPlace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

class tst_RecordsPlaceDescription : public QObject {
    Q_OBJECT

private slots:
    void describesTheWay_data();
    void describesTheWay();
    void aFolderOfTheGroupIsNoOnesOwn();
    void filesLeftBesideEveryLink();
};

// "home" names home/.local/share/Kanoro/kanoro.sqlite; the records lie on
// "disk", through "mid" in a chain. links: the paths of the links met, in
// order; broken: the link whose target is not there ("" for none).
void tst_RecordsPlaceDescription::describesTheWay_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("diskThere");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("folder"); // where the key lies, "" where the way ends before it
    QTest::addColumn<QString>("file"); // the file at the end, "" where the way ends before its folder
    const QString db = "home/.local/share/Kanoro/kanoro.sqlite";
    for (const bool there : { true, false }) {
        const char *state = there ? "there" : "not there";
        QTest::addRow("no link, %s", state)
            << "plain" << there << QStringList() << QString() << "home/.local/share/Kanoro" << db;
        QTest::addRow("the data folder a link, disk %s", state)
            << "folder" << there << QStringList { "home/.local/share/Kanoro" }
            << (there ? QString() : "home/.local/share/Kanoro") << (there ? "disk/Kanoro" : "")
            << (there ? "disk/Kanoro/kanoro.sqlite" : "");
        QTest::addRow("~/.local/share a link, disk %s", state)
            << "share" << there << QStringList { "home/.local/share" } << (there ? QString() : "home/.local/share")
            << (there ? "disk/share/Kanoro" : "") << (there ? "disk/share/Kanoro/kanoro.sqlite" : "");
        QTest::addRow("~/.local a link, disk %s", state)
            << "local" << there << QStringList { "home/.local" } << (there ? QString() : "home/.local")
            << (there ? "disk/local/share/Kanoro" : "") << (there ? "disk/local/share/Kanoro/kanoro.sqlite" : "");
        QTest::addRow("a chain of folder links, disk %s", state)
            << "folder chain" << there << QStringList { "home/.local/share/Kanoro", "mid/Kanoro" }
            << (there ? QString() : "mid/Kanoro") << (there ? "disk/Kanoro" : "")
            << (there ? "disk/Kanoro/kanoro.sqlite" : "");
        QTest::addRow("the database a link, disk %s", state)
            << "file" << there << QStringList { db } << (there ? QString() : db) << "home/.local/share/Kanoro"
            << (there ? "disk/kanoro.sqlite" : "");
        QTest::addRow("a chain of database links, disk %s", state)
            << "file chain" << there << QStringList { db, "mid/kanoro.sqlite" }
            << (there ? QString() : "mid/kanoro.sqlite") << "home/.local/share/Kanoro"
            << (there ? "disk/kanoro.sqlite" : "");
    }
}

void tst_RecordsPlaceDescription::describesTheWay()
{
    QFETCH(QString, layout);
    QFETCH(bool, diskThere);
    QFETCH(QStringList, links);
    QFETCH(QString, broken);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const auto at = [&root](const QString &path) { return path.isEmpty() ? QString() : root + '/' + path; };
    const QString db = at("home/.local/share/Kanoro/kanoro.sqlite");
    QVERIFY(QDir().mkpath(at("mid")));
    const QString disk = at("disk");
    if (layout == "plain") {
        QVERIFY(QDir().mkpath(at("home/.local/share/Kanoro")));
    } else if (layout == "folder" || layout == "folder chain") {
        QVERIFY(QDir().mkpath(at("home/.local/share")) && QDir().mkpath(disk + "/Kanoro"));
        if (layout == "folder chain")
            QVERIFY(QFile::link(disk + "/Kanoro", at("mid/Kanoro"))
                && QFile::link(at("mid/Kanoro"), at("home/.local/share/Kanoro")));
        else
            QVERIFY(QFile::link(disk + "/Kanoro", at("home/.local/share/Kanoro")));
    } else if (layout == "share") {
        QVERIFY(QDir().mkpath(at("home/.local")) && QDir().mkpath(disk + "/share/Kanoro"));
        QVERIFY(QFile::link(disk + "/share", at("home/.local/share")));
    } else if (layout == "local") {
        QVERIFY(QDir().mkpath(at("home")) && QDir().mkpath(disk + "/local/share/Kanoro"));
        // Relative, as a user may write it.
        QVERIFY(QFile::link("../disk/local", at("home/.local")));
    } else {
        QVERIFY(QDir().mkpath(at("home/.local/share/Kanoro")) && QDir().mkpath(disk));
        if (layout == "file chain")
            QVERIFY(QFile::link(disk + "/kanoro.sqlite", at("mid/kanoro.sqlite"))
                && QFile::link(at("mid/kanoro.sqlite"), db));
        else
            QVERIFY(QFile::link(disk + "/kanoro.sqlite", db));
    }
    const QString real = at(file);
    if (!real.isEmpty() && layout != "plain") {
        QFile made(real);
        QVERIFY(made.open(QIODevice::WriteOnly));
    } else if (layout == "plain") {
        QFile made(db);
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    if (!diskThere && layout != "plain")
        QVERIFY(QDir(disk).removeRecursively());
    if (!diskThere && layout == "plain")
        QVERIFY(QFile::remove(db));

    const RecordsPlace place = RecordsPlace::of(db);
    QCOMPARE(place.named(), db);
    QStringList met;
    for (const RecordsPlace::Link &link : place.links())
        met << link.path.mid(root.size() + 1);
    QCOMPARE(met, links);
    QCOMPARE(place.leadsNowhere(), !broken.isEmpty());
    QCOMPARE(place.brokenLink().path, at(broken));
    if (!broken.isEmpty()) {
        QVERIFY(place.brokenLink().leadsTo.startsWith(disk));
        QCOMPARE(place.missing(), disk);
    }
    QCOMPARE(place.folderThere(), !folder.isEmpty());
    QCOMPARE(place.folder(), at(folder));
    QCOMPARE(place.file(), at(file));
    QCOMPARE(place.fileThere(), !file.isEmpty() && diskThere);
    if (place.folderThere()) {
        QCOMPARE(place.folderWrites(), RecordsPlace::Writes::Takes);
        QVERIFY(!place.folderOwner().isEmpty());
    }
    QVERIFY(place.leftBesideLinks().isEmpty());
    // The user's own links on the way to the folder keep its modes as its
    // owner gave them; the database's own link does not count.
    QCOMPARE(place.folderThroughUsersLink(),
        layout == "folder" || layout == "folder chain" || layout == "share" || layout == "local");
}

// A folder its group may write (the machine-wide folder, or a group's folder
// behind the user's link) is not the user's own, whoever made it; the user's
// own is closed to the group.
void tst_RecordsPlaceDescription::aFolderOfTheGroupIsNoOnesOwn()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Kanoro");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    QCOMPARE(RecordsPlace::of(folder + "/kanoro.sqlite").whose(), RecordsPlace::Whose::Own);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02770) == 0);
    QCOMPARE(RecordsPlace::of(folder + "/kanoro.sqlite").whose(), RecordsPlace::Whose::Group);
    const QString link = dir.filePath("link");
    QVERIFY(QFile::link(folder, link));
    QCOMPARE(RecordsPlace::of(link + "/kanoro.sqlite").whose(), RecordsPlace::Whose::Group);
}

// Files left beside each link of the database's own, in the order of the
// links, each with where it belongs; an empty journal holds nothing.
void tst_RecordsPlaceDescription::filesLeftBesideEveryLink()
{
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkpath(disk) && QDir().mkpath(dir.filePath("mid")) && QDir().mkpath(dir.filePath("Kanoro")));
    const QString file = disk + "/kanoro.sqlite";
    const QString mid = dir.filePath("mid/kanoro.sqlite");
    const QString db = dir.filePath("Kanoro/kanoro.sqlite");
    QVERIFY(QFile::link(file, mid) && QFile::link(mid, db));
    for (const QString &made : { file, db + "-journal", mid + "-wal", mid + "-shm" }) {
        QFile f(made);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (!made.endsWith("-journal"))
            f.write("pages");
    }
    const RecordsPlace place = RecordsPlace::of(db);
    QCOMPARE(place.file(), QFileInfo(file).canonicalFilePath());
    QStringList left;
    for (const RecordsPlace::LeftBeside &beside : place.leftBesideLinks())
        left << QStringLiteral("%1 -> %2 %3").arg(beside.file, beside.belongs).arg(beside.holdsChanges);
    const QString real = QFileInfo(file).canonicalFilePath();
    QCOMPARE(left,
        (QStringList { QStringLiteral("%1-journal -> %2-journal 0").arg(db, real),
            QStringLiteral("%1-wal -> %2-wal 1").arg(QFileInfo(mid).absoluteFilePath(), real),
            QStringLiteral("%1-shm -> %2-shm 0").arg(QFileInfo(mid).absoluteFilePath(), real) }));
}

QTEST_MAIN(tst_RecordsPlaceDescription)
#include "tst_recordsplace.moc"
