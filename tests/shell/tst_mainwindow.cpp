// The main window against the real agent: start-up with an owner without
// pets, the owner and pet choosers, the home summary and its ring, the
// settings entry, navigation and the exit handshake with the local agent.

#include "AgentProcess.h"
#include "BalloonLog.h"
#include "InterfaceLanguage.h"
#include "LongNames.h"
#include "ShownText.h"
#include "StubHttpServer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "UrlCatcher.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "health/UserHealth.h"
#include "health/UserTestSchedule.h"
#include "manualentry/Manuallnput.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainView.h"
#include "shell/SettingView.h"
#include "shell/TopBarView.h"
#include "uikit/ElidingComboBox.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIIconButton.h"
#include "uikit/UITabButtonView.h"
#include "uikit/UiHIconTextButton.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"
#include "users/UserManagement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>
#include <algorithm>

namespace {
// Object names for findChild on the report page. If one is renamed there, the lookup gives null
// and the QVERIFY(target) in the tests fails.
const char *const kHeaderButtons[] = { "mailHeaderButton", "printHeaderButton", "exportHeaderButton" };
} // namespace

// Qt Test runs the private slots in the order they are declared, and these build on each other.
// They share one agent with its records, one window made by the first test, and the owner, pet and
// page the previous test left chosen. A test moved or run alone may find no window or the wrong
// pet. Tests that change names, language, font or window position put them back through scope
// guards, which also run when a failed check returns early.
class tst_MainWindow : public QObject {
    Q_OBJECT

    AgentProcess m_agent;
    StubHttpServer m_localAgent;
    std::unique_ptr<TempSettings> m_settings;
    // Empty until startsOnOwnersWhenTheOwnerHasNoPets makes the window. The helpers below use it
    // without checking.
    std::unique_ptr<MainView> m_window;
    QString m_petlessOwner, m_family, m_bella, m_momo;

