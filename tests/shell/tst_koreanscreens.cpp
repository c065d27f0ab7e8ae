// The main window in Korean, with a newer release announced: pictures for a
// person to look at, and the texts that must be Korean.

#include "AgentProcess.h"
#include "StubHttpServer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "shell/MainContentView.h"
#include "shell/MainView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"

#include <QDir>
#include <QLabel>
#include <QWebView>
#include <QtTest>

// The version server's stand-ins listen on its fixed ports, on an address
// of this run's own.
static const QString kHost = TestPaths::privateLoopback();

// The slots depend on their order. The first fills a real agent process with one owner, one dog
// and three readings, writes the settings for Korean and mmol/L, and starts two stub servers. The
// second then builds the window on all of that. The agent is the first member, so it is destroyed
// last and outlives the settings that hold its address.
class tst_KoreanScreens : public QObject {
    Q_OBJECT

    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    StubHttpServer m_versions;
    StubHttpServer m_pages;

private slots:
    void initTestCase()
    {
        QVERIFY(m_agent.start());
        const QString owner = m_agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "김민수" } })
                                  .value("owner")
                                  .toObject()
                                  .value("owner_idx")
                                  .toString();
        const QString pet
            = m_agent
                  .command("addPetinfo",
                      { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "초코" }, { "pet_species", "Dog" } })
                  .value("pet")
                  .toObject()
                  .value("pet_idx")
                  .toString();
        // The value also sets the age of the reading: 62, 70 and 81 lie 2, 10 and 21 hours back,
        // all well inside the fourteen days of the home average. Their mean is 71 mg/dL, and 71 /
        // 18 = 3.94 gives the "3.9" expected below.
        for (int value : { 62, 70, 81 }) {
            const QString time
                = Settings::toIsoDateTimeString(QDateTime::currentDateTime().addSecs(-3600 * (value - 60)));
            m_agent.command("addGlucose",
                { { "pet_idx", pet }, { "glucose_data", QString::number(value) }, { "glucose_unit", "mg/dL" },
                    { "time", time }, { "manual", "Y" } });
        }
        auto keys = TempSettings::externalAgent(m_agent.url().toString());
        keys.insert("language_type", "ko_KR");
        keys.insert("glucose_unit", "mmol/L");
        // The limits are written in the unit chosen just above, so 4.4 stands for roughly 80 mg/dL
        // and 11.1 for roughly 200.
        keys.insert("begin_propose", "4.4");
        keys.insert("end_propose", "11.1");
        keys.insert("hypoglycemia", "3.9");
        keys.insert("hyperglycemia", "13.3");
        keys.insert(MainContentView::versionServerHostKey, kHost);
        m_settings = std::make_unique<TempSettings>(keys);
        loadTranslator();
        QVERIFY2(m_versions.listen(10216, kHost), "port 10216 is taken");
        QVERIFY2(m_pages.listen(10215, kHost), "port 10215 is taken");
        // The answer has to be higher than the program's own version, or the update notice that
        // the home test waits for would not appear.
        m_versions.setReply("/pc_v2_kanoro/read/?key=latest_version", 200, R"({"value":"1.0.4"})");
        m_pages.setReply("/pc_v2_kanoro/read/?key=ko_KR_info_1.0.3", 200, R"({"value":"unknown"})");
    }

    void koreanHomeAndSettings()
    {
        MainView window(nullptr);
        window.setStyleSheet(Settings::instance()->styleSheet());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *home = qobject_cast<MainContentView *>(window.currentPage());
        QVERIFY(home);
        // The count is waited for because the summary comes from the agent. Once it is there, the
        // average on the next line can be compared without waiting.
        QTRY_COMPARE(home->findChild<QLabel *>("glucoseCount")->text(), QString("3"));
        QCOMPARE(home->findChild<QLabel *>("glucoseValueLabel")->text(), QString("3.9"));
        QTRY_VERIFY(home->findChild<QWidget *>("versionUpdateAlarmWidget")->isVisible());
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        QCOMPARE(home->findChild<QLabel *>("label_24")->text(), QString("최근 14일 동안의 평균값"));
        QCOMPARE(home->findChild<QLabel *>("glucoseUnitLabel")->text(), QString("단위: mmol/L"));
        // The stub answered "unknown" for the information page, and the view is then expected on a
        // local file for the language.
        QVERIFY(home->pageView()->url().toLocalFile().endsWith("/info_ko_KR.html"));
        QTest::qWait(200);
        QVERIFY(window.grab().save(QDir(TestPaths::artifactDir()).filePath("shell_home_ko.png")));

        QTest::mouseClick(window.menuButtons()[5], Qt::LeftButton);
        // Carries out pending deleteLater calls now, so the replaced home page is gone before the
        // settings page is searched.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        QCOMPARE(window.currentPage()->findChild<QLabel *>("label_4")->text(), QString("설정"));
        QVERIFY(window.grab().save(QDir(TestPaths::artifactDir()).filePath("shell_settings_ko.png")));
        qDeleteAll(UIBalloonAlertView::balloons());
    }
};

QTEST_MAIN(tst_KoreanScreens)
#include "tst_koreanscreens.moc"
