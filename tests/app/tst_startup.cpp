// Start-up steps in this process: translator, database folder, main window.

#include "InterfaceLanguage.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"
#include "app/SetAsideWatch.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "platform/SharedDataFolder.h"
#include "shell/ContentView.h"
#include "shell/MainView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

class tst_Startup : public QObject {
    Q_OBJECT

    TempSettings m_temp { { { "language_type", "ko_KR" }, { "database_location", "external" } } };

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The database in the data folder, or the user's link to it on another
    // disk: the agent sets logs aside beside the file it opens.
    static void placesOfTheDatabase()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("in the data folder") << false;
        QTest::newRow("the user's link to another disk") << true;
    }
    // The database at data/kanoro.sqlite, as the user names it; the file
    // behind it in disk where linked.
    static QString placeDatabase(const QTemporaryDir &data, const QTemporaryDir &disk, bool linked)
    {
        const QString db = data.filePath("kanoro.sqlite");
        const QString file = linked ? disk.filePath("kanoro.sqlite") : db;
        writeFile(file, "records");
        if (linked && !QFile::link(file, db))
            return QString();
        return file;
    }

private slots:
    void koreanTranslatorIsInstalled()
    {
        loadTranslator();
        QCOMPARE(QCoreApplication::translate("PopupHandler", "POPUP_EMPTY_REQUEST_FROM_SERVER"),
            QString::fromUtf8("서버로부터 응답이 없습니다."));
    }

    void languageWithoutTableFallsBackToEnglish()
    {
        Settings::instance()->setValue("language_type", "pt_BR");
        loadTranslator();
        QCOMPARE(QCoreApplication::translate("PopupHandler", "POPUP_EMPTY_REQUEST_FROM_SERVER"),
            QString("No response from server."));
        Settings::instance()->setValue("language_type", "ko_KR");
    }

    static int modeOf(const QString &path)
    {
        struct stat info { };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    // Qt's own dialogs (the import's file dialog) speak the language the
    // interface shows; a language without a table of ours stays English there too.
    void qtDialogsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("Korean") << "ko_KR" << QString::fromUtf8("열기(&O)") << QString::fromUtf8("취소")
                                << QString::fromUtf8("다음에서 찾기:") << QString::fromUtf8("파일 이름(&N):");
        QTest::newRow("English") << "en_US"
                                 << "&Open"
                                 << "Cancel"
                                 << "Look in:"
                                 << "File &name:";
        QTest::newRow("Portuguese, no table of ours") << "pt_BR"
                                                      << "&Open"
                                                      << "Cancel"
                                                      << "Look in:"
                                                      << "File &name:";
        // Korean again: a later call replaces the tables of an earlier one.
        QTest::newRow("Korean again") << "ko_KR" << QString::fromUtf8("열기(&O)") << QString::fromUtf8("취소")
                                      << QString::fromUtf8("다음에서 찾기:") << QString::fromUtf8("파일 이름(&N):");
    }
    void qtDialogsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, open);
        QFETCH(QString, cancel);
        QFETCH(QString, lookIn);
        QFETCH(QString, fileName);
        Settings::instance()->setValue("language_type", language);
        const auto restore = qScopeGuard([] {
            Settings::instance()->setValue("language_type", "ko_KR");
            loadTranslator();
        });
        loadTranslator();
        // The dialog the import opens, as Qt draws it itself.
        QFileDialog dialog(nullptr, QStringLiteral("Import"), m_temp.dataHome(), QStringLiteral("Excel (*.csv)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), open);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), cancel);
        QCOMPARE(dialog.findChild<QLabel *>("lookInLabel")->text(), lookIn);
        QCOMPARE(dialog.findChild<QLabel *>("fileNameLabel")->text(), fileName);
        if (language == QLatin1String("ko_KR"))
            QVERIFY(dialog.grab().save(QDir(TestPaths::artifactDir()).filePath("qt_file_dialog_ko.png")));
    }

    // The user's own folder holds medical records: it and every file in it
    // are the user's alone whatever the umask, from the first start on and
    // again at the next start when something opened them meanwhile.
    // Records that are not where the last start found them are said once:
    // the machine-wide folder appeared or went, or a new, empty database was
    // made where the last start had one. Each names the folder used now and
    // where the earlier records are.
    void recordsElsewhereAreToldOnce_data()
    {
        QTest::addColumn<QString>("earlier"); // the last start's database; empty: none
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("told"); // "", "moved" or "made again"
        const QString own = "/home/ann/.local/share/Kanoro/kanoro.sqlite";
        const QString machine = "/var/lib/kanoro/kanoro.sqlite";
        QTest::newRow("first start") << "" << own << false << "";
        QTest::newRow("same database") << own << own << true << "";
        QTest::newRow("machine-wide folder appeared") << own << machine << true << "moved";
        QTest::newRow("machine-wide folder went") << machine << own << false << "moved";
        QTest::newRow("database gone since the last start") << own << own << false << "made again";
    }
    void recordsElsewhereAreToldOnce()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, now);
        QFETCH(bool, existed);
        QFETCH(QString, told);
        QTranslator english;
        QVERIFY(english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        QTemporaryDir dir;
        const QString record = dir.filePath("last-start");
        if (!earlier.isEmpty()) {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier.toUtf8() + '\n');
        }
        const QString text = Startup::dataFolderNotice(now, existed, record);
        const QString folderNow = QFileInfo(now).absolutePath();
        if (told.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else if (told == "moved")
            QVERIFY2(
                text.startsWith("Kanoro now keeps its records in the folder " + folderNow) && text.contains(earlier),
                qPrintable(text));
        else
            QVERIFY2(text.startsWith("There was no database in the folder " + folderNow) && text.contains(now),
                qPrintable(text));
        // Said once: the next start on the same database says nothing.
        QCOMPARE(Startup::dataFolderNotice(now, true, record), QString());
        QCOMPARE(QFile::permissions(record) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // A log the agent moved aside, as written for another database file, is
    // said once: where it lies and whose records are shown, and where the
    // database is the user's link, where it leads. A later one is said in
    // its turn; the user's record of what was said is theirs alone.
    void setAsideLogIsToldOnce_data() { placesOfTheDatabase(); }
    void setAsideLogIsToldOnce()
    {
        QFETCH(bool, linked);
        QTranslator english;
        QVERIFY(english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        QTemporaryDir data;
        QTemporaryDir disk;
        QTemporaryDir user;
        const QString db = data.filePath("kanoro.sqlite");
        const QString file = placeDatabase(data, disk, linked);
        QVERIFY(!file.isEmpty());
        const QDir beside = QFileInfo(file).absoluteDir();
        const QString record = user.filePath("logs-told");
        writeFile(file + "-wal", "");
        QCOMPARE(Startup::setAsideLogNotice(db, record), QString());
        const QString first = beside.filePath("kanoro.sqlite-journal.not-for-this-file-20261216-101500");
        writeFile(first, "journal");
        const QString text = Startup::setAsideLogNotice(db, record);
        QVERIFY2(text.contains("a journal or log of changes that was written for another database file")
                && text.contains(first) && text.contains("The records shown now are those of " + file),
            qPrintable(text));
        QVERIFY2(!linked || text.startsWith("Kanoro's database " + db + " is a link to " + file), qPrintable(text));
        QCOMPARE(Startup::setAsideLogNotice(db, record), QString());
        QCOMPARE(QFile::permissions(record) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString second = beside.filePath("kanoro.sqlite-wal.not-for-this-file-20261217-090000");
        writeFile(second, "log");
        const QString later = Startup::setAsideLogNotice(db, record);
        QVERIFY2(later.contains(second) && !later.contains(first), qPrintable(later));
        QCOMPARE(Startup::setAsideLogNotice(db, record), QString());
        QVERIFY(QFile::exists(first) && QFile::exists(second));
    }

    void ownerIsToldTheMembersCannotWrite_data()
    {
        QTest::addColumn<bool>("machineWide");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("linked"); // a link of the user's to a file elsewhere
        QTest::newRow("machine-wide, copied in with cp under umask 022") << true << 0644 << true << true << false;
        QTest::newRow("machine-wide, the owner's alone") << true << 0600 << true << true << false;
        QTest::newRow("machine-wide, as the README puts it back") << true << 0666 << true << false << false;
        QTest::newRow("machine-wide, the group may write") << true << 0660 << true << false << false;
        QTest::newRow("machine-wide, another member's file") << true << 0644 << false << false << false;
        QTest::newRow("own folder, the user's alone") << false << 0600 << true << false << false;
        // chmod follows the link: the user's private file would be everyone's.
        QTest::newRow("machine-wide, a link to the user's private file") << true << 0600 << true << false << true;
    }
    // After a backup put back into the machine-wide folder without its mode,
    // its owner learns at start that the other members cannot write it, and
    // how to let them; the other members are told by their own agent.
    void ownerIsToldTheMembersCannotWrite()
    {
        QFETCH(bool, machineWide);
        QFETCH(int, mode);
        QFETCH(bool, ours);
        QFETCH(bool, told);
        QFETCH(bool, linked);
        if (!ours && ::geteuid() != 0)
            QSKIP("gives the file to another account: needs the superuser");
        const Language english(QStringLiteral("en_US"));
        QVERIFY(english.loaded());
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("KANORO_MACHINE_DATA_DIR");
        const auto restore = qScopeGuard([&saved] { qputenv("KANORO_MACHINE_DATA_DIR", saved); });
        qputenv("KANORO_MACHINE_DATA_DIR", QFile::encodeName(dir.filePath("machine")));
        const QString folder = dir.filePath(machineWide ? "machine" : "own");
        QVERIFY(QDir().mkpath(folder));
        const QString db = folder + "/kanoro.sqlite";
        const QString file = linked ? dir.filePath("private.sqlite") : db;
        writeFile(file, "records");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        if (linked)
            QVERIFY(QFile::link(file, db));
        if (!ours)
            QVERIFY(::chown(QFile::encodeName(db).constData(), 61001, 61000) == 0);
        const QString text = Startup::membersCannotWriteNotice(db);
        QCOMPARE(!text.isEmpty(), told);
        if (told)
            QVERIFY2(
                text.contains("only your account may write it") && text.contains("chmod 0666 " + db), qPrintable(text));
    }

    // Said whenever the agent moves one aside while Kanoro runs, not only at
    // start: an agent started later in the run (once a taken port is free)
    // or another member's agent may do it.
    void setAsideLogIsToldWheneverItHappens_data() { placesOfTheDatabase(); }
    void setAsideLogIsToldWheneverItHappens()
    {
        QFETCH(bool, linked);
        const Language english(QStringLiteral("en_US"));
        QVERIFY(english.loaded());
        QTemporaryDir data;
        QTemporaryDir disk;
        QTemporaryDir user;
        const QString db = data.filePath("kanoro.sqlite");
        const QString file = placeDatabase(data, disk, linked);
        QVERIFY(!file.isEmpty());
        const QDir beside = QFileInfo(file).absoluteDir();
        SetAsideWatch watch(db, user.filePath("logs-told"));
        QSignalSpy noticed(&watch, &SetAsideWatch::noticed);
        watch.start();
        QTest::qWait(500);
        QCOMPARE(noticed.count(), 0);
        const QString journal = beside.filePath("kanoro.sqlite-journal.not-for-this-file-20261216-101500");
        writeFile(journal, "journal");
        QTRY_COMPARE_WITH_TIMEOUT(noticed.count(), 1, 10000);
        QVERIFY(noticed.first().first().toString().contains(journal));
        // Other changes of the folder say nothing more.
        writeFile(data.filePath("agent.key"), "key");
        writeFile(file + "-journal", "");
        QTest::qWait(1000);
        QCOMPARE(noticed.count(), 1);
        const QString log = beside.filePath("kanoro.sqlite-wal.not-for-this-file-20261216-101501");
        writeFile(log, "log");
        QTRY_COMPARE_WITH_TIMEOUT(noticed.count(), 2, 10000);
        QVERIFY(noticed.last().first().toString().contains(log));
        QVERIFY(!noticed.last().first().toString().contains(journal));
    }

    // The user's data folder holds the database as a link to another disk,
    // which is not mounted: nothing is copied or made in its place, and no
    // start calls the records a new, empty database.
    void linkToADiskNotThereMakesNothing()
    {
        const Language english(QStringLiteral("en_US"));
        QVERIFY(english.loaded());
        QTemporaryDir dir;
        const QString folder = dir.filePath("own");
        const QString program = dir.filePath("program");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(program));
        writeFile(program + "/kanoro.sqlite", "base database");
        const QString disk = dir.filePath("disk"); // not mounted
        const QString db = folder + "/kanoro.sqlite";
        QVERIFY(QFile::link(disk + "/kanoro.sqlite", db));
        const QString record = dir.filePath("last-start");
        writeFile(record, db.toUtf8() + '\n');
        QCOMPARE(int(Startup::prepareDatabase(folder, program)), int(Startup::CopyResult::LinkLeadsNowhere));
        QVERIFY(QFileInfo(db).isSymLink() && !QFileInfo::exists(disk));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList { "kanoro.sqlite" });
        QCOMPARE(Startup::dataFolderNotice(db, false, record), QString());
    }

    void baseDatabaseIsCopiedOnce_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("baseMode");
        QTest::newRow("umask 077") << 077 << 0666;
        QTest::newRow("umask 022") << 022 << 0666;
        QTest::newRow("umask 002") << 002 << 0666;
        QTest::newRow("read-only base, umask 022") << 022 << 0444;
    }
    void baseDatabaseIsCopiedOnce()
    {
        QFETCH(int, mask);
        QFETCH(int, baseMode);
        QTemporaryDir program;
        writeFile(program.filePath("kanoro.sqlite"), "base");
        QVERIFY(::chmod(QFile::encodeName(program.filePath("kanoro.sqlite")).constData(), mode_t(baseMode)) == 0);
        const QString folder
            = m_temp.dataHome() + "/deeper" + QString::number(mask) + "_" + QString::number(baseMode) + "/Kanoro";
        const mode_t saved = ::umask(mode_t(mask));
        const Startup::CopyResult result = Startup::prepareDatabase(folder, program.path());
        ::umask(saved);
        QCOMPARE(result, Startup::CopyResult::Copied);
        QCOMPARE(readFile(folder + "/kanoro.sqlite"), QByteArray("base"));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + "/kanoro.sqlite"), 0600);

        // Opened up meanwhile, as the umask or an older Kanoro left them.
        writeFile(folder + "/kanoro.sqlite", "user data");
        const QStringList files { "kanoro.sqlite", "kanoro.sqlite-journal", "kanoro.sqlite-wal", "kanoro.sqlite-shm",
            "kanoro_agent.log", "kanoro_agent.log.1" };
        for (const QString &name : files) {
            if (!QFile::exists(folder + "/" + name))
                writeFile(folder + "/" + name, "x");
            QVERIFY(::chmod(QFile::encodeName(folder + "/" + name).constData(), 0664) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0775) == 0);
        const mode_t again = ::umask(mode_t(mask));
        const Startup::CopyResult second = Startup::prepareDatabase(folder, program.path());
        ::umask(again);
        QCOMPARE(second, Startup::CopyResult::Exists);
        QCOMPARE(readFile(folder + "/kanoro.sqlite"), QByteArray("user data"));
        QCOMPARE(modeOf(folder), 0700);
        for (const QString &name : files)
            QVERIFY2(modeOf(folder + "/" + name) == 0600, qPrintable(name));
    }

    // The user's data folder made a link to a group's folder: it is used as
    // it is, and no mode is changed through the link; a database copied in
    // is a new file, the group's as in the machine-wide folder (where the
    // link leads to a folder of the user's own, the user's alone). A link
    // that leads nowhere is no folder, and nothing is made at its end.
    void linkedDataFolderKeepsItsModes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("copiedMode");
        QTest::addColumn<int>("result");
        QTest::newRow("with its database") << "database" << 02775 << 0 << int(Startup::CopyResult::Exists);
        QTest::newRow("without a database yet") << "empty" << 02775 << 0660 << int(Startup::CopyResult::Copied);
        QTest::newRow("a folder of the user's own, without a database yet")
            << "empty" << 0700 << 0600 << int(Startup::CopyResult::Copied);
        QTest::newRow("leading nowhere") << "nowhere" << 02775 << 0 << int(Startup::CopyResult::NoFolder);
    }
    void linkedDataFolderKeepsItsModes()
    {
        QFETCH(QString, target);
        QFETCH(int, folderMode);
        QFETCH(int, copiedMode);
        QFETCH(int, result);
        QTemporaryDir program;
        writeFile(program.filePath("kanoro.sqlite"), "base");
        QTemporaryDir outside;
        const QString group = outside.filePath("group");
        const QStringList files { "kanoro.sqlite", "kanoro.sqlite-wal", "kanoro_agent.log" };
        if (target != "nowhere") {
            QVERIFY(QDir().mkpath(group));
            if (target == "database") {
                for (const QString &name : files) {
                    writeFile(group + "/" + name, "group data");
                    QVERIFY(::chmod(QFile::encodeName(group + "/" + name).constData(), 0664) == 0);
                }
            }
            QVERIFY(::chmod(QFile::encodeName(group).constData(), mode_t(folderMode)) == 0);
        }
        const QString folder = m_temp.dataHome() + QString("/linked_%1_%2/Kanoro").arg(target).arg(folderMode, 0, 8);
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QVERIFY(QFile::link(group, folder));

        QCOMPARE(int(Startup::prepareDatabase(folder, program.path())), result);
        if (target == "nowhere") {
            QVERIFY(!QFileInfo::exists(group));
            return;
        }
        QCOMPARE(modeOf(group), folderMode);
        if (target == "database") {
            for (const QString &name : files) {
                QVERIFY2(modeOf(group + "/" + name) == 0664, qPrintable(name));
                QCOMPARE(readFile(group + "/" + name), QByteArray("group data"));
            }
        } else {
            QCOMPARE(readFile(group + "/kanoro.sqlite"), QByteArray("base"));
            QCOMPARE(modeOf(group + "/kanoro.sqlite"), copiedMode);
        }
    }

    void noBaseDatabaseLeavesAnEmptyFolder()
    {
        QTemporaryDir program;
        const QString folder = m_temp.dataHome() + "/empty/Kanoro";
        QCOMPARE(Startup::prepareDatabase(folder, program.path()), Startup::CopyResult::NoSource);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFile::exists(folder + "/kanoro.sqlite"));
    }

    void noFolderNeverMeansTheRoot()
    {
        QTemporaryDir program;
        writeFile(program.filePath("kanoro.sqlite"), "base");
        QCOMPARE(Startup::prepareDatabase(QString(), program.path()), Startup::CopyResult::NoFolder);
        QVERIFY(!QFile::exists("/kanoro.sqlite"));
    }

    void machineWideFolderIsSharedWithEveryone()
    {
        QTemporaryDir machine;
        QTemporaryDir program;
        writeFile(program.filePath("kanoro.sqlite"), "base");
        // Made by an administrator for the users who share it.
        QVERIFY(::chmod(QFile::encodeName(machine.path()).constData(), 0775) == 0);
        qputenv("KANORO_MACHINE_DATA_DIR", machine.path().toLocal8Bit());
        const QString folder = SharedDataFolder::path();
        const mode_t saved = ::umask(077);
        const Startup::CopyResult result = Startup::prepareDatabase(folder, program.path());
        ::umask(saved);
        qputenv("KANORO_MACHINE_DATA_DIR", m_temp.machineWideDir().toLocal8Bit());
        QCOMPARE(folder, machine.path());
        QCOMPARE(result, Startup::CopyResult::Copied);
        // The machine-wide copy stays open to every user, whatever the umask.
        QCOMPARE(modeOf(folder + "/kanoro.sqlite"), 0666);
        QCOMPARE(modeOf(folder), 0775);
    }

    void userDataFolderIsTheFallback()
    {
        QCOMPARE(SharedDataFolder::path(), m_temp.sharedFolder());
        QCOMPARE(Settings::instance()->databaseFilePath, m_temp.sharedFolder() + "/kanoro.sqlite");
    }

    void mainWindowIsATopLevelMainView()
    {
        MainView window(nullptr);
        window.setStyleSheet(Settings::instance()->styleSheet());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isWindow());
        QCOMPARE(window.metaObject()->className(), "MainView");
        QCOMPARE(window.windowTitle(), QString("Kanoro"));
        QCOMPARE(window.size(), QSize(1000, 670));
        QCOMPARE(window.menuButtons().size(), 6);
        QVERIFY(window.menuButtons().first()->isSelected());
        QVERIFY(window.topBar()->isVisible());
        QVERIFY(window.contentView()->geometry().left() >= 110);
        QVERIFY(window.contentView()->geometry().top() >= window.topBar()->height());

        // The kit's overlays and balloons find it by its class name.
        auto *overlay = new UIAlertView(3, Qt::red);
        overlay->showAlert();
        QCOMPARE(overlay->parentWidget(), &window);
        window.resize(1200, 800);
        QTRY_COMPARE(overlay->size(), QSize(1200, 800));
        UIAlertView::dismissLast();
        UIBalloonAlertView::showMessage("hello", 0, 2000, true, 14);
        QCOMPARE(UIBalloonAlertView::balloons().last()->window(), &window);
        qDeleteAll(UIBalloonAlertView::balloons());
        QTest::qWait(1);
        const QString picture = QDir(TestPaths::artifactDir()).filePath("main_window.png");
        QVERIFY(window.grab().save(picture));
    }

    void contentViewReplacesItsPage()
    {
        ContentView holder;
        QPointer<QWidget> first = new QWidget;
        holder.setContentView(first);
        QCOMPARE(first->parentWidget(), &holder);
        QWidget *second = new QWidget;
        holder.setContentView(second);
        QCOMPARE(holder.contentView(), second);
        QTRY_VERIFY(first.isNull());
        holder.setContentView(nullptr);
        QCOMPARE(holder.contentView(), nullptr);
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