    // An empty owner_idx asks the agent for a new record, and the index it assigned is read from
    // the reply. If any level of the reply is missing, the result is an empty string and no error
    // is raised here.
    QString addOwner(const QString &name)
    {
        return m_agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", name }, { "owner_gender", "F" } })
            .value("owner")
            .toObject()
            .value("owner_idx")
            .toString();
    }
    QString addPet(const QString &owner, const QString &name, const QString &species)
    {
        return m_agent
            .command("addPetinfo",
                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", species },
                    { "pet_sex", "F" } })
            .value("pet")
            .toObject()
            .value("pet_idx")
            .toString();
    }
    // Stores one manual reading dated the given number of hours before now. A failed check in a
    // helper marks the test as failed but returns only from the helper, so the caller goes on.
    void addReading(const QString &pet, int mgdl, int hoursAgo)
    {
        const QString time = Settings::toIsoDateTimeString(QDateTime::currentDateTime().addSecs(-3600 * hoursAgo));
        const QJsonObject reply = m_agent.command("addGlucose",
            { { "pet_idx", pet }, { "glucose_data", QString::number(mgdl) }, { "glucose_unit", "mg/dL" },
                { "time", time }, { "dDate", "" }, { "manual", "Y" } });
        QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
    }
    // Expects exactly this order in mg/dL: start and end of the target range, then the low and the
    // high limit. All four entries are read without a size check.
    void setTargets(const QString &pet, const QStringList &mgdl)
    {
        const QJsonObject reply = m_agent.command("addPetHealthinfo",
            { { "pet_idx", pet }, { "glucose_unit", "mg/dL" }, { "begin_propose", mgdl[0] }, { "end_propose", mgdl[1] },
                { "hypoglycemia", mgdl[2] }, { "hyperglycemia", mgdl[3] } });
        QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
    }

    QList<UIButton *> menu() const { return m_window->menuButtons(); }
    QString pageClass() const { return MainView::pageClassName(m_window->currentPage()); }
    // Null when another page is showing. homeText() and ring() use the result unchecked, so they
    // may be called only while the home page is up.
    MainContentView *home() const { return qobject_cast<MainContentView *>(m_window->currentPage()); }
    QString homeText(const char *label) const { return home()->findChild<QLabel *>(label)->text(); }
    // The ring is a picture set through the style sheet, so tests compare the whole style text to
    // tell which frame is shown.
    QString ring() const { return home()->findChild<QWidget *>("postCircleWidget")->styleSheet(); }
    // Sends the click straight to the button, whatever lies on top of it. Tests about covered
    // buttons click through the window handle instead.
    void click(UIButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A click on each of the report's header buttons goes through the window
    // as a user's does and reaches the button, but opens no dialog.
    void headerButtonsTakeClicks(QWidget *page)
    {
        for (const char *name : kHeaderButtons) {
            auto *target = page->findChild<UiHIconTextButton *>(name);
            QVERIFY(target);
            // The centre in window coordinates, which is what childAt() and a click on the window
            // handle both expect.
            const QPoint centre = target->mapTo(m_window.get(), target->rect().center());
            QWidget *hit = m_window->childAt(centre);
            // The topmost widget there may be the button itself or a label inside it, and both
            // count. With nothing there, isAncestorOf(nullptr) is false and the message says
            // "nothing".
            QVERIFY2(hit == target || target->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
            // Cuts only the connections to the page, so its dialog stays away while the spy made
            // next still hears the signal. The buttons of this page do nothing afterwards, so a
            // test that needs them has to open a new report page.
            disconnect(target, &UiHIconTextButton::onClickedButton, page, nullptr);
            QSignalSpy clicked(target, &UiHIconTextButton::onClickedButton);
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
            QTRY_COMPARE(clicked.size(), 1);
        }
    }
    // The window's right edge at the screen's, where balloons sit on a
    // desktop wider than the window (the test's screen is narrower); put
    // back, without balloons and on the home page, when the guard goes.
    auto atScreenRightEdge()
    {
        const QPoint before = m_window->pos();
        // QRect::right() is the last column inside the rectangle, hence the + 1. On a screen with
        // columns 0 to 1919, a window 1000 wide goes to 1919 + 1 - 1000 = 920.
        m_window->move(m_window->screen()->availableGeometry().right() + 1 - m_window->width(), before.y());
        // The caller has to keep the guard in a named variable. Dropped at once, it would move the
        // window back before the test has looked at anything.
        return qScopeGuard([this, before] {
            m_window->move(before);
            qDeleteAll(UIBalloonAlertView::balloons());
            click(menu()[0]);
            settle();
        });
    }
    static void settle()
    {
        // Replaced pages go from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        // The local agent's port is this test's own, held from the start, so
        // runs beside it that stand in for their local agent never take it.
        QVERIFY(m_localAgent.listen(0));
        // Port 0 let the system pick a free port, so the application can learn the number only
        // from this variable. It has to be set before any window talks to its local agent.
        qputenv("KANORO_AGENT_PORT", QByteArray::number(m_localAgent.port()));
        QVERIFY(m_agent.start());
        m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
        loadTranslator();
        // Created first, so it is the current owner at start-up.
        m_petlessOwner = addOwner("Alpha Kennel");
        m_family = addOwner("Brown Family with a rather long name of forty");
        m_bella = addPet(m_family, "Bella", "Dog");
        m_momo = addPet(m_family, "Momo", "Cat");
        // The readings lie 3, 4 and 5 hours back (1 + 100 / 50 = 3 and so on). Later tests rely on
        // their number, 3, and their mean, (100 + 150 + 200) / 3 = 150.
        for (int value : { 100, 150, 200 })
            addReading(m_bella, value, 1 + value / 50);
        PopupHandler::instance();
    }

    void cleanupTestCase()
    {
        // After a full run the last test has already dropped the window, and resetting an empty
        // pointer does nothing. After a run of fewer tests, the window goes here, before the
        // balloons.
        m_window.reset();
        qDeleteAll(UIBalloonAlertView::balloons());
        settle();
    }

    void startsOnOwnersWhenTheOwnerHasNoPets()
    {
        m_window = std::make_unique<MainView>(nullptr);
        m_window->setStyleSheet(Settings::instance()->styleSheet());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->metaObject()->className(), "MainView");
        QCOMPARE(pageClass(), QString("MainContentView"));
        QVERIFY(menu()[0]->isSelected());

        // The window opens on the home page, as checked above, and moves to the owners only later,
        // from the event loop, which is why this check waits and the one above does not.
        QTRY_COMPARE(pageClass(), QString("UserMain"));
        QCOMPARE(qobject_cast<UserMain *>(m_window->currentPage())->currentPage()->metaObject()->className(),
            "UserInformation");
        QVERIFY(menu()[1]->isSelected());
        // Entries 2, 3 and 4 need a pet. The next test sees them come back as soon as an owner
        // with pets is chosen.
        for (int i : { 2, 3, 4 })
            QVERIFY(!menu()[i]->isEnabled());
        for (int i : { 0, 1, 5 })
            QVERIFY(menu()[i]->isEnabled());

        QComboBox *owners = m_window->topBar()->ownerComboBox();
        QCOMPARE(owners->count(), 2);
        QCOMPARE(owners->currentText(), QString("Alpha Kennel"));
        QCOMPARE(owners->itemText(1), QString("Brown Family with a rather long name of forty"));
        QCOMPARE(owners->itemData(1, Qt::ToolTipRole).toString(), owners->itemText(1));
        QCOMPARE(m_window->topBar()->petComboBox()->count(), 0);
    }

    // Follows a choice in both directions: from the boxes into VetData, then from VetData back
    // into the box. It leaves the family as owner and Bella as pet, which the tests after it
    // expect.
    void choosersFollowTheOwnerAndPetModel()
    {
        QComboBox *owners = m_window->topBar()->ownerComboBox();
        QComboBox *pets = m_window->topBar()->petComboBox();
        QPointer<QWidget> ownersPage = m_window->currentPage();
        owners->setCurrentIndex(1); // as the user's choice does
        QTRY_COMPARE(pets->count(), 2);
        QCOMPARE(VetData::instance()->currentOwnerIndex(), 1);
        QCOMPARE(pets->itemText(0), QString("Bella"));
        QCOMPARE(pets->itemText(1), QString("Momo"));
        QCOMPARE(pets->currentIndex(), VetData::instance()->currentPetIndex());
        // The entries are enabled when the pets have arrived, so each is waited for.
        for (int i : { 2, 3, 4 })
            QTRY_VERIFY(menu()[i]->isEnabled());
        // The owners-and-pets section stays.
        QCOMPARE(m_window->currentPage(), ownersPage.data());

        pets->setCurrentIndex(1);
        QCOMPARE(VetData::instance()->currentPetIdx(), m_momo);

        // A change made elsewhere moves the box without feeding back.
        NotificationCounter changes;
        NotificationCenter::addObserver(&changes, "NOTI_CURRENT_PET_INDEX_CHANGED", "posted()");
        // Sets the index in the model only. The box learns of it from the notification on the next
        // line, as it would after a change made on another page.
        VetData::instance()->presetCurrentPetIndex(0);
        // A direct connection runs the observers before the call returns, so the box and the
        // counter can be compared right after it. A count above 0 would mean that the box had
        // answered the update with a change of its own.
        NotificationCenter::postNotification(nullptr, "NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED", Qt::DirectConnection);
        QCOMPARE(pets->currentIndex(), 0);
        QCOMPARE(changes.count, 0);
        // The counter lives on the stack, so it is taken off the notification before it goes out
        // of scope.
        NotificationCenter::removeObserver(&changes, "NOTI_CURRENT_PET_INDEX_CHANGED");
        QCOMPARE(VetData::instance()->currentPetIdx(), m_bella);
    }

    // The owner chooser's open list keeps the box's width, eliding a long
    // name, and its highlighted entry is white on the kit's purple.
    void ownerListStaysReadableAndNarrow()
    {
        QComboBox *owners = m_window->topBar()->ownerComboBox();
        owners->showPopup();
        QAbstractItemView *list = owners->view();
        QTRY_VERIFY(list->isVisible());
        // Moves only the highlight in the list. The box keeps its current owner, because no entry
        // is activated.
        list->setCurrentIndex(owners->model()->index(1, 0));
        QVERIFY(list->window()->width() <= owners->width());
        QCOMPARE(list->palette().color(QPalette::HighlightedText), QColor(Qt::white));
        QCOMPARE(list->palette().color(QPalette::Highlight), QColor(151, 85, 125));
        QVERIFY(list->textElideMode() != Qt::ElideNone);
        QVERIFY(list->window()->grab().save(QDir(TestPaths::artifactDir()).filePath("shell_owner_list.png")));
        owners->hidePopup();
    }

    // A name wider than the pet box shows its start and "…" in the box, and
    // whole in the list and its tip.
    void petBoxShowsStartOfLongName()
    {
        const QString name = LongNames::korean(74);
        // Renames the pet at the agent, past the application, so VetData has to be told to read
        // the list again before the box can show the new name.
        const auto rename = [this](const QString &to) {
            const QJsonObject reply = m_agent.command("setPetinfo", { { "pet_idx", m_momo }, { "pet_name", to } });
            QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
            VetData::instance()->reloadPetsList();
        };
        QComboBox *pets = m_window->topBar()->petComboBox();
        // The tests after this one find Momo, and Bella chosen.
        const auto restore = qScopeGuard([&] {
            // In a passing run this repeats what the end of the test has done. It matters when a
            // check returned early with the long name still stored.
            rename(QStringLiteral("Momo"));
            QTRY_COMPARE(pets->itemText(1), QString("Momo"));
            pets->setCurrentIndex(0);
        });
        rename(name);
        QTRY_COMPARE(pets->itemText(1), name);
        pets->setCurrentIndex(1);
        QCOMPARE(pets->itemData(1, Qt::ToolTipRole).toString(), name);
        auto *box = qobject_cast<ElidingComboBox *>(pets);
        QVERIFY(box);
        const QString shown = box->shownText();
        // The box must show a real beginning of the name: the text ends in the ellipsis character,
        // is longer than five characters, and without that last character is a prefix of the full
        // name.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.size() > 5);
        QVERIFY(name.startsWith(shown.chopped(1)));
        QVERIFY(box->fontMetrics().horizontalAdvance(shown) < box->width());
        QVERIFY(m_window->topBar()->grab().save(QDir(TestPaths::artifactDir()).filePath("shell_topbar_long_name.png")));

        rename(QStringLiteral("Momo"));
        QTRY_COMPARE(pets->itemText(1), QString("Momo"));
        QCOMPARE(box->shownText(), QString("Momo"));
        pets->setCurrentIndex(0);
        QCOMPARE(VetData::instance()->currentPetIdx(), m_bella);
    }

    void topBarListsKeepNamesInside_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("owners");
        QTest::addColumn<QString>("name");
        const QList<QPair<const char *, QString>> names { { "short", QStringLiteral("Nabi") },
            { "30 Korean", LongNames::korean(30) }, { "74 Korean", LongNames::korean(74) },
            { "100 Korean", LongNames::korean(100) }, { "100 Latin", LongNames::latin(100) } };
        // Two languages, two boxes and five names make twenty rows. The tags put together here are
        // compared as text further down to choose which rows save a picture, so a change of their
        // format has to be made there too.
        for (const char *language : { "en_US", "ko_KR" }) {
            for (const bool owners : { true, false }) {
                for (const auto &name : names)
                    QTest::addRow("%s, %s, %s", owners ? "owners" : "pets", name.first, language)
                        << language << owners << name.second;
            }
        }
    }

    // The open list of either chooser shows a long name's start and end
    // around "…", and nothing of it past the list's edge, on a desktop whose
    // own font is smaller than the boxes' (Qt's default under X is 9 pt).
    void topBarListsKeepNamesInside()
    {
        QFETCH(QString, language);
        QFETCH(bool, owners);
        QFETCH(QString, name);
        Settings *settings = Settings::instance();
        const QString languageBefore = settings->value("language_type").toString();
        const QFont desktop = QApplication::font();
        // Set before the style sheet is applied again and the list is opened, so that the list is
        // laid out with the small desktop font in place.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        settings->setValue("language_type", language);
        m_window->setStyleSheet(settings->styleSheet());
        // The owner or the pet that lends its record to the long name. The name to go back to must
        // match the one given in initTestCase, because later tests look for it.
        const QString record = owners ? m_family : m_momo;
        const QString before
            = owners ? QStringLiteral("Brown Family with a rather long name of forty") : QStringLiteral("Momo");
        QComboBox *box = owners ? m_window->topBar()->ownerComboBox() : m_window->topBar()->petComboBox();
        const auto rename = [&](const QString &to) {
            const QJsonObject reply = owners
                ? m_agent.command("setOwnerinfo", { { "owner_idx", record }, { "owner_name", to } })
                : m_agent.command("setPetinfo", { { "pet_idx", record }, { "pet_name", to } });
            QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
            if (owners)
                VetData::instance()->reloadOwnersList();
            else
                VetData::instance()->reloadPetsList();
            // findText() matches the whole text by default, so this waits until the box really
            // holds the new name. A timeout leaves only this lambda, not the test.
            QTRY_VERIFY(box->findText(to) >= 0);
        };
        // The tests after this one find the names, the language and the font as they were.
        const auto restore = qScopeGuard([&] {
            // The popup is closed before the name is put back, so the list does not change while
            // it is open. The style sheet is set after the language, since it is read again from
            // the settings.
            box->hidePopup();
            rename(before);
            settings->setValue("language_type", languageBefore);
            m_window->setStyleSheet(settings->styleSheet());
            QApplication::setFont(desktop);
        });
        rename(name);

        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Finds the row by name rather than by number, so the highlighted entry is the renamed one
        // wherever the reload put it.
        list->setCurrentIndex(box->model()->index(box->findText(name), 0));
        QVERIFY(list->window()->width() <= box->width());
        const QImage picture = list->viewport()->grab().toImage();
        QCOMPARE(ShownText::inkAtRightEdge(picture, 2), -1);
        const QByteArray tag = QTest::currentDataTag();
        if (tag == "pets, 100 Korean, ko_KR" || tag == "owners, 100 Latin, en_US")
            QVERIFY(list->window()->grab().save(
                QDir(TestPaths::artifactDir())
                    .filePath(QStringLiteral("shell_list_%1_%2.png").arg(owners ? "owners" : "pets", language))));
    }

    void homeShowsTheCurrentPetsSummary()
    {
        click(menu()[0]);
        settle();
        QCOMPARE(pageClass(), QString("MainContentView"));
        QVERIFY(menu()[0]->isSelected());
        // Waits for the average from the agent. Count and ring come from the same answer, so they
        // are compared at once.
        QTRY_COMPARE(homeText("glucoseValueLabel"), QString("150"));
        QCOMPARE(homeText("glucoseCount"), QString("3"));
        QCOMPARE(ring(), QString("border-image: url(:/images/home/circleMotion_frame5.png);"));
        QCOMPARE(homeText("glucoseUnitLabel"), QString("Glucose Unit: mg/dL"));
        QCOMPARE(homeText("currentVersionNum_label"), QString("1.0.3"));

        // The same entry again keeps the same page.
        QPointer<QWidget> page = m_window->currentPage();
        click(menu()[0]);
        settle();
        QCOMPARE(m_window->currentPage(), page.data());

        QVERIFY(m_window->grab().save(QDir(TestPaths::artifactDir()).filePath("shell_home.png")));
    }

    void ringFollowsTheTargets_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("targets"); // mg/dL: begin, end, low, high
        QTest::addColumn<int>("reading"); // mg/dL
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("frame");
        // With these limits the rows show how the ring is divided. Up to 70 is frame 1. Between 70
        // and 80, the reading 71 gives frame 2 and 78 gives 3. Inside the target, 100, 150 and 190
        // give 4, 5 and 6, one for each third of 80 to 200. Between 200 and 240, 232 gives frame
        // 8, and 320 lies past the high limit and gives 9.
        const QStringList usual { "80", "200", "70", "240" };
        QTest::newRow("mg/dL below the low limit") << "mg/dL" << usual << 50 << "50" << 1;
        QTest::newRow("mg/dL under the target") << "mg/dL" << usual << 78 << "78" << 3;
        QTest::newRow("mg/dL first third") << "mg/dL" << usual << 100 << "100" << 4;
        QTest::newRow("mg/dL last third") << "mg/dL" << usual << 190 << "190" << 6;
        QTest::newRow("mg/dL near the high limit") << "mg/dL" << usual << 232 << "232" << 8;
        QTest::newRow("mg/dL above the high limit") << "mg/dL" << usual << 320 << "320" << 9;
        // The same 320 as in the row before, but with the target ending at 300 and the high limit
        // at 400 it is only a little over the target: frame 7 instead of 9. The frame depends on
        // the pet's own limits and not on fixed ones.
        QTest::newRow("mg/dL wide targets")
            << "mg/dL" << QStringList { "100", "300", "60", "400" } << 320 << "320" << 7;
        // The label is rounded to one decimal: 150 / 18 = 8.33 shows as 8.3, and 300 / 18 = 16.67
        // shows as 16.7. The limits and the reading stay in mg/dL whatever unit is shown.
        QTest::newRow("mmol/L within") << "mmol/L" << usual << 150 << "8.3" << 5;
        QTest::newRow("mmol/L below") << "mmol/L" << usual << 60 << "3.3" << 1;
        QTest::newRow("mmol/L above") << "mmol/L" << usual << 300 << "16.7" << 9;
        // 70 and 71 mg/dL both show as the low limit's "3.9"; the ring judges in mg/dL.
        QTest::newRow("mmol/L at the low limit") << "mmol/L" << usual << 70 << "3.9" << 1;
        // 71 / 18 = 3.94 and 70 / 18 = 3.89 both round to 3.9, yet the frames differ. A ring
        // worked out from the rounded text could not tell them apart. The limit itself counts as
        // low: 70 gives frame 1.
        QTest::newRow("mmol/L just above the low limit") << "mmol/L" << usual << 71 << "3.9" << 2;
    }
    void ringFollowsTheTargets()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, targets);
        QFETCH(int, reading);
        QFETCH(QString, shown);
        QFETCH(int, frame);
        // Each row gets a pet of its own, so exactly one reading counts and the average is that
        // reading.
        const QString pet = addPet(m_family, QString("Pet %1").arg(QTest::currentDataTag()), "Cat");
        setTargets(pet, targets);
        addReading(pet, reading, 2);
        Settings::instance()->setTextValue("glucose_unit", unit);
        // Chooses the pet directly in the model, without the box, so the summary is then asked for
        // by hand.
        VetData::instance()->presetCurrentPetIdx(pet);
        home()->getPetSummary();
        // The end of the overlay is taken as the sign that the answer has been shown. This relies
        // on getPetSummary() raising its overlay before it returns.
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        QCOMPARE(homeText("glucoseCount"), QString("1"));
        QCOMPARE(homeText("glucoseValueLabel"), shown);
        auto *value = home()->findChild<QLabel *>("glucoseValueLabel");
        // A style sheet's font reaches the widget only when it is polished. Without this, the
        // metrics on the next line could be those of the default font.
        value->ensurePolished();
        QVERIFY2(value->fontMetrics().horizontalAdvance(shown) <= MainContentView::ringInnerWidth,
            qPrintable(value->styleSheet()));
        QCOMPARE(ring(), QString("border-image: url(:/images/home/circleMotion_frame%1.png);").arg(frame));
    }

    // Uses the difference between the two pets: Momo has no readings and Bella has three, so the
    // count tells whose summary is on the page.
    void lateSummaryOfAnotherPetIsDropped()
    {
        Settings::instance()->setTextValue("glucose_unit", "mg/dL");
        VetData::instance()->presetCurrentPetIdx(m_momo);
        home()->getPetSummary();
        QTRY_COMPARE(homeText("glucoseCount"), QString("0"));
        QCOMPARE(homeText("glucoseValueLabel"), QString("---"));
        // No reading in the period: the ring stays empty.
        QCOMPARE(ring(), QString("border-image: url(:/images/home/circle.png);"));

        // Ask for Bella, then the pet changes before the answer is in.
        VetData::instance()->presetCurrentPetIdx(m_bella);
        home()->getPetSummary();
        // No event is handled between the request and this line, so Bella's answer is still to
        // come when the pet changes.
        VetData::instance()->presetCurrentPetIdx(m_momo);
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        // Gives a late answer extra time to do harm. If it were applied, the count would turn from
        // 0 to 3.
        QTest::qWait(100);
        QCOMPARE(homeText("glucoseCount"), QString("0"));

        VetData::instance()->presetCurrentPetIdx(m_bella);
        home()->getPetSummary();
        QTRY_COMPARE(homeText("glucoseCount"), QString("3"));
    }

    void failedSummaryShowsNoData()
    {
        // The reply carries an error code together with believable numbers. The dashes expected
        // below show that the code decides and the summary beside it is not used.
        QJsonObject failed { { "return", QJsonObject { { "code", "glb60" } } },
            { "summary", QJsonObject { { "avg", "123" }, { "count", "4" } } } };
        home()->on_finished_getPetsummary(&failed);
        QCOMPARE(homeText("glucoseValueLabel"), QString("---"));
        QCOMPARE(homeText("glucoseCount"), QString("---"));
        QCOMPARE(ring(), QString("border-image: url(:/images/home/circle.png);"));
        // A null reply must be survived too and leave the dashes standing.
        home()->on_finished_getPetsummary(nullptr);
        QCOMPARE(homeText("glucoseValueLabel"), QString("---"));
        // Takes away any balloons left so far, because later tests count the ones they raise
        // themselves.
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    void overlaysFollowTheWindowSize()
    {
        auto *overlay = new UIAlertView(3, Qt::red);
        overlay->showAlert();
        m_window->resize(1100, 720);
        // Compared without waiting, so overlay and content have to follow within the resize itself
        // and not on a later event.
        QCOMPARE(overlay->size(), QSize(1100, 720));
        QCOMPARE(m_window->contentView()->geometry().left(), 111);
        QCOMPARE(m_window->contentView()->geometry().top(), m_window->topBar()->height() + 5);
        UIAlertView::dismissLast();
        // The size most of the following tests work with. The refusal test sets its own and goes
        // back to this one.
        m_window->resize(1000, 670);
        settle();
    }

    void searchOpensTheManagementTab()
    {
        click(menu()[1]);
        settle();
        QPointer<QWidget> owners = m_window->currentPage();
        QCOMPARE(pageClass(), QString("UserMain"));
        click(menu()[1]);
        // A second click on the chosen entry keeps the page. The search button, pressed next, has
        // to replace it although the section is the same.
        QCOMPARE(m_window->currentPage(), owners.data());
        click(m_window->topBar()->searchButton());
        settle();
        // The old page is really gone and not just hidden: the QPointer clears itself once
        // settle() has carried out the delayed deletion.
        QVERIFY(owners.isNull());
        QCOMPARE(pageClass(), QString("UserMain"));
        QCOMPARE(qobject_cast<UserMain *>(m_window->currentPage())->currentPage()->metaObject()->className(),
            "UserManagement");
        QVERIFY(menu()[1]->isSelected());

        // The manual-entry request of a page replaces it with a new entry page.
        click(menu()[2]);
        QVERIFY(menu()[2]->isSelected());
        // Sender and receiver share a thread, so the automatic connection is a direct call and the
        // new page can be checked on the next line.
        NotificationCenter::postNotification(nullptr, "NOTI_LOAD_MANUALINPUT", Qt::AutoConnection);
        QCOMPARE(pageClass(), QString("Manuallnput"));
        QVERIFY(!menu()[2]->isSelected());
        QVERIFY(menu()[4]->isSelected());
        settle();
    }

    void pageAskingForAnotherPageOutlivesItsHandler()
    {
        click(menu()[5]);
        settle();
        QPointer<SettingView> settings = qobject_cast<SettingView *>(m_window->currentPage());
        QVERIFY(settings);
        // The page's own button asks for another page; the page must survive
        // until its handler has returned.
        bool aliveAfterAsking = false;
        // Runs inside the button's own click signal, which is when a page can be destroyed under
        // its handler. The lambda refers to local variables of this test. The connection ends when
        // the button is deleted with its page, in the settle() below.
        connect(settings->tooltipButton(), &UIButton::onClicked, this, [&] {
            NotificationCenter::postNotification(nullptr, "NOTI_LOAD_MANUALINPUT", Qt::AutoConnection);
            aliveAfterAsking = !settings.isNull() && settings->tooltipButton()->isEnabled();
        });
        click(settings->tooltipButton());
        QVERIFY(aliveAfterAsking);
        QCOMPARE(pageClass(), QString("Manuallnput"));
        // Between the switch and the next round of delayed deletions, the old page is hidden but
        // whole. If the window deleted it directly, this check would fail and the handler would
        // return into freed memory.
        QVERIFY(!settings.isNull());
        QVERIFY(!settings->isVisible());
        settle();
        QVERIFY(settings.isNull());
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    void reportButtonsTakeClicksUnderBalloons_data()
    {
        QTest::addColumn<int>("report");
        // The position of a name is the index chosen in the report box, so the order must follow
        // that box. The test below also picks index 3, the logbook, for its picture.
        const char *const reports[] = { "trend graph", "average analysis", "daily trend", "logbook", "diary" };
        for (int i = 0; i < 5; ++i)
            QTest::newRow(reports[i]) << i;
    }
    // Balloons on the report page cover none of its buttons: its mail, print
    // and export buttons, its choosers and the report's own buttons. A click
    // on a header button reaches the button while the balloons show.
    void reportButtonsTakeClicksUnderBalloons()
    {
        QFETCH(int, report);
        click(menu()[2]);
        settle();
        QCOMPARE(pageClass(), QString("ViewReportMain"));
        QWidget *page = m_window->currentPage();
        // Choosing a report starts its load, which raises an overlay. That is waited out below
        // before the balloons are raised.
        page->findChild<QComboBox *>("reportListComboBox")->setCurrentIndex(report);
        const auto back = atScreenRightEdge();
        // The report's load has taken its overlay away.
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        qDeleteAll(UIBalloonAlertView::balloons());
        // One after the other, each at rest after its slide: a short one and
        // one that tells where a file lies.
        for (const QString &message : { QStringLiteral("No response from server."),
                 QStringLiteral("No default mail client is installed.\nThe PDF file is here: "
                                "/root/.cache/Kanoro/mail/Bella's Glucose_20260301_101500.pdf") }) {
            UIBalloonAlertView::showMessage(message, 0, 10000, true, 14);
            // Lets the slide finish, since positions are compared afterwards and a moving balloon
            // would give chance results.
            QTest::qWait(700);
        }
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        QCOMPARE(shown.size(), 2);
        for (UIBalloonAlertView *balloon : shown) {
            QVERIFY(balloon->isVisible());
            QVERIFY2(m_window->rect().contains(balloon->geometry()), qPrintable(balloon->text()));
        }
        // Compared by name through inherits(), so derived classes count as well. A new kind of
        // control on the report page is checked only if its class, or a base of it, is listed
        // here.
        const QStringList buttonClasses { "QAbstractButton", "QComboBox", "UIButton", "UIIconButton",
            "UiHIconTextButton" };
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            const bool button = std::any_of(buttonClasses.begin(), buttonClasses.end(),
                [widget](const QString &name) { return widget->inherits(qPrintable(name)); });
            if (!button || !widget->isVisible())
                continue;
            // Brings the control into window coordinates, the same ones the balloon's geometry was
            // checked in above.
            const QRect area(widget->mapTo(m_window.get(), QPoint()), widget->size());
            for (UIBalloonAlertView *balloon : shown) {
                QVERIFY2(!balloon->geometry().intersects(area),
                    qPrintable(QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName())));
            }
        }
        if (report == 3)
            m_window->grab().save(TestPaths::artifactDir() + QStringLiteral("/report_page_balloons.png"));

        // After the comparison of rectangles, real clicks confirm it for the three header buttons
        // while both balloons are still up.
        headerButtonsTakeClicks(page);
        for (UIBalloonAlertView *balloon : shown)
            QVERIFY(UIBalloonAlertView::balloons().contains(balloon) && balloon->isVisible());
    }

    void savingPagesKeepTheirButtonsClear_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        for (const char *language : { "en_US", "ko_KR" }) {
            // The tab number is used only in the UserMain rows. The other pages have no tabs and
            // carry 0.
            QTest::addRow("%s, manual entry", language) << language << "Manuallnput" << 0;
            QTest::addRow("%s, profile", language) << language << "UserMain" << int(UserMain::ProfileTab);
            QTest::addRow("%s, health", language) << language << "UserMain" << int(UserMain::HealthTab);
            QTest::addRow("%s, test schedule", language) << language << "UserMain" << int(UserMain::ScheduleTab);
            QTest::addRow("%s, settings", language) << language << "SettingView" << 0;
        }
    }
    // The message of a save another program's open database refused tells
    // the user to save again: for its whole time it rests clear of the page's
    // save and cancel buttons, which take a click through the window.
    void savingPagesKeepTheirButtonsClear()
    {
        QFETCH(QString, language);
        QFETCH(QString, page);
        QFETCH(int, tab);
        const Language shown(language);
        QVERIFY(shown.loaded());
        if (page == QLatin1String("Manuallnput")) {
            // Goes through another section first, so the request always brings a new entry page
            // even when one was already open.
            click(menu()[2]);
            NotificationCenter::postNotification(nullptr, "NOTI_LOAD_MANUALINPUT", Qt::AutoConnection);
        } else {
            click(menu()[page == QLatin1String("SettingView") ? 5 : 1]);
        }
        settle();
        QCOMPARE(pageClass(), page);
        QWidget *shownPage = m_window->currentPage();
        // For the owners-and-pets section, the page to examine is the one inside the chosen tab,
        // not the section around it.
        if (auto *owners = qobject_cast<UserMain *>(shownPage)) {
            QTest::mouseClick(owners->tabBar()->button(tab), Qt::LeftButton);
            settle();
            shownPage = owners->currentPage();
        }
        QVERIFY(shownPage);
        const auto back = atScreenRightEdge();
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        qDeleteAll(UIBalloonAlertView::balloons());
        // The refusal is built by hand and given to the handler directly, so no second program has
        // to hold the database. The reply's code decides the message.
        QJsonObject refused { { "return", QJsonObject { { "code", "db002" } } } };
        PopupHandler::instance()->checkReply(&refused, QStringLiteral("addGlucose"));
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        // Twelve seconds in milliseconds. The waits and checks below take about one of them, so
        // the balloon must still be there at the end.
        QCOMPARE(balloon->durationMs(), 12000);
        // Each page type gives out its save button through its own method. A page that matches
        // none of the casts leaves this null, and the check below fails instead of passing without
        // a button.
        UiHIconTextButton *save = nullptr;
        if (auto *entry = qobject_cast<Manuallnput *>(shownPage))
            save = entry->saveButtonWidget();
        else if (auto *profile = qobject_cast<UserInformation *>(shownPage))
            save = profile->saveButton();
        else if (auto *health = qobject_cast<UserHealth *>(shownPage))
            save = health->saveButton();
        else if (auto *schedule = qobject_cast<UserTestSchedule *>(shownPage))
            save = schedule->saveButton();
        else if (auto *settings = qobject_cast<SettingView *>(shownPage))
            save = settings->saveButton();
        QVERIFY(save && save->isVisible());
        QList<UiHIconTextButton *> buttons { save };
        // Only some pages have a cancel button, so it is looked up by name and may be absent. Save
        // is in the list in every case.
        for (auto *button : shownPage->findChildren<UiHIconTextButton *>())
            if (button->objectName() == QLatin1String("cancelButton"))
                buttons << button;
        const auto areaOf = [this](const QWidget *w) { return QRect(w->mapTo(m_window.get(), QPoint()), w->size()); };
        QTest::qWait(700); // slid in
        m_window->grab().save(TestPaths::artifactDir()
            + QStringLiteral("/saving_page_balloon_%1_%2_%3.png").arg(language, page).arg(tab));
        QVERIFY(balloon->isVisible());
        QVERIFY2(m_window->rect().contains(balloon->geometry()), qPrintable(balloon->text()));
        for (UiHIconTextButton *button : qAsConst(buttons)) {
            if (!button->isVisible())
                continue;
            QVERIFY2(!balloon->geometry().intersects(areaOf(button)), qPrintable(button->objectName()));
            const QPoint centre = areaOf(button).center();
            QWidget *hit = m_window->childAt(centre);
            // An overlap test on rectangles alone would miss other widgets lying on top, so the
            // window is also asked what is really at the button's centre.
            QVERIFY2(hit == button || button->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
        }
        QVERIFY(UIBalloonAlertView::balloons().contains(balloon));
    }

    void refusalLeavesTheSectionsControlsInReach_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        for (const char *language : { "en_US", "ko_KR" }) {
            QTest::addRow("%s, profile", language) << language << int(UserMain::ProfileTab);
            QTest::addRow("%s, health", language) << language << int(UserMain::HealthTab);
            QTest::addRow("%s, test schedule", language) << language << int(UserMain::ScheduleTab);
        }
    }
    // A refused save on the owners-and-pets pages says for twelve seconds
    // what to do, over the top bar, the section's tabs and the page's
    // headings. Meanwhile each control it lies over takes a click at its
    // centre, and the List Management tab, clicked through it, opens the lists.
    void refusalLeavesTheSectionsControlsInReach()
    {
        QFETCH(QString, language);
        QFETCH(int, tab);
        const Language shown(language);
        QVERIFY(shown.loaded());
        const QSize size = m_window->size();
        m_window->resize(1024, 768);
        // Declared before the guard for the window's position, so it runs after it: the window is
        // moved back first and then gets its old size.
        const auto resized = qScopeGuard([this, size] { m_window->resize(size); });
        click(menu()[1]);
        settle();
        auto *owners = qobject_cast<UserMain *>(m_window->currentPage());
        QVERIFY(owners);
        QTest::mouseClick(owners->tabBar()->button(tab), Qt::LeftButton);
        settle();
        // Taken only after the resize, because the position is worked out from the window's width
        // at that moment.
        const auto back = atScreenRightEdge();
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        qDeleteAll(UIBalloonAlertView::balloons());
        QJsonObject refused { { "return", QJsonObject { { "code", "db002" } } } };
        PopupHandler::instance()->checkReply(&refused, QStringLiteral("setPetHealthinfo"));
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        // A QPointer, because the clicks below could make the balloon go. The later check then
        // finds null instead of a dangling pointer.
        QPointer<UIBalloonAlertView> balloon = UIBalloonAlertView::balloons().last();
        QCOMPARE(balloon->durationMs(), 12000);
        QTest::qWait(700); // slid in
        QVERIFY(m_window->rect().contains(balloon->geometry()));
        m_window->grab().save(
            TestPaths::artifactDir() + QStringLiteral("/owners_refusal_%1_%2.png").arg(language).arg(tab));

        const QList<QWidget *> covered = controlsUnder(balloon);
        QStringList names;
        for (const QWidget *control : covered)
            names << controlName(control);
        qInfo().noquote() << placeOf(balloon) << "over" << names.join(QStringLiteral(", "));
        // At least one control has to lie under the balloon. With an empty list, the click check
        // below would pass without having tried anything.
        QVERIFY2(!covered.isEmpty(), qPrintable(placeOf(balloon)));
        const QStringList missed = clicksThatMissed(covered);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
        QVERIFY(balloon && balloon->isVisible());

        QWidget *lists = owners->tabBar()->button(UserMain::ManagementTab);
        // Sent to the window at the tab's centre and not to the tab itself, so it takes the way of
        // a real click and meets whatever lies on top.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
            lists->mapTo(m_window.get(), lists->rect().center()));
        QTRY_VERIFY(qobject_cast<UserManagement *>(owners->currentPage()));
        settle();
    }

    // A balloon raised on another page, still shown when the report page
    // comes, moves below the report's buttons: their clicks reach them.
    void balloonFromAnotherPageLeavesTheReportButtons()
    {
        click(menu()[5]);
        settle();
        QCOMPARE(pageClass(), QString("SettingView"));
        const auto back = atScreenRightEdge();
        qDeleteAll(UIBalloonAlertView::balloons());
        UIBalloonAlertView::showMessage(
            QStringLiteral("Please mind that the change of glucose unit applies to every page."), 0, 60000, true, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        // Waits until the balloon rests at the top edge. Its starting place is then known, and
        // being clear of the buttons later means that it has moved.
        QTRY_COMPARE(balloon->y(), 0);

        click(menu()[2]);
        settle();
        QCOMPARE(pageClass(), QString("ViewReportMain"));
        QWidget *page = m_window->currentPage();
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        QVERIFY(UIBalloonAlertView::balloons().contains(balloon) && balloon->isVisible());
        for (const char *name : kHeaderButtons) {
            const auto *target = page->findChild<UiHIconTextButton *>(name);
            QVERIFY(target);
            // Waited for, because the balloon may still be on its way down when the report page is
            // already up.
            QTRY_VERIFY2(
                !balloon->geometry().intersects(QRect(target->mapTo(m_window.get(), QPoint()), target->size())), name);
        }
        headerButtonsTakeClicks(page);
        // Below them, whole, and still in the window.
        QVERIFY(m_window->rect().contains(balloon->geometry()));
        m_window->grab().save(TestPaths::artifactDir() + QStringLiteral("/report_page_balloon_from_settings.png"));
    }

    void fiftiethSettingsClickOpensTheDatabaseFolder()
    {
        // Takes over the desktop's address handling for as long as this test runs, so the folder
        // is recorded and no file manager starts. Its destructor gives the handling back.
        UrlCatcher catcher;
        click(menu()[5]);
        settle();
        auto *settings = qobject_cast<SettingView *>(m_window->currentPage());
        QVERIFY(settings);
        QLabel *debug = settings->findChild<QLabel *>("debug_label");
        // The label is filled from the agent's answer, so its text is waited for. It stays hidden
        // until the fiftieth click.
        QTRY_VERIFY(debug->text().contains(" ^^ "));
        QVERIFY(debug->text().startsWith(m_agent.dbPath()));
        // The click that opened the page does not count. These 49 must open nothing, and the next
        // one, the fiftieth on the page, opens the folder and sets the count back to 0.
        for (int i = 0; i < 49; ++i)
            click(menu()[5]);
        QVERIFY(catcher.opened.isEmpty());
        QVERIFY(debug->isHidden());
        click(menu()[5]);
        QCOMPARE(catcher.opened.size(), 1);
        const QString folder = catcher.opened.first().toLocalFile();
        QVERIFY2(!folder.contains("kanoro.sqlite") && !folder.contains('\\'), qPrintable(folder));
        // Adding the bare file name must give the full path, so the folder has to end in its
        // separator.
        QCOMPARE(folder + "kanoro.sqlite", Settings::instance()->databaseFilePath);
        QVERIFY(!debug->isHidden());
        QCOMPARE(m_window->settingsClickCount(), 0);
        QVERIFY(m_window->grab().save(QDir(TestPaths::artifactDir()).filePath("shell_settings.png")));

        // Leaving and coming back starts a new page and a new count.
        click(menu()[0]);
        click(menu()[5]);
        settle();
        QVERIFY(qobject_cast<SettingView *>(m_window->currentPage()) != settings);
        for (int i = 0; i < 49; ++i)
            click(menu()[5]);
        // Still one address: 49 clicks on the new page do not reach the fifty, so none were
        // carried over from the page before.
        QCOMPARE(catcher.opened.size(), 1);
    }

    void closingTellsTheLocalAgentToExit()
    {
        StubHttpServer &localAgent = m_localAgent;
        localAgent.clearRequests();
        localAgent.setReply("/", 200, R"({"return":{"code":""}})");
        QElapsedTimer clock;
        clock.start();
        // Closing has to happen inside a running event loop, because the exit comes later from
        // that loop. The timers are therefore set up first and fire once exec() starts.
        QTimer::singleShot(0, m_window.get(), [this] {
            m_window->close();
            // Still open: the first close request is refused.
            QVERIFY(m_window->isVisible());
        });
        // A second, impatient close during the wait. It must not end the program early, and it
        // accounts for the second request counted below.
        QTimer::singleShot(300, m_window.get(), [this] { m_window->close(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Ends a run that hangs, with a code of its own, so the comparison with 0 below tells a
        // timeout from a normal exit.
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        const int result = QCoreApplication::exec();
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(result, 0);
        // The lower bound shows that the program waits after the first close and does not quit at
        // once. The upper one shows that it ends by itself, well before the watchdog's five
        // seconds.
        QVERIFY2(elapsed >= 940 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        QVERIFY(!m_window->isVisible());

        // The loop has ended, but the stub may still be reading the second request, so the number
        // is waited for.
        QTRY_COMPARE(localAgent.requests().size(), 2);
        for (const StubHttpServer::Request &request : localAgent.requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.target, QByteArray("/"));
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
            QCOMPARE(request.headers.value("content-length").toInt(), request.body.size());
            // The body has to be compact JSON: no blanks and no line breaks. Its length in bytes
            // must match the header, as checked just above.
            QVERIFY(!request.body.contains(' ') && !request.body.contains('\n'));
            const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(sent, (QJsonObject { { "ver", "1.0" }, { "cmd", "exitKanoro" } }));
        }
        // The configured agent got none of it.
        QVERIFY(m_agent.isRunning());
    }

    void shutdownRequestRunsTheSameHandshake()
    {
        // The old window goes first, so that only the new one can answer the notification and the
        // stub sees a single request.
        m_window.reset();
        MainView window(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StubHttpServer &localAgent = m_localAgent;
        localAgent.clearRequests();
        QElapsedTimer clock;
        QTimer::singleShot(0, &window, [&] {
            // Started inside the callback, so the time counts from the request and leaves out the
            // start of the loop.
            clock.start();
            // As the settings page and the home screen ask, from inside a handler.
            NotificationCenter::postNotification(nullptr, "NOTI_SHUTDOWN_KANORO", Qt::AutoConnection);
            QVERIFY(window.isVisible());
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY2(clock.elapsed() >= 940 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!window.isVisible());
        // One request, because the shutdown was asked for once. The closing test above asks twice
        // and expects two.
        QTRY_COMPARE(localAgent.requests().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(localAgent.requests().first().body).object(),
            (QJsonObject { { "ver", "1.0" }, { "cmd", "exitKanoro" } }));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
