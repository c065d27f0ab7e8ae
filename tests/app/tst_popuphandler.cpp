// Reply codes to balloon messages and results.

#include "TempSettings.h"
#include "app/AgentTrouble.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/Settings.h"
#include "uikit/UIBalloonAlertView.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTranslator>
#include <QtTest>

// Hands made-up replies to PopupHandler and reads back what it decided: the bool from
// checkReply(), and the text, type and duration of the balloon it left in
// UIBalloonAlertView::balloons(). Most tests are pairs, where the _data slot fills a table and Qt
// Test runs the slot of the same name once for each row. The handler, the balloon list, the
// settings and the installed translators are shared by the whole process, so a test that changes
// one of them has to leave it as it was, by itself or through cleanup().
class tst_PopupHandler : public QObject {
    Q_OBJECT

    // Before Settings is first used: it reads and writes here.
    TempSettings m_settings;
    // installTranslator() takes no ownership, so the table is a member and lives as long as the
    // test object. Tests in another language install a second table on top of it; Qt searches the
    // one installed last first.
    QTranslator m_english;

    // Takes a QJsonValue rather than a string, so that a row can also pass a code of the wrong
    // type, such as the number 60. withCode("db001") gives {"return":{"code":"db001"}}.
    static QJsonObject withCode(const QJsonValue &code)
    {
        return QJsonObject { { "return", QJsonObject { { "code", code } } } };
    }

private slots:
    // Runs once, before the first test. The expected messages are the English sentences
    // themselves, so if the table does not load, the failure here keeps Qt Test from running the
    // tests against untranslated keys.
    void initTestCase()
    {
        QVERIFY(m_english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&m_english);
    }

