// The home screen's version check, update download and information page
// against a stand-in version-information server on its fixed ports.

#include "StubHttpServer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "UrlCatcher.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainContentView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {
// Runs the real home view against two local stub servers, one for version queries and one for
// pages, and checks what it shows, asks and opens. A test sets the replies first and then builds
// the view, which starts its queries by itself; the version reply leads to the page query. Waiting
// checks follow the replies, and short fixed waits give unwanted effects time to appear. Settings,
// servers and observers outlive a single view, so tests put back what they change.
const QByteArray kLatest = "/pc_v2_kanoro/read/?key=latest_version";
const QByteArray kDownload = "/pc_v2_kanoro/read/?key=dn_url_win";
const QByteArray kCurrentPage = "/pc_v2_kanoro/read/?key=en_US_info_1.0.3";
const QByteArray kLatestPage = "/pc_v2_kanoro/read/?key=en_US_info_1.0.4";

// The text is placed in the JSON as it is, so it must not contain quotes or backslashes.
QByteArray value(const QString &text)
{
    return "{\"value\":\"" + text.toUtf8() + "\"}";
}
} // namespace

// The version server's stand-ins listen on its fixed ports, on an address
// of this run's own.
static const QString kHost = TestPaths::privateLoopback();

static QString serverUrl(int port, const char *path)
{
    return QStringLiteral("http://%1:%2/%3").arg(kHost).arg(port).arg(QLatin1String(path));
}

