// The confirmation dialog, the doctor-relation views and the agent
// authorisation dialog.

#include "InterfaceLanguage.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/AgentStartupCheck.h"
#include "shell/BottomBarView.h"
#include "shell/DialogForQXAuth.h"
#include "shell/DrRelationTableViewCell.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainDoctorRelationTabbarView.h"
#include "uikit/UIButton.h"
#include "uikit/UIIconButton.h"
#include "uikit/UITabButtonView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

// Shows the shell's dialogs and views as real windows, clicks them and measures them to check
// their layout, their text and the signals they send. Qt Test runs each private slot, and a slot
// with a _data partner once for every row of that table. The message tests put a language in place
// first, build a text with AgentStartupCheck::message from made-up paths, search it for those
// paths and then measure it in a dialog, through checkFits or on their own. m_settings is shared:
// initTestCase makes it before the first test, and the link and odd-file tests take their folders
// from it. The dialogs are made with new and delete themselves once closed, so a test has to close
// them.
class tst_ShellDialogs : public QObject {
    Q_OBJECT

    TempSettings *m_settings = nullptr;

    // Runs the dialog modally and lets act() answer it from inside the loop.
    static void runAnswering(ExitConfirmDialog *dialog, const std::function<void(ExitConfirmDialog *)> &act)
    {
        QPointer<ExitConfirmDialog> guard(dialog);
        // Has to be queued before exec(), which blocks until the dialog ends. A zero timer fires
        // on the first turn of the event loop, so act() runs while the dialog is modal. The dialog
        // is also the timer's context object, so the call is dropped if the dialog goes away
        // first.
        QTimer::singleShot(0, dialog, [dialog, act] { act(dialog); });
        // A dialog that stays open would hang the test; close it in the end.
        QTimer::singleShot(5000, dialog, [guard] {
            if (guard)
                guard->done(0);
        });
        dialog->exec();
    }

    // The start-up message shows whole in its dialog; the picture is for
    // people to look at.
    static void checkFits(AgentStartupCheck::State state, const QString &text)
    {
        // A failed check in here returns from this helper only, and the calling test carries on
        // after the call. The title is looked up here too, so the caller's language must still be
        // in place.
        auto *dialog = new ExitConfirmDialog(1, AgentStartupCheck::title(state), text);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Closes the dialog on every way out from here on, a failed check included.
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        // Found by object name, so renaming the label in the dialog makes this test fail.
        auto *label = dialog->findChild<QLabel *>("textLabel");
        QVERIFY(label);
        QString name = QString::fromLatin1(QTest::currentDataTag());
        // Turns the row's tag into a file name: each run of characters other than letters becomes
        // one underscore, so "Korean, database read-only disk" gives
        // "Korean_database_read_only_disk". Digits go as well, so two tags that differ only in
        // digits or punctuation would write the same picture.
        name.replace(QRegularExpression("[^A-Za-z]+"), "_");
        const QString picture = QDir(TestPaths::artifactDir()).filePath("shell_data_service_" + name + ".png");
        QVERIFY2(dialog->grab().save(picture), qPrintable(picture));
        // Lays the text out again at the label's width, with the label's own alignment. The result
        // may be taller or wider than the rectangle passed in, and that excess is what the checks
        // below look for.
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), Qt::TextWordWrap | int(label->alignment()), label->text());
        // The last line's leading may stand out of the label unseen.
        QVERIFY2(needed.height() <= label->contentsRect().height() + label->fontMetrics().lineSpacing() / 4,
            qPrintable(text));
        // Wrapping happens at word boundaries, so one long path without a break can still be wider
        // than the label even when the height fits.
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(text));
    }