    // Qt Test calls this after every test function and every data row, even when a failed check
    // returned early.
    void cleanup()
    {
        PopupHandler::instance()->suppressed = false;
        // The next row expects to find its own balloon alone, or none, so those left over are
        // deleted now instead of staying until their time runs out.
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    void replyCodes_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("command");
        // An empty message means that no balloon may appear.
        QTest::addColumn<QString>("message");
        // Compared only when a balloon is expected; in rows with an empty message the 0 is a
        // filler.
        QTest::addColumn<int>("type");
        // What checkReply() must return: true lets the caller go on with the reply, false stops
        // it. It does not follow from the balloon: "no return" shows one and still expects true.
        QTest::addColumn<bool>("result");
        // The blank before the line break belongs to the text; messages are compared character by
        // character.
        const QString noData = "There is no glucose data \nin the selected period.";
        QTest::newRow("success") << withCode("") << ""
                                 << "" << 0 << true;
        // A missing code counts as an empty one, and so does a code that is not a string, as in
        // the next row.
        QTest::newRow("empty return") << QJsonObject { { "return", QJsonObject() } } << ""
                                      << "" << 0 << true;
        QTest::newRow("code not text") << withCode(60) << ""
                                       << "" << 0 << true;
        // Here "return" is itself the string "db001". Only a code inside an object is looked at,
        // so this passes without a balloon.
        QTest::newRow("return not an object") << QJsonObject { { "return", "db001" } } << ""
                                              << "" << 0 << true;
        // A reply without "return" gets a balloon but is not stopped. Compare nullReplyStops(),
        // where the same text comes with false because there is no reply object at all.
        QTest::newRow("no return") << QJsonObject() << ""
                                   << "No response from server." << 0 << true;
        // JSON null is treated as if "return" were absent, unlike the string two rows up, which
        // counts as present.
        QTest::newRow("null return") << QJsonObject { { "return", QJsonValue::Null } } << ""
                                     << "No response from server." << 0 << true;
        // The agent's refusal to open its database names the file, as the
        // start says it; without a reason, the file the program uses.
        const QString notOpened = "Kanoro cannot open its database " + Settings::instance()->databaseFilePath
            + " and left it as it is. Check the disk and the file (the log kanoro_agent.log beside it says why), "
              "then start Kanoro again.";
        // A code is found anywhere inside the text, so "xxdb001yy" is handled as db001.
        QTest::newRow("db001 inside") << withCode("xxdb001yy") << "" << notOpened << 1 << false;
        QTest::newRow("capitals match nothing") << withCode("DB001") << ""
                                                << "" << 0 << true;
        // With two codes in one text, the handler's own order decides, not their place in the
        // text: uif70 stands first here, yet the db001 message is shown, with type 1 instead of
        // uif70's 0.
        QTest::newRow("first row wins") << withCode("uif70 db001") << "" << notOpened << 1 << false;
        // A write the database did not take names why, apart from a file that cannot be opened.
        const QString busy = "Another program has the Kanoro database open, so nothing was saved. Close that program "
                             "(a database viewer, say) or wait a moment, and save again.";
        // The disk is named by the folder on it that holds the database.
        const QString full = "The disk that holds " + QFileInfo(Settings::instance()->databaseFilePath).absolutePath()
            + " is full, so nothing was changed. Free some space on that disk and save again.";
        QTest::newRow("db002 busy") << withCode("db002") << "" << busy << 1 << false;
        // The upload command changes the outcome of the agl codes further down. The db codes are
        // each tried with and without it, to hold that a failed store reads the same for an
        // upload.
        QTest::newRow("db002 on upload") << withCode("db002") << "uploadData" << busy << 1 << false;
        QTest::newRow("db003 disk full") << withCode("db003") << "" << full << 1 << false;
        QTest::newRow("db003 on upload") << withCode("db003") << "uploadData" << full << 1 << false;
        // The file under the agent was removed or replaced: said with the file's name.
        const QString replaced = "The Kanoro database " + Settings::instance()->databaseFilePath
            + " was removed or replaced while Kanoro was running, so nothing was changed. Close Kanoro and start it "
              "again.";
        QTest::newRow("db004 database lost") << withCode("db004") << "" << replaced << 1 << false;
        QTest::newRow("db004 on upload") << withCode("db004") << "uploadData" << replaced << 1 << false;
        // The agent was stopping: nothing was done, and the agent Kanoro
        // starts again takes the next try.
        const QString stopping = "The data service was stopping when this request reached it, so nothing was done "
                                 "and nothing was changed. Try again: Kanoro starts the data service again.";
        QTest::newRow("db005 stopping") << withCode("db005") << "" << stopping << 1 << false;
        QTest::newRow("db005 on upload") << withCode("db005") << "uploadData" << stopping << 1 << false;
        // The same precedence among the db codes: db001 wins although db003 is written first.
        QTest::newRow("db001 before db003") << withCode("db003 db001") << "" << notOpened << 1 << false;
        QTest::newRow("re003") << withCode("re003") << ""
                               << "re003 - invalid input" << 1 << false;
        QTest::newRow("dlo60") << withCode("dlo60") << ""
                               << "Invalid ID or incorrect password entered." << 0 << false;
        // The expected text ends in a blank, which the exact comparison needs.
        QTest::newRow("dlo61 keeps its blank") << withCode("dlo61") << ""
                                               << "dlo61 - dr_id or dr_idx is invalind " << 0 << false;
        QTest::newRow("uif60 stops") << withCode("uif60") << ""
                                     << "No user info." << 0 << false;
        QTest::newRow("uif70 stops") << withCode("uif70") << ""
                                     << "Failed to save user info." << 0 << false;
        QTest::newRow("uif80") << withCode("uif80") << ""
                               << "Failed to save new user." << 0 << false;
        QTest::newRow("uhi71") << withCode("uhi71") << ""
                               << "Failed to save a healthinfo." << 0 << false;
        QTest::newRow("uts60") << withCode("uts60") << ""
                               << "There is no test schedule." << 0 << false;
        QTest::newRow("udl60") << withCode("udl60") << ""
                               << "Failed to delete user." << 0 << false;
        QTest::newRow("gtg60") << withCode("gtg60") << "" << noData << 0 << false;
        QTest::newRow("glb80") << withCode("glb80") << "" << noData << 0 << false;
        QTest::newRow("glu60") << withCode("glu60") << ""
                               << "There is no glucose data." << 0 << false;
        // agl20 and agl70 depend on the command, in opposite ways. Without one, agl20 passes
        // silently and agl70 shows a balloon and stops; for "uploadData", agl20 shows its balloon
        // and stops, and agl70 passes silently.
        QTest::newRow("agl20 without command") << withCode("agl20") << ""
                                               << "" << 0 << true;
        // False does not mean failure here: the upload went well, and the balloon of type 2 says
        // so.
        QTest::newRow("agl20 on upload") << withCode("agl20") << "uploadData"
                                         << "New glucose data added successfully." << 2 << false;
        QTest::newRow("agl70 without command") << withCode("agl70") << ""
                                               << "This glucose data already saved." << 0 << false;
        QTest::newRow("agl70 on upload") << withCode("agl70") << "uploadData"
                                         << "" << 0 << true;
        // The command is compared with its capitals, so "UploadData" is no upload and agl20 passes
        // as it does without a command.
        QTest::newRow("upload is case-exact") << withCode("agl20") << "UploadData"
                                              << "" << 0 << true;
        QTest::newRow("sgc60") << withCode("sgc60") << ""
                               << "sgc60 setGlucosecloud fail" << 0 << false;
        // A code the handler does not know passes like success, without a balloon.
        QTest::newRow("unknown code") << withCode("zzz99") << ""
                                      << "" << 0 << true;
        // The reason beside a code adds its sentence to the code's message.
        auto withReason = [](const char *code, const char *reason) {
            return QJsonObject { { "return", QJsonObject { { "code", code }, { "reason", reason } } } };
        };
        // In this row and the next, the reason's sentence follows the code's message after a line
        // break. In the db001 row after them the reason replaces the message instead: nothing of
        // the usual db001 text is left.
        QTest::newRow("sgl60 reading changed")
            << withReason("sgl60", "reading changed") << ""
            << "Failed to modify glucose data.\nAnother user has changed this reading: it is shown again as now "
               "stored."
            << 0 << false;
        QTest::newRow("dgl60 reading removed") << withReason("dgl60", "reading removed") << ""
                                               << "Failed to delete glucose data.\nAnother user has deleted this "
                                                  "reading."
                                               << 0 << false;
        // Another agent still checked the database after a crash, past the wait.
        QTest::newRow("db001 checked by another agent")
            << withReason("db001", "checked by another agent") << ""
            << "Another Kanoro is still checking the database " + Settings::instance()->databaseFilePath
                + " after a crash, so this one cannot open it yet. Nothing was read or changed. Keep Kanoro open: "
                  "your records appear as soon as that check is done, and you can then save again what was not saved."
            << 1 << false;
        // A reason the handler does not know is dropped, and the code's message stands alone.
        QTest::newRow("unknown reason") << withReason("sgl60", "moon phase") << ""
                                        << "Failed to modify glucose data." << 0 << false;
        // A reason counts only beside a code. With an empty code the reply is a success, whatever
        // the reason says.
        QTest::newRow("reason without code") << withReason("", "reading removed") << ""
                                             << "" << 0 << true;
    }
    void replyCodes()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(int, type);
        QFETCH(bool, result);
        // checkReply() gets a pointer it could write through. The copy lets the test hold that the
        // reply comes back as it went in, since the caller still reads its data from it.
        const QJsonObject before = reply;
        QCOMPARE(PopupHandler::instance()->checkReply(&reply, command), result);
        QCOMPARE(reply, before);
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        // Has to return here: first() below must not be called on an empty list.
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // One balloon even when the text holds two codes, as in "uif70 db001". A failed QCOMPARE
        // returns from the function, so first() is reached only with a balloon in the list.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), message);
        QCOMPARE(shown.first()->type(), type);
        // A database removed under the agent lasts until Kanoro starts again,
        // and a write the database did not take must be made again: their
        // balloons stay long enough to be read.
        const bool actOn = message.contains(QLatin1String("nothing was changed"))
            || message.contains(QLatin1String("nothing was saved")) || message.contains(QLatin1String("Another user"))
            || message.contains(QLatin1String("Another Kanoro"))
            || message.contains(QLatin1String("cannot open its database"));
        // The phrases above are looked for with their capitals. The db001 row about another agent
        // says "Nothing was read or changed", which matches neither "nothing was" phrase, so
        // "Another Kanoro" is what picks it. "Failed to save user info." matches none of them and
        // keeps 2000 ms.
        QCOMPARE(shown.first()->durationMs(), actOn ? AgentTrouble::kBalloonMs : 2000);
    }

    // Named in the words of each record; the fate tells the pages what to do.
    void removedRecords_data()
    {
        QTest::addColumn<QString>("reason");
        // The enum is carried as an int, so the column needs no registered type of its own.
        QTest::addColumn<int>("fate");
        QTest::addColumn<QString>("message");
        // All rows send the code uif70, so the first sentence stays the same and the reason alone
        // selects the fate and the second sentence.
        QTest::newRow("reading") << "reading removed" << int(PopupHandler::RecordFate::ReadingRemoved)
                                 << "Failed to save user info.\nAnother user has deleted this reading.";
        QTest::newRow("pet") << "pet removed" << int(PopupHandler::RecordFate::PetRemoved)
                             << "Failed to save user info.\nAnother user has deleted this pet.";
        QTest::newRow("owner") << "owner removed" << int(PopupHandler::RecordFate::OwnerRemoved)
                               << "Failed to save user info.\nAnother user has deleted this owner.";
        QTest::newRow("none") << "" << int(PopupHandler::RecordFate::Unchanged) << "Failed to save user info.";
    }
    void removedRecords()
    {
        QFETCH(QString, reason);
        QFETCH(int, fate);
        QFETCH(QString, message);
        const QJsonObject reply { { "return", QJsonObject { { "code", "uif70" }, { "reason", reason } } } };
        QCOMPARE(int(PopupHandler::recordFateOf(&reply)), fate);
        // verdictFor() and textOf() give the message without showing a balloon, so this test has
        // no list to look at.
        QCOMPARE(PopupHandler::textOf(PopupHandler::verdictFor(&reply, QString())), message);
        // A null reply is allowed and counts as Unchanged, the same as a reply without a reason.
        QCOMPARE(int(PopupHandler::recordFateOf(nullptr)), int(PopupHandler::RecordFate::Unchanged));
    }

    // What the agent names with a refusal to open its database reaches the
    // balloon: the file, the cause and what helps, in the words of the start,
    // long enough to be read, in either language.
    void refusalNamesItsFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QJsonObject>("refusal");
        QTest::addColumn<QStringList>("named"); // what the text must hold
        const QString db = Settings::instance()->databaseFilePath;
        // SQLite keeps its rollback journal beside the database, under the same name with
        // "-journal" added.
        const QString journal = db + "-journal";
        const QString elsewhere = QStringLiteral("/elsewhere/kanoro.sqlite");
        // Builds the object that goes under "return". Owner and account are in every refusal,
        // under two different names, so a row can tell which of them the text shows: the link row
        // looks for the owner, the read only row for both.
        auto refusal = [](const char *reason, const QString &file, const QString &target = QString()) {
            QJsonObject returned { { "code", "db001" }, { "reason", reason }, { "file", file },
                { "owner", "reception-desk-1" }, { "account", "reception-desk-2" } };
            // Without a target the key is left out altogether, rather than sent as an empty
            // string.
            if (!target.isEmpty())
                returned.insert("target", target);
            return returned;
        };
        // Five refusals in two languages make ten rows. The language is part of the row's name, so
        // a failure tells which table it came from.
        for (const char *language : { "en_US", "ko_KR" }) {
            QTest::addRow("%s, a link at the database", language)
                << language << refusal("link", db, elsewhere) << QStringList { db, elsewhere, "reception-desk-1" };
            QTest::addRow("%s, a directory at the journal", language)
                << language << refusal("other", journal) << QStringList { db, journal };
            QTest::addRow("%s, read only for this account", language)
                << language << refusal("read only", db) << QStringList { db, "reception-desk-1", "reception-desk-2" };
            QTest::addRow("%s, the disk full", language) << language << refusal("disk full", db) << QStringList { db };
            // Put there while the agent runs: the save that met it says what.
            QJsonObject pipe = refusal("not a file", journal);
            // Only this refusal has a kind, so it is added here and not in the lambda.
            pipe.insert("kind", "named pipe");
            QTest::addRow("%s, a named pipe at the journal", language)
                << language << pipe << QStringList { journal, db, "reception-desk-1" };
        }
    }
    void refusalNamesItsFile()
    {
        QFETCH(QString, language);
        QFETCH(QJsonObject, refusal);
        QFETCH(QStringList, named);
        QTranslator table;
        QVERIFY(table.load(":/linguist_" + language + ".qm"));
        QCoreApplication::installTranslator(&table);
        // A failed check returns early, so the removal is tied to leaving the scope. The guard is
        // declared after the table and therefore runs first, while the table still exists.
        const auto uninstall = qScopeGuard([&table] { QCoreApplication::removeTranslator(&table); });
        QJsonObject reply { { "return", refusal } };
        QVERIFY(!PopupHandler::instance()->checkReply(&reply, QStringLiteral("addGlucose")));
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        QCOMPARE(shown.size(), 1);
        const QString text = shown.first()->text();
        // The parts are paths and account names, which are not translated, so the same list serves
        // both languages.
        for (const QString &part : named)
            QVERIFY2(text.contains(part), qPrintable(text));
        // The bare code must not reach the user here, unlike re003, whose message begins with its
        // code.
        QVERIFY2(!text.contains(QLatin1String("db001")), qPrintable(text));
        // Korean words, not the English table's.
        QCOMPARE(text.contains(QStringLiteral("Kanoro를 다시 시작")), language == QLatin1String("ko_KR"));
        QCOMPARE(shown.first()->durationMs(), AgentTrouble::kBalloonMs);
    }

    void storeStops_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("stop");
        // The whole message expected with the Korean table installed; empty when no balloon may
        // appear.
        QTest::addColumn<QString>("korean");
        using Stop = PopupHandler::StoreStop;
        // The codes db002 to db005 each have a stop of their own.
        QTest::newRow("busy") << "db002" << int(Stop::DatabaseBusy)
                              << "다른 프로그램이 Kanoro 데이터베이스를 열고 있어 아무것도 저장되지 않았습니다. 그 "
                                 "프로그램(데이터베이스 뷰어 등)을 닫거나 잠시 기다린 후 다시 저장하세요.";
        QTest::newRow("disk full") << "db003" << int(Stop::DiskFull)
                                   << QFileInfo(Settings::instance()->databaseFilePath).absolutePath()
                + "이(가) 있는 디스크가 가득 차서 아무것도 변경되지 않았습니다. 그 디스크의 공간을 확보한 후 다시 "
                  "저장하세요.";
        QTest::newRow("database lost") << "db004" << int(Stop::DatabaseLost)
                                       << "Kanoro가 실행되는 동안 Kanoro 데이터베이스 "
                + Settings::instance()->databaseFilePath
                + "이(가) 삭제되거나 다른 파일로 바뀌어서 아무것도 변경되지 않았습니다. Kanoro를 닫고 다시 "
                  "시작하세요.";
        QTest::newRow("service stopping")
            << "db005" << int(Stop::ServiceStopping)
            << "요청이 도착했을 때 데이터 서비스가 종료되는 중이어서 요청이 처리되지 않았고 아무것도 변경되지 "
               "않았습니다. 다시 시도하세요. Kanoro가 데이터 서비스를 다시 시작합니다.";
        const QString notOpened = "Kanoro가 데이터베이스 " + Settings::instance()->databaseFilePath
            + "을(를) 열 수 없어서 그대로 두었습니다. 디스크와 파일을 확인한 후(같은 폴더의 kanoro_agent.log에 이유가 "
              "있습니다) Kanoro를 다시 시작하세요.";
        // db001 is no StoreStop, although it does show a balloon. Because it also comes before the
        // others, "db001 db002" in the next row gives None and not DatabaseBusy.
        QTest::newRow("cannot open") << "db001" << int(Stop::None) << notOpened;
        QTest::newRow("cannot open comes first") << "db001 db002" << int(Stop::None) << notOpened;
        QTest::newRow("success") << "" << int(Stop::None) << "";
        // This message is the same in both languages.
        QTest::newRow("refusal") << "re003" << int(Stop::None) << "re003 - invalid input";
    }
    // Which stop a code names, and its message in Korean.
    void storeStops()
    {
        QFETCH(QString, code);
        QFETCH(int, stop);
        QFETCH(QString, korean);
        // Works on the code's text alone, so it needs neither a reply nor a translator.
        QCOMPARE(int(PopupHandler::storeStopOf(code)), stop);
        QTranslator table;
        QVERIFY(table.load(":/linguist_ko_KR.qm"));
        QCoreApplication::installTranslator(&table);
        QJsonObject reply = withCode(code);
        PopupHandler::instance()->checkReply(&reply, QString());
        // No check stands between installing and removing the table, so no early return can skip
        // this and a guard is not needed. The balloon is read afterwards and must still hold the
        // Korean text it was given when it was shown.
        QCoreApplication::removeTranslator(&table);
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        // Rows without a balloon compare an empty string, which keeps first() away from an empty
        // list.
        QCOMPARE(shown.isEmpty() ? QString() : shown.first()->text(), korean);
    }

    // An agent that had no memory for the request blames no other program.
    void shortOfMemoryIsToldAsSuch()
    {
        // The same code as the "db002 busy" row, but the reason "memory" selects another message,
        // one that does not tell the user to close a program.
        QJsonObject reply { { "return", QJsonObject { { "code", "db002" }, { "reason", "memory" } } } };
        QVERIFY(!PopupHandler::instance()->checkReply(&reply, QStringLiteral("setGlucose")));
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(
            shown.first()->text(), QCoreApplication::translate("PopupHandler", "POPUPHANDLER_SHORT_OF_MEMORY_POPUP"));
        // translate() returns the key itself when the table lacks it, and then both sides of the
        // comparison above would agree. The key has MEMORY in capitals only, so this
        // case-sensitive search fails in that case and shows that a real sentence was found.
        QVERIFY(shown.first()->text().contains(QLatin1String("memory")));
        QCOMPARE(shown.first()->durationMs(), AgentTrouble::kBalloonMs);
    }

    // An agent elsewhere, which Kanoro does not start: the try that helps
    // comes once someone has started it again.
    void stoppingAgentKanoroDoesNotStart()
    {
        // Settings is one object shared by all tests here, and cleanup() does not touch it. The
        // location is therefore changed in both forms, the stored value and the isLocal field, and
        // the guard below takes both back even if a check fails.
        Settings *settings = Settings::instance();
        settings->setValue(QStringLiteral("database_location"), QStringLiteral("external"));
        settings->setValue(QStringLiteral("database_url_selected"), 0);
        settings->setValue(QStringLiteral("database_url_0"), QStringLiteral("http://10.0.0.1:9001/"));
        settings->isLocal = false;
        const auto local = qScopeGuard([settings] {
            settings->remove(QStringLiteral("database_location"));
            settings->isLocal = true;
        });
        // The stop is the same as for an agent Kanoro starts itself; only the advice at the end of
        // the message differs.
        QCOMPARE(
            int(PopupHandler::storeStopOf(QStringLiteral("db005"))), int(PopupHandler::StoreStop::ServiceStopping));
        QJsonObject reply = withCode("db005");
        QVERIFY(!PopupHandler::instance()->checkReply(&reply, QString()));
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        QCOMPARE(shown.size(), 1);
        // Compare the "db005 stopping" row, which ends with "Try again: Kanoro starts the data
        // service again." That promise would not hold here.
        QCOMPARE(shown.first()->text(),
            QStringLiteral("The data service was stopping when this request reached it, so nothing was done and "
                           "nothing was changed. Try again once the data service has been started again."));
        QCOMPARE(shown.first()->type(), 1);
    }

    void notAnsweredYet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        // Qt Test wants the streamed value to have exactly the column's type, hence the int()
        // around the constant in the rows.
        QTest::addColumn<int>("durationMs");
        const QString mayBeStored = "The data service has not answered yet. Your change may still be stored: please "
                                    "check before you enter it again.";
        QTest::newRow("a save") << "setHealthinfo" << mayBeStored << int(AgentTrouble::kBalloonMs);
        // An empty command is treated as a change, so in doubt the user is told to check before
        // entering it again.
        QTest::newRow("a second press of Save") << "" << mayBeStored << int(AgentTrouble::kBalloonMs);
        // A load changes nothing that could be lost, so its balloon keeps the short 2000 ms.
        QTest::newRow("a load") << "getHealthinfo"
                                << "The data service has not answered yet, so the data could not be loaded yet. It is "
                                   "shown as soon as the service answers."
                                << 2000;
    }
    // Said after the bound, when the user may have looked away: a change that
    // may or may not be stored stays until it can be read.
    void notAnsweredYet()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(int, durationMs);
        // There is no reply to judge yet, so the command alone decides between the two messages.
        PopupHandler::instance()->showNotAnsweredYet(command);
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), message);
        QCOMPARE(shown.first()->durationMs(), durationMs);
    }

    // A null pointer is the case of no reply at all: the caller is stopped, where a reply object
    // that merely lacks "return" shows the same text and passes.
    void nullReplyStops()
    {
        QVERIFY(!PopupHandler::instance()->checkReply(nullptr, ""));
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QCOMPARE(UIBalloonAlertView::balloons().first()->text(), QString("No response from server."));
    }

    // Which answers to a reading page's load bring its data: "no readings"
    // does; the agent's own failures and another program's answers do not.
    void readingsLoaded_data()
    {
        // The raw bytes of the answer, parsed in the test, so that rows can also hold what is not
        // JSON.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("loaded");
        // A default-built QByteArray is null, and the test turns that into a null reply pointer.
        QTest::newRow("no answer") << QByteArray() << false;
        QTest::newRow("readings") << QByteArray(R"({"return":{"code":""},"glucose":{"count":"2"}})") << true;
        // A non-empty code that still counts as loaded: an empty period is a valid answer, and the
        // page can show it as such.
        QTest::newRow("no readings in the period") << QByteArray(R"({"return":{"code":"glb60"}})") << true;
        QTest::newRow("database cannot be opened") << QByteArray(R"({"return":{"code":"db001"}})") << false;
        QTest::newRow("database busy") << QByteArray(R"({"return":{"code":"db002"}})") << false;
        QTest::newRow("request refused") << QByteArray(R"({"return":{"code":"re003"}})") << false;
        // Valid JSON is not enough; without "return" the answer does not count as the agent's.
        QTest::newRow("another program's JSON") << QByteArray(R"({"status":"ok"})") << false;
        QTest::newRow("not JSON") << QByteArray("<html></html>") << false;
        QTest::newRow("return is null") << QByteArray(R"({"return":null})") << false;
    }
    void readingsLoaded()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, loaded);
        // For bytes that are not JSON, fromJson() gives a null document and object() an empty
        // object, so "<html></html>" is judged like a reply without "return".
        QJsonObject reply = QJsonDocument::fromJson(answer).object();
        // isNull() and not isEmpty(): only the row without an answer passes nullptr, the others
        // pass a parsed object.
        QCOMPARE(RecordReply::loaded(answer.isNull() ? nullptr : &reply), loaded);
    }

    void suppressedShowsNothing()
    {
        // The flag stays set on the shared handler when this test ends; cleanup() clears it, or
        // later tests would see no balloons.
        PopupHandler::instance()->suppressed = true;
        QJsonObject success = withCode("");
        QVERIFY(!PopupHandler::instance()->checkReply(nullptr, ""));
        // While suppressed, even a success returns false. The same reply gives true in the
        // "success" row, so callers stop whatever the reply says.
        QVERIFY(!PopupHandler::instance()->checkReply(&success, ""));
        QVERIFY(UIBalloonAlertView::balloons().isEmpty());
    }
};

// Supplies main(), which creates the application object before the test object. The include after
// it brings in the moc code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(tst_PopupHandler)
#include "tst_popuphandler.moc"