class tst_VersionCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> m_settings;
    // This one answers on port 10216 for the version and download keys, the next on 10215 for the
    // page keys and the pages themselves.
    StubHttpServer m_versions;
    StubHttpServer m_pages;

    // The widgets are found by object name, so renaming one in the view means renaming it here;
    // the result is used without a null check.
    static QString text(MainContentView *view, const char *name) { return view->findChild<QLabel *>(name)->text(); }
    static QWidget *part(MainContentView *view, const char *name) { return view->findChild<QWidget *>(name); }
    static QPushButton *tab(MainContentView *view, const char *name) { return view->findChild<QPushButton *>(name); }
    static QStringList balloonTexts()
    {
        QStringList texts;
        for (UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
            texts << balloon->text();
        return texts;
    }
    // The whole target with its query must match, so requests for other keys or page versions are
    // not counted.
    static int requestsFor(const StubHttpServer &server, const QByteArray &target)
    {
        int n = 0;
        for (const StubHttpServer::Request &request : server.requests())
            n += request.target == target;
        return n;
    }

    // The view has to be shown, because isVisible() is false for a child as long as its window is
    // hidden. The caller owns the view and it goes away at the end of the test.
    std::unique_ptr<MainContentView> newHome()
    {
        auto view = std::make_unique<MainContentView>(nullptr);
        view->resize(1000, 560);
        view->show();
        return view;
    }

private slots:
    void initTestCase()
    {
        // No agent: the home screen's own requests fail quietly to a closed port.
        auto keys = TempSettings::externalAgent("http://127.0.0.1:9/");
        // The host must be in the settings before the first view is built, as it decides where the
        // queries go.
        keys.insert(MainContentView::versionServerHostKey, kHost);
        m_settings = std::make_unique<TempSettings>(keys);
        loadTranslator();
        // The ports are fixed, so two runs can only share a machine through different addresses. A
        // failure here stops the tests that follow.
        QVERIFY2(m_versions.listen(10216, kHost), "port 10216 is taken");
        QVERIFY2(m_pages.listen(10215, kHost), "port 10215 is taken");
    }

    // Runs before every test and every data row. Request counts start at zero, and balloons left
    // from an earlier row cannot be taken for new ones.
    void init()
    {
        m_versions.clearRequests();
        m_pages.clearRequests();
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    // Reachable means a reply with a good status, even if its body is useless: the view then goes
    // on to the page query and shows no network message.
    void latestVersion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("same") << 200 << value("1.0.3") << "1.0.3" << false << true;
        QTest::newRow("newer") << 200 << value("1.0.4") << "1.0.4" << true << true;
        QTest::newRow("two parts") << 200 << value("1.1") << "1.1" << false << true;
        QTest::newRow("unknown") << 200 << value("unknown") << "unknown" << false << true;
        QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << "" << false << true;
        // The body holds a newer version on purpose. The status decides, so 1.0.9 must not be
        // shown.
        QTest::newRow("server error") << 500 << value("1.0.9") << "" << false << false;
    }
    void latestVersion()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, newer);
        QFETCH(bool, reachable);
        m_versions.setReply(kLatest, status, body);
        // The word unknown is not a page address, so the local page stays and the checks below see
        // only the effect of the version.
        m_pages.setReply(kCurrentPage, 200, value("unknown"));
        auto home = newHome();
        QCOMPARE(text(home.get(), "currentVersionNum_label"), QString("1.0.3"));
        if (reachable) {
            // The page of the running version is asked for once the version is in.
            QTRY_COMPARE(requestsFor(m_pages, kCurrentPage), 1);
        } else {
            QTRY_COMPARE(balloonTexts(), QStringList { "Network is not connected." });
            // An absent request cannot be waited for, so a short pause gives a wrong one time to
            // arrive.
            QTest::qWait(100);
            QCOMPARE(requestsFor(m_pages, kCurrentPage), 0);
        }
        QCOMPARE(requestsFor(m_versions, kLatest), 1);
        QCOMPARE(text(home.get(), "latestVersionNum_label"), shown);
        QCOMPARE(part(home.get(), "versionUpdateAlarmWidget")->isVisible(), newer);
        QCOMPARE(part(home.get(), "versionUpdateBtnWidget")->isVisible(), newer);
        QCOMPARE(part(home.get(), "serverHtmlWidget")->isVisible(), newer);
        if (reachable) {
            QCOMPARE(part(home.get(), "latestVersionNum_label")->styleSheet(),
                QString(newer ? "color: #db0909;" : "color: #6c7072;"));
        }
        if (newer) {
            QCOMPARE(tab(home.get(), "currentInfoButton")->text(), QString("1.0.3"));
            // The text is fixed, as only one row is newer; another such row would need its own
            // version here.
            QCOMPARE(tab(home.get(), "latestInfoButton")->text(), QString("1.0.4"));
            // The first tab is the selected, disabled one.
            QVERIFY(!tab(home.get(), "currentInfoButton")->isEnabled());
            QVERIFY(tab(home.get(), "latestInfoButton")->isEnabled());
        }
    }

    void noHostNoQuery()
    {
        Settings::instance()->setTextValue(MainContentView::versionServerHostKey, "");
        auto home = newHome();
        QTest::qWait(300);
        // The host is put back before the first check, because a failing check leaves the function
        // at once and would leave later tests without a host.
        Settings::instance()->setTextValue(MainContentView::versionServerHostKey, kHost);
        QVERIFY(m_versions.requests().isEmpty());
        QVERIFY(m_pages.requests().isEmpty());
        QCOMPARE(text(home.get(), "currentVersionNum_label"), QString("1.0.3"));
        QCOMPARE(text(home.get(), "latestVersionNum_label"), QString());
        QVERIFY(!part(home.get(), "versionUpdateAlarmWidget")->isVisible());
        // A missing host is a setting and not a failed connection, so no network message may
        // appear.
        QVERIFY(balloonTexts().isEmpty());
        // The local page is shown all the same.
        QVERIFY(home->pageView()->url().isLocalFile());
    }

    // The asked column tells whether the closing question appears, opened which address is handed
    // on. A reply without a usable web address must stop before the question.
    void updateDownload_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("opened");
        const QString installer = serverUrl(10216, "files/Kanoro-1.0.4.exe");
        QTest::newRow("confirmed") << value(installer) << true << true << installer;
        QTest::newRow("closed") << value(installer) << false << true << "";
        QTest::newRow("not a web address") << value("file:///tmp/Kanoro.exe") << true << false << "";
        QTest::newRow("no value") << QByteArray("{}") << true << false << "";
    }
    void updateDownload()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, confirm);
        QFETCH(bool, asked);
        QFETCH(QString, opened);
        m_versions.setReply(kLatest, 200, value("1.0.4"));
        m_versions.setReply(kDownload, 200, reply);
        m_pages.setReply(kCurrentPage, 200, value("unknown"));
        auto home = newHome();
        QTRY_VERIFY(part(home.get(), "versionUpdateBtnWidget")->isVisible());

        // Catcher, observer and answerer have to be in place before the click, or they could miss
        // what it sets off.
        UrlCatcher catcher;
        NotificationCounter shutdowns;
        NotificationCenter::addObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO", "posted()");
        ConfirmationAnswerer answerer(confirm);
        QTest::mouseClick(home->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(requestsFor(m_versions, kDownload), 1);
        // What the reply leads to comes when the program has read it; the
        // short wait after that lets anything unexpected show as well.
        if (asked)
            QTRY_VERIFY(!answerer.question.isEmpty());
        if (!opened.isEmpty()) {
            QTRY_VERIFY(!catcher.opened.isEmpty());
            // The program is told to shut down once the installer address has been opened, and
            // only then may the count reach 1.
            QTRY_COMPARE(shutdowns.count, 1);
        }
        QTest::qWait(200);
        // The observer is a local object, so it is removed before the checks, which may leave the
        // function early.
        NotificationCenter::removeObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO");
        QCOMPARE(answerer.question.isEmpty(), !asked);
        if (asked)
            QCOMPARE(answerer.question, QString("Kanoro will be closed for normal installation after downloading."));
        QCOMPARE(catcher.opened.isEmpty(), opened.isEmpty());
        if (!opened.isEmpty())
            QCOMPARE(catcher.opened.first().toString(), opened);
        QCOMPARE(shutdowns.count, opened.isEmpty() ? 0 : 1);
        // An unanswered question must not stay behind.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ExitConfirmDialog *>(widget))
                dialog->done(0);
        }
    }

    // The local page is replaced only by a web address whose file name differs from it. In the
    // other rows the page must stay as it is.
    void serverPage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("another page") << value(serverUrl(10215, "pages/info_2.html")) << true;
        // The address is good, but its file name equals that of the local page, so nothing is
        // loaded from the server.
        QTest::newRow("same file name") << value(serverUrl(10215, "pages/info_en_US.html")) << false;
        QTest::newRow("unknown") << value("unknown") << false;
        QTest::newRow("not json") << QByteArray("busy") << false;
        QTest::newRow("other scheme") << value("file:///etc/hostname") << false;
    }
    void serverPage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, replaced);
        m_versions.setReply(kLatest, 200, value("1.0.3"));
        m_pages.setReply(kCurrentPage, 200, reply);
        m_pages.setReply("/pages/info_2.html", 200, "<html><body><h1>News</h1></body></html>", "text/html");
        auto home = newHome();
        QTRY_COMPARE(requestsFor(m_pages, kCurrentPage), 1);
        if (replaced) {
            QTRY_COMPARE(home->pageView()->url().toString(), QString(serverUrl(10215, "pages/info_2.html")));
            // The address alone can change before the content is there, so the text is waited for
            // as well.
            QTRY_COMPARE(home->pageView()->page()->mainFrame()->toPlainText().trimmed(), QString("News"));
        } else {
            QTest::qWait(200);
            QVERIFY(home->pageView()->url().isLocalFile());
            QVERIFY(home->pageView()->url().toLocalFile().endsWith("/info_en_US.html"));
        }
    }

    // The version reply is good and only the page query fails. The tabs must go, while the update
    // notice stays because it rests on the version alone.
    void pageQueryFailureHidesTheTabs()
    {
        m_versions.setReply(kLatest, 200, value("1.0.4"));
        m_pages.setReply(kCurrentPage, 500, "");
        auto home = newHome();
        // The message marks the moment the failure has been handled; the checks after it can then
        // be made without waiting.
        QTRY_COMPARE(balloonTexts(), QStringList { "Network is not connected." });
        QVERIFY(!part(home.get(), "serverHtmlWidget")->isVisible());
        QVERIFY(part(home.get(), "versionUpdateAlarmWidget")->isVisible());
        QVERIFY(home->pageView()->url().isLocalFile());
    }

    void tabsSwitchBetweenVersionPages()
    {
        m_versions.setReply(kLatest, 200, value("1.0.4"));
        m_pages.setReply(kCurrentPage, 200, value("unknown"));
        m_pages.setReply(kLatestPage, 200, value(serverUrl(10215, "pages/new.html")));
        m_pages.setReply("/pages/new.html", 200, "<html><body>What is new</body></html>", "text/html");
        auto home = newHome();
        QTRY_VERIFY(part(home.get(), "serverHtmlWidget")->isVisible());
        QTest::mouseClick(tab(home.get(), "latestInfoButton"), Qt::LeftButton);
        // The click is handled directly, so the buttons can be checked at once, while the page
        // itself arrives later and is waited for.
        QVERIFY(!tab(home.get(), "latestInfoButton")->isEnabled());
        QVERIFY(tab(home.get(), "currentInfoButton")->isEnabled());
        QTRY_COMPARE(home->pageView()->url().toString(), QString(serverUrl(10215, "pages/new.html")));

        QTest::mouseClick(tab(home.get(), "currentInfoButton"), Qt::LeftButton);
        QVERIFY(!tab(home.get(), "currentInfoButton")->isEnabled());
        QTRY_VERIFY(home->pageView()->url().isLocalFile());
        // One query came at the start and one from going back to the first tab: the page is asked
        // for again on each of these occasions.
        QTRY_COMPARE(requestsFor(m_pages, kCurrentPage), 2);
    }

    void pageCannotLeadElsewhere()
    {
        // No scripts, and no way off the web or the local pages.
        m_versions.setReply(kLatest, 200, value("1.0.3"));
        m_pages.setReply(kCurrentPage, 200, value(serverUrl(10215, "pages/tricky.html")));
        m_pages.setReply("/pages/tricky.html", 200,
            "<html><head><meta http-equiv=\"refresh\" content=\"0;url=data:text/html,%3Ctitle%3Edata%3C/title%3E\">"
            "<script>document.title='script ran';</script><title>tricky</title></head>"
            "<body>tricky</body></html>",
            "text/html");
        auto home = newHome();
        QTRY_COMPARE(home->pageView()->url().toString(), QString(serverUrl(10215, "pages/tricky.html")));
        QTRY_COMPARE(home->pageView()->title(), QString("tricky"));
        // The refresh has a delay of 0, so this pause is long enough for it to act if it were
        // followed.
        QTest::qWait(400);
        QCOMPARE(home->pageView()->url().toString(), QString(serverUrl(10215, "pages/tricky.html")));
        // The title covers both ways out: the script would write script ran, and the data page is
        // titled data.
        QCOMPARE(home->pageView()->title(), QString("tricky"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web page") << "https://example.org/care.html" << false << true;
        QTest::newRow("installer") << "http://example.org/get/Kanoro.ZIP" << true << true;
        QTest::newRow("mail") << "mailto:vet@example.org" << false << false;
        QTest::newRow("other file") << "file:///etc/passwd" << false << false;
        QTest::newRow("script") << "javascript:alert(1)" << false << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        // Without a host the view sends no version query, so only the clicked link can have an
        // effect.
        Settings::instance()->setTextValue(MainContentView::versionServerHostKey, "");
        auto home = newHome();
        Settings::instance()->setTextValue(MainContentView::versionServerHostKey, kHost);
        UrlCatcher catcher;
        NotificationCounter shutdowns;
        NotificationCenter::addObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO", "posted()");
        ConfirmationAnswerer answerer(true);
        // The handler is called directly instead of clicking in a page, so links can be tried that
        // no test page holds.
        home->linkClickedFromHompage(QUrl(link, QUrl::TolerantMode));
        QTest::qWait(50);
        NotificationCenter::removeObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO");
        QCOMPARE(!answerer.question.isEmpty(), asked);
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
        // Only the installer closes the program, and it asks first; a plain web page opens without
        // a question.
        QCOMPARE(shutdowns.count, asked ? 1 : 0);
        if (opened)
            QCOMPARE(catcher.opened.first(), QUrl(link, QUrl::TolerantMode));
    }
};

// The view and its web page need a full QApplication, unlike the other two tests.
QTEST_MAIN(tst_VersionCheck)
#include "tst_versioncheck.moc"