private slots:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last, so
    // the folders stay the same for the whole run.
    void initTestCase() { m_settings = new TempSettings; }
    void cleanupTestCase() { delete m_settings; }

    // Type 1 gives a dialog with OK alone, type 0 one with OK and Cancel. The other tests here
    // pass the same two values.
    void confirmationLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("cancelShown");
        QTest::newRow("OK only") << 1 << false;
        QTest::newRow("OK and Cancel") << 0 << true;
    }
    void confirmationLayout()
    {
        QFETCH(int, type);
        QFETCH(bool, cancelShown);
        const QString longText = QString("A long question that has to wrap inside the label. ").repeated(4);
        auto *dialog = new ExitConfirmDialog(type, "Title", longText);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The text is about 200 characters long and wraps over several lines, yet the dialog must
        // keep this size.
        QCOMPARE(dialog->size(), QSize(445, 297));
        QCOMPARE(dialog->windowTitle(), QString("Title"));
        QCOMPARE(dialog->text(), longText);
        QCOMPARE(dialog->cancelButton()->isVisible(), cancelShown);
        QCOMPARE(dialog->okButton()->size(), QSize(127, 52));
        if (!cancelShown) {
            // The OK button stands alone in the middle of the row.
            const QRect ok(dialog->okButton()->mapTo(dialog, QPoint(0, 0)), dialog->okButton()->size());
            // The button's corner is mapped to dialog coordinates because its own position is
            // relative to its parent widget. With a width of 445 the middle is 222, so a centre
            // from 220 to 224 passes, which leaves room for rounding.
            QVERIFY(qAbs(ok.center().x() - dialog->width() / 2) <= 2);
        }
        dialog->close();
    }

    // A question may quote a pet's name or a file's text: it shows as it stands.
    void confirmationShowsTextAsItStands()
    {
        // Holds a formatting tag and an image that points to a local file. A label that took the
        // text for markup would hide the tags and try to load the image.
        const QString text = QStringLiteral("Import the data of <b>Rex</b> <img src=\"file:///etc/hostname\">?");
        auto *dialog = new ExitConfirmDialog(0, "Title", text);
        dialog->show();
        // Two separate checks: no label may treat its text as markup, and text() must give back
        // the very characters that were passed in.
        QCOMPARE(ShownText::markupLabels(dialog), QStringList());
        QCOMPARE(dialog->text(), text);
        DrRelationTableViewCell cell;
        // At 13 characters this is below the cell's limit of 20, so shortening plays no part in
        // the result.
        cell.setText(0, QStringLiteral("Dr <i>Kim</i>"), false);
        QCOMPARE(ShownText::markupLabels(&cell), QStringList());
        dialog->close();
    }

    // The start-up message about the data service fits its dialog in both
    // languages; the pictures are for people to look at.
    void dataServiceMessageFits_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("cause"); // of a look that could not finish
        QTest::newRow("English, port") << ":/linguist_en_US.qm" << int(AgentStartupCheck::PortTaken) << QString();
        QTest::newRow("English, program")
            << ":/linguist_en_US.qm" << int(AgentStartupCheck::ProgramMissing) << QString();
        QTest::newRow("Korean, port") << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::PortTaken) << QString();
        QTest::newRow("Korean, program") << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::ProgramMissing)
                                         << QString();
        QTest::newRow("English, not started")
            << ":/linguist_en_US.qm" << int(AgentStartupCheck::NotStarted) << QString();
        QTest::newRow("Korean, not started")
            << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::NotStarted) << QString();
        QTest::newRow("English, own agent")
            << ":/linguist_en_US.qm" << int(AgentStartupCheck::OwnAgentRefusesKey) << QString();
        QTest::newRow("Korean, own agent")
            << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::OwnAgentRefusesKey) << QString();
        QTest::newRow("English, short of memory")
            << ":/linguist_en_US.qm" << int(AgentStartupCheck::AgentShortOfMemory) << QString();
        QTest::newRow("Korean, short of memory")
            << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::AgentShortOfMemory) << QString();
        // This array and names below run in parallel: the same index must mean the same state in
        // both. The loop takes its length from this one, so a state added here needs its name at
        // the same place, or names is read past its end. Both hold 22 entries now, which makes 44
        // rows.
        const int database[] = { AgentStartupCheck::DatabaseNotCreated, AgentStartupCheck::DatabaseNoAccess,
            AgentStartupCheck::DatabaseDamaged, AgentStartupCheck::DatabaseForeign, AgentStartupCheck::DatabaseDiskFull,
            AgentStartupCheck::DatabaseBusy, AgentStartupCheck::DatabaseNotOpened, AgentStartupCheck::KeyNotWritten,
            AgentStartupCheck::FolderNotWritable, AgentStartupCheck::OtherAccountOnPort,
            AgentStartupCheck::ExternalKeyRefused, AgentStartupCheck::DatabaseLogStuck,
            AgentStartupCheck::DatabaseLogUnreadable, AgentStartupCheck::DatabaseReadOnly,
            AgentStartupCheck::DatabaseLink, AgentStartupCheck::DatabaseLookFailed,
            AgentStartupCheck::DatabaseBeingChecked, AgentStartupCheck::DatabaseNotAFile,
            AgentStartupCheck::DatabaseOpenedByAnother, AgentStartupCheck::DatabaseLinkTargetMissing,
            AgentStartupCheck::DatabaseLeftBesideLink, AgentStartupCheck::DatabaseDiskReadOnly };
        const char *names[] = { "not created", "no access", "damaged", "foreign", "disk full", "busy", "not opened",
            "key not written", "folder not writable", "other account", "external key", "log not set aside",
            "log not readable", "read only", "link", "look failed", "being checked", "not a file", "opened by another",
            "link target missing", "left beside link", "read-only disk" };
        for (int i = 0; i < int(sizeof database / sizeof *database); ++i) {
            // The tag is a temporary string that ends with the statement; newRow keeps its own
            // copy. The tag also becomes the picture's file name in checkFits, so it has to stay
            // distinct by its letters.
            QTest::newRow(qPrintable(QString("English, database %1").arg(names[i])))
                << ":/linguist_en_US.qm" << database[i] << QString();
            QTest::newRow(qPrintable(QString("Korean, database %1").arg(names[i])))
                << ":/linguist_ko_KR.qm" << database[i] << QString();
        }
        // The loop above already has DatabaseLookFailed with an empty cause. These ten rows give
        // the same state one of five causes, in both languages, because the cause can change the
        // wording and with it the length.
        for (const char *cause :
            { "memory", "space", "temporary folder missing", "temporary folder not writable", "read" }) {
            QTest::newRow(qPrintable(QString("English, database look failed for %1").arg(cause)))
                << ":/linguist_en_US.qm" << int(AgentStartupCheck::DatabaseLookFailed) << cause;
            QTest::newRow(qPrintable(QString("Korean, database look failed for %1").arg(cause)))
                << ":/linguist_ko_KR.qm" << int(AgentStartupCheck::DatabaseLookFailed) << cause;
        }
    }
    void dataServiceMessageFits()
    {
        QFETCH(QString, table);
        QFETCH(int, state);
        QFETCH(QString, cause);
        QTranslator translator;
        QVERIFY(translator.load(table));
        // Must come before message() is called, as the text is looked up at that moment. If a
        // check below returns early, the translator's destructor still takes it out of the
        // application, so the next row does not inherit the language.
        QCoreApplication::installTranslator(&translator);
        // A long but usual place for the user's database.
        const QString file = "/home/reception-desk-2/.local/share/Kanoro/kanoro.sqlite";
        // The table carries the state as an int, so it is turned back into the enum here. The
        // trouble built below is filled by position: reordering the members of FileTrouble would
        // silently move these values into other fields.
        const AgentStartupCheck::State shown = AgentStartupCheck::State(state);
        // A member of the machine-wide folder meets another member's file
        // (or link, to the member's own database).
        const AgentStartupCheck::FileTrouble trouble { file + "-journal", "reception-desk-1", "reception-desk-2",
            "/home/reception-desk-2/.local/share/Kanoro/kanoro.sqlite", "named pipe", cause,
            QFileInfo(file).absolutePath(), 146800000 };
        const QString text
            = AgentStartupCheck::message(shown, 9001, file, "http://clinic-server.example:9001/", trouble);
        // The translation keys start with these prefixes, and Qt returns the key itself when a
        // table has no entry for it. A text that starts with one therefore shows a missing
        // translation.
        QVERIFY(!text.startsWith("AGENT_") && !text.startsWith("DATABASE_"));
        // The checks from here on add up for a state. DatabaseLink must name the file here, then
        // the target and the owner; DatabaseLogUnreadable and DatabaseReadOnly must name the file
        // here, then the owner and the account.
        if (shown == AgentStartupCheck::DatabaseLogStuck || shown == AgentStartupCheck::DatabaseLogUnreadable
            || shown == AgentStartupCheck::DatabaseReadOnly || shown == AgentStartupCheck::DatabaseLink
            || shown == AgentStartupCheck::DatabaseNotAFile)
            QVERIFY2(text.contains(trouble.file), qPrintable(text));
        if (shown == AgentStartupCheck::DatabaseLink)
            QVERIFY2(text.contains(trouble.target) && text.contains(trouble.owner), qPrintable(text));
        if (shown == AgentStartupCheck::DatabaseLinkTargetMissing || shown == AgentStartupCheck::DatabaseLeftBesideLink)
            QVERIFY2(text.contains(trouble.file) && text.contains(trouble.target), qPrintable(text));
        if (shown == AgentStartupCheck::DatabaseLogUnreadable || shown == AgentStartupCheck::DatabaseReadOnly)
            QVERIFY2(text.contains(trouble.owner) && text.contains(trouble.account), qPrintable(text));
        // Each names the file, folder or address that is in the way.
        const QString named = shown == AgentStartupCheck::FolderNotWritable ? QFileInfo(file).absolutePath()
            : shown == AgentStartupCheck::ExternalKeyRefused                ? "database_url_key_0"
                                                                            : file;
        // Reads as "if it is a database problem, then the text names it". States for which
        // isDatabaseProblem() is false pass without a look at the text.
        QVERIFY2(!AgentStartupCheck::isDatabaseProblem(shown) || text.contains(named), qPrintable(text));
        // Stays ahead of removeTranslator so that the title and the dialog are made in the same
        // language as the text.
        checkFits(shown, text);
        QCoreApplication::removeTranslator(&translator);
    }

    // A symbolic link where the agent keeps a file: the message names the
    // link once, and the database beside it once where the link is another
    // file. In the user's own folder nobody else could have made the link
    // to harm another's file, and the message does not speak of other users.
    void linkMessageNamesEachFileOnce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<QString>("link"); // the file that is a link, by its name beside the database
        // Two languages, two folders and three links make 12 rows, with tags such as "en_US, own
        // folder, agent.key".
        for (const char *language : { "en_US", "ko_KR" }) {
            for (const bool own : { true, false }) {
                for (const char *link : { "kanoro.sqlite", "kanoro.sqlite-journal", "agent.key" })
                    QTest::addRow("%s, %s, %s", language, own ? "own folder" : "machine-wide folder", link)
                        << language << own << link;
            }
        }
    }
    void linkMessageNamesEachFileOnce()
    {
        QFETCH(QString, language);
        QFETCH(bool, ownFolder);
        QFETCH(QString, link);
        const Language shown(language);
        QVERIFY(shown.loaded());
        // The folder is all that differs between the own and the machine-wide rows. The test
        // passes no flag for it, so message() has to tell the two cases apart by the paths.
        const QString folder = ownFolder ? m_settings->sharedFolder() : m_settings->machineWideDir();
        const QString db = folder + "/kanoro.sqlite";
        const QString file = folder + "/" + link;
        // Filled by position, like the trouble in dataServiceMessageFits, with the fields this
        // message does not need left empty or zero.
        const AgentStartupCheck::FileTrouble trouble { file, "reception-desk-1", "reception-desk-2",
            "/home/reception-desk-1/records/kanoro.sqlite", QString(), QString(), QString(), 0 };
        const QString text = AgentStartupCheck::message(AgentStartupCheck::DatabaseLink, 9001, db, QString(), trouble);
        // Each path whole, not as the start of a longer one.
        const auto times = [&text](const QString &path) {
            // The path counts only if no hyphen, letter, digit, underscore or slash follows it,
            // nor a dot with such a letter or digit after it. So "kanoro.sqlite" is not found
            // inside "kanoro.sqlite-journal", but is found at the end of a sentence before a full
            // stop. Without the Unicode option \w covers ASCII only, so a Korean particle written
            // straight after the path does not stop the match. escape() keeps the dots in the path
            // literal.
            return int(text.count(QRegularExpression(QRegularExpression::escape(path) + "(?![-\\w/]|\\.\\w)")));
        };
        // In the rows where the link is the database itself, file and db are the same path, and
        // both checks ask for a single mention in all. In the other rows each of the two paths has
        // to appear once.
        QVERIFY2(times(file) == 1, qPrintable(text));
        QVERIFY2(times(db) == 1, qPrintable(text));
        QVERIFY2(text.contains(trouble.target) && text.contains(trouble.owner), qPrintable(text));
        const QString otherUsers = language == "en_US" ? "another user" : QString::fromUtf8("다른 사용자");
        // Compares two booleans: with ownFolder true the phrase must be absent, with ownFolder
        // false it must be there.
        QVERIFY2(text.contains(otherUsers) != ownFolder, qPrintable(text));
        checkFits(AgentStartupCheck::DatabaseLink, text);
    }

    // A named pipe or another thing that is no file where the agent keeps one:
    // the message names it and what it is once, and the database once more
    // only where the thing is another file.
    void oddFileMessageNamesEachFileOnce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("odd");
        for (const char *language : { "en_US", "ko_KR" }) {
            // Four rows, all for the machine-wide folder, since the message has to name the owner
            // of the odd file.
            for (const char *odd : { "kanoro.sqlite", "kanoro.sqlite-journal" })
                QTest::addRow("%s, %s", language, odd) << language << odd;
        }
    }
    void oddFileMessageNamesEachFileOnce()
    {
        QFETCH(QString, language);
        QFETCH(QString, odd);
        const Language shown(language);
        QVERIFY(shown.loaded());
        const QString db = m_settings->machineWideDir() + "/kanoro.sqlite";
        const QString file = m_settings->machineWideDir() + "/" + odd;
        // Only the fields that matter here are set, by name; the target and the cause keep their
        // defaults.
        AgentStartupCheck::FileTrouble trouble;
        trouble.file = file;
        trouble.owner = "reception-desk-1";
        trouble.account = "reception-desk-2";
        trouble.kind = "named pipe";
        const QString text
            = AgentStartupCheck::message(AgentStartupCheck::DatabaseNotAFile, 9001, db, QString(), trouble);
        const auto times = [&text](const QString &path) {
            // The same whole-path count as in linkMessageNamesEachFileOnce: the database path must
            // not be found inside the path of its journal.
            return int(text.count(QRegularExpression(QRegularExpression::escape(path) + "(?![-\\w/]|\\.\\w)")));
        };
        QVERIFY2(times(file) == 1, qPrintable(text));
        QVERIFY2(times(db) == 1, qPrintable(text));
        // The trouble carries the plain kind "named pipe", while the message has to show the word
        // of the current language. The expected word is therefore looked up under its key instead
        // of being written out here.
        const QString pipe = QCoreApplication::translate("AgentStartupCheck", "DATABASE_KIND_NAMED_PIPE");
        QVERIFY2(text.contains(pipe) && text.contains(trouble.owner), qPrintable(text));
        checkFits(AgentStartupCheck::DatabaseNotAFile, text);
    }

    // A data folder deep in folders of long names, behind a link to a disk
    // that is not there: the message names paths of some 870 characters three
    // times, more than a screen holds. The dialog stays on the screen, its
    // button with it, and the whole message, the advice at its end included,
    // is there to be scrolled to.
    void longPathsScrollWithinTheScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("ko_KR") << "ko_KR";
    }
    void longPathsScrollWithinTheScreen()
    {
        QFETCH(QString, language);
        const Language shown(language);
        QVERIFY(shown.loaded());
        QString folder = QStringLiteral("/home/reception");
        // Each turn adds 24 characters and the digits of the current length, so the folder names
        // all differ. The length goes 15, 41, 67, 93, 119 and then up by 27 a turn to 848, where
        // the loop stops. The 20 characters added after it make 868, above the 860 asked for
        // below.
        while (folder.size() < 840)
            folder += QStringLiteral("/clinic-records-archive-%1").arg(folder.size());
        folder += QStringLiteral("/.local/share/Kanoro");
        QVERIFY(folder.size() >= 860);
        AgentStartupCheck::FileTrouble trouble;
        trouble.file = folder;
        trouble.target = QStringLiteral("/media/reception/USB/Kanoro");
        const QString text = AgentStartupCheck::message(
            AgentStartupCheck::DatabaseLinkTargetMissing, 9001, folder + "/kanoro.sqlite", QString(), trouble);
        // The database path begins with the folder, so a mention of either one counts here. The
        // two together must come to exactly two, and the link's target is the third path.
        QVERIFY2(text.count(folder) == 2 && text.contains(trouble.target), qPrintable(text));
        auto *dialog
            = new ExitConfirmDialog(1, AgentStartupCheck::title(AgentStartupCheck::DatabaseLinkTargetMissing), text);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        QCOMPARE(dialog->text(), text);
        // The available area leaves out panels and task bars, so the dialog has to fit into what
        // the user can really see.
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY2(dialog->height() <= screen.height(), qPrintable(QString::number(dialog->height())));
        auto *label = dialog->findChild<QLabel *>("textLabel");
        // Looked up by type alone, as the test expects just one scroll area to matter in this
        // dialog.
        auto *area = dialog->findChild<QScrollArea *>();
        QVERIFY(label && area);
        // The label holds every line; the area shows them by scrolling.
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), Qt::TextWordWrap | int(label->alignment()), label->text());
        // Inside the scroll area the label must keep its full height. A label squeezed to the
        // visible part would cut lines that no scrolling could bring back.
        QVERIFY2(needed.height() <= label->contentsRect().height() + label->fontMetrics().lineSpacing() / 4,
            qPrintable(text));
        // A maximum above zero means the message is taller than the visible part. Without this the
        // scrolling below would prove nothing.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // At the far end of the bar, the label's lower edge must meet the lower edge of the
        // viewport exactly: no line remains below it and no empty strip follows the text.
        QCOMPARE(label->mapTo(area->viewport(), QPoint(0, label->height())).y(), area->viewport()->height());
        QVERIFY(dialog->okButton()->isVisible());
        // The button's lower edge in dialog coordinates. As the dialog itself is no taller than
        // the screen's available area, the button cannot be pushed out by the long text.
        QVERIFY(dialog->okButton()->mapTo(dialog, QPoint(0, dialog->okButton()->height())).y() <= dialog->height());
        // Taken with the bar at its end, so the picture shows the last lines of the message.
        dialog->grab().save(QDir(TestPaths::artifactDir()).filePath("shell_long_paths_" + language + ".png"));
    }

    void confirmationSignals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("emitted");
        // Closing the dialog sends the cancel signal however it was ended, and a button sends its
        // own signal before that. OK therefore gives "ok" and then "cancel", the Cancel button
        // gives "cancel" twice, and the close button or Escape once. A receiver must not read a
        // cancel that follows an ok as a refusal.
        QTest::newRow("OK") << 1 << "ok" << QStringList { "ok", "cancel" };
        QTest::newRow("Cancel") << 0 << "cancel" << QStringList { "cancel", "cancel" };
        QTest::newRow("close button") << 0 << "close" << QStringList { "cancel" };
        QTest::newRow("Escape") << 0 << "escape" << QStringList { "cancel" };
    }
    void confirmationSignals()
    {
        QFETCH(int, type);
        QFETCH(QString, action);
        QFETCH(QStringList, emitted);
        auto *dialog = new ExitConfirmDialog(type, "Title", "Sure?");
        QStringList got;
        bool argumentsEmpty = true;
        // Both signals carry a QGenericArgument that has to be a default one, with neither name
        // nor data. The flag only ever goes from true to false, so one filled argument among
        // several signals is enough to fail the test.
        connect(dialog, &ExitConfirmDialog::onClickedOk, this, [&](QGenericArgument arg) {
            got << "ok";
            argumentsEmpty = argumentsEmpty && !arg.data() && !arg.name();
        });
        connect(dialog, &ExitConfirmDialog::onClickedCancel, this, [&](QGenericArgument arg) {
            got << "cancel";
            argumentsEmpty = argumentsEmpty && !arg.data() && !arg.name();
        });
        QPointer<ExitConfirmDialog> guard(dialog);
        // Returns only after the modal loop has ended, so got is complete when it is compared
        // below.
        runAnswering(dialog, [action](ExitConfirmDialog *d) {
            if (action == "ok")
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
            else if (action == "cancel")
                QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            else if (action == "close")
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(got, emitted);
        QVERIFY(argumentsEmpty);
        // The dialog deletes itself once closed.
        QTRY_VERIFY(guard.isNull());
    }

    void doctorCellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The limit lies between these two rows: 20 characters stay whole, while 21 are cut to the
        // first 20 with three dots added, 23 in all.
        QTest::newRow("20 characters") << "abcdefghijklmnopqrst"
                                       << "abcdefghijklmnopqrst";
        QTest::newRow("21 characters") << "abcdefghijklmnopqrstu"
                                       << "abcdefghijklmnopqrst...";
        QTest::newRow("empty") << ""
                               << "";
    }
    void doctorCellText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        DrRelationTableViewCell cell;
        cell.setText(0, text, false);
        // One character more than the first column, so the row with 20 characters overflows here.
        // The check on this label compares only the first 20 characters, which are the same with
        // or without the dots.
        cell.setText(1, text + "x", false);
        // The cell has labels for columns 0 and 1; any text for column 2 must leave both as they
        // are.
        cell.setText(2, "ignored", false);
        QCOMPARE(cell.findChild<QLabel *>("relDr1Label")->text(), shown);
        QVERIFY(cell.findChild<QLabel *>("relDr2Label")->text().startsWith(shown.left(20)));
    }

    void doctorCellDelete()
    {
        DrRelationTableViewCell cell;
        // The cell does not know its place in the table by itself. It sends this number with the
        // delete signal, so whoever fills the cell has to set it.
        cell.row = 4;
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        // The signal has more than one overload; the one with the int carries the row.
        QSignalSpy deleted(&cell, qOverload<int>(&DrRelationTableViewCell::onClickedDelBtn));
        QTest::mouseClick(cell.deleteButton(), Qt::LeftButton);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toInt(), 4);
        QCOMPARE(cell.height(), 30);
        // With true as the last argument the cell hides its delete button. isHidden() tells that
        // the button itself was hidden, whatever the state of its parents.
        cell.setText(0, "x", true);
        QVERIFY(cell.deleteButton()->isHidden());
    }

    void doctorTabs()
    {
        MainDoctorRelationTabbarView bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.height(), 24);
        QCOMPARE(bar.tabRow()->size(), QSize(750, 23));
        QSignalSpy changed(&bar, &MainDoctorRelationTabbarView::valueChanged);
        // Tab 1 goes first, then back to tab 0, so each click changes the selection. The signal
        // carries the index of the tab clicked.
        QTest::mouseClick(bar.tabRow()->button(1), Qt::LeftButton);
        QTest::mouseClick(bar.tabRow()->button(0), Qt::LeftButton);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(changed.at(1).at(0).toInt(), 0);
    }

    void bottomBar()
    {
        BottomBarView bar;
        QCOMPARE(bar.minimumSize(), QSize(1000, 30));
        // The picture is a single column of pixels, so the bar has to spread it over its whole
        // width.
        QCOMPARE(bar.image().size(), QSize(1, 77));
        bar.resize(1000, 30);
        // grab() renders the widget without showing it, so no window is needed here.
        const QImage shot = bar.grab().toImage();
        // The background is drawn under the whole bar.
        QVERIFY(shot.pixelColor(5, 15).alpha() == 255);
    }

    void authorisationAnswer_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The body is split at its colons, and two parts are enough to close the dialog. The first
        // two are kept and further ones dropped: "token:secret:more" gives "token" and "secret". A
        // lone colon makes two empty parts and still closes; a body without a colon leaves the
        // dialog open and both answers empty.
        QTest::newRow("two words") << "token:secret" << true << "token"
                                   << "secret";
        QTest::newRow("three words") << "token:secret:more" << true << "token"
                                     << "secret";
        QTest::newRow("single colon") << ":" << true << ""
                                      << "";
        QTest::newRow("no colon") << "waiting" << false << ""
                                  << "";
    }
    void authorisationAnswer()
    {
        QFETCH(QString, body);
        QFETCH(bool, closes);
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto *dialog = new DialogForQXAuth;
        QPointer<DialogForQXAuth> guard(dialog);
        dialog->show();
        QCOMPARE(dialog->size(), QSize(720, 502));
        // After this call the dialog may already be closed and waiting to be deleted. The checks
        // that follow read from it, so nothing that runs the event loop may be put between them.
        QCOMPARE(dialog->takeAnswer(body), closes);
        QCOMPARE(dialog->firstAnswer(), first);
        QCOMPARE(dialog->secondAnswer(), second);
        QCOMPARE(dialog->isVisible(), !closes);
        // A closed dialog deletes itself once events are handled, which the retrying check allows
        // for. One that is still open has to be deleted here.
        if (closes)
            QTRY_VERIFY(guard.isNull());
        else
            delete dialog;
    }
};

// Starts a QApplication, which widgets need, and runs the slots. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(tst_ShellDialogs)
#include "tst_shelldialogs.moc"
