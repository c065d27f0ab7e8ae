// Keys typed while the waiting overlay lies over a form: another program holds
// the database's write lock (a second connection), so a save waits; meanwhile
// the user clicks the field, tabs to it, selects it, types and presses Save
// again, all through the window as a keyboard and a pointer reach it. The form
// must not change in silence: what it shows after the answer is what was
// stored, and the second Save sent nothing. Stored values are read back from
// the agent.
#include "../manualentry/ManualEntryFixture.h"
#include "DatabaseWriter.h"
#include "health/TestTimeRules.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "health/UserTestSchedule.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "shell/MainView.h"
#include "shell/SettingView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"

#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <functional>

namespace {

enum class Page { ManualEntry, ReadingEdit, Profile, Health, Schedule, Settings };

// What a row works on, found once its page is open.
struct Form {
    QPointer<QLineEdit> field;
    QPointer<QWidget> save;
    // Where a field that takes no keys is stepped instead.
    QPointer<QWidget> stepper;
    QString command;
    // The value of the field as the agent stores it now.
    std::function<QString()> stored;
};

QWindow *windowOf(QWidget *widget)
{
    return widget->window()->windowHandle();
}

// A click where the widget lies, delivered to its window: it lands on
// whatever lies on top there.
void clickThroughWindow(QWidget *widget)
{
    QWidget *top = widget->window();
    QTest::mouseClick(windowOf(widget), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

void typeThroughWindow(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// A stored value as the agent's answer to cmd carries it in block.
std::function<QString()> storedValue(
    AgentProcess &agent, const QString &cmd, const QJsonObject &params, const char *block, const QString &key)
{
    return [&agent, cmd, params, block, key] {
        return agent.command(cmd, params).value(QLatin1String(block)).toObject().value(key).toString();
    };
}

UIAlertView *shownOverlayOn(QWidget *top)
{
    for (UIAlertView *overlay : top->findChildren<UIAlertView *>()) {
        if (overlay->isVisible())
            return overlay;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Page)

class TestKeysUnderCover : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keysUnderTheOverlayLeaveTheForm_data();
    void keysUnderTheOverlayLeaveTheForm();

private:
    // Opens the row's page through the window's menus; for Settings the
    // opening itself waits on the agent, and `open` is that step.
    Form openPage(Page page, std::function<void()> *open);
    void openMenu(int entry);
    bool openTab(UserMain::Tab tab);
    UserMain *section() const { return qobject_cast<UserMain *>(m_window->currentPage()); }
    template <typename T> T *page() const
    {
        UserMain *users = section();
        return users ? qobject_cast<T *>(users->currentPage()) : nullptr;
    }
    void settle()
    {
        f.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // No overlay left, and a click on a menu button lands on that button.
    void windowIsFree();

    ManualEntryFixture f;
    BalloonLog m_balloons;
    std::unique_ptr<MainView> m_window;
    QPointer<ManualinputDialog> m_dialog;
};

void TestKeysUnderCover::initTestCase()
{
    QVERIFY(f.start());
    QCOMPARE(AgentProcess::code(seed::upload(
                 f.agent, { seed::reading(f.pet, QStringLiteral("120"), QStringLiteral("2026-12-01 07:00:00")) })),
        QString());
    m_window = std::make_unique<MainView>(nullptr);
    m_window->setStyleSheet(Settings::instance()->styleSheet());
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    settle();
}

void TestKeysUnderCover::cleanupTestCase()
{
    delete m_dialog;
    m_window.reset();
    ManualEntryFixture::clearBalloons();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestKeysUnderCover::cleanup()
{
    delete m_dialog;
    settle();
    m_window->activateWindow();
}

void TestKeysUnderCover::openMenu(int entry)
{
    clickThroughWindow(m_window->menuButtons().at(entry));
    settle();
}

bool TestKeysUnderCover::openTab(UserMain::Tab tab)
{
    openMenu(1);
    if (!section())
        return false;
    section()->valueChanged(tab);
    settle();
    return true;
}

void TestKeysUnderCover::windowIsFree()
{
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(UIAlertView::liveOverlays().isEmpty(), AgentProcess::appAnswerMs());
    QVERIFY2(!shownOverlayOn(m_window.get()), "an overlay still covers the window");
    UIButton *target = m_window->menuButtons().at(0);
    QWidget *hit = m_window->childAt(target->mapTo(m_window.get(), target->rect().center()));
    QVERIFY2(hit == target || target->isAncestorOf(hit),
        qPrintable(QStringLiteral("a click lands on %1").arg(hit ? hit->metaObject()->className() : "nothing")));
}

Form TestKeysUnderCover::openPage(Page which, std::function<void()> *open)
{
    const QString pet = f.pet;
    AgentProcess &agent = f.agent;
    Form form;
    switch (which) {
    case Page::ManualEntry: {
        openMenu(4);
        auto *entry = qobject_cast<Manuallnput *>(m_window->currentPage());
        if (!entry)
            return form;
        form = { entry->findChild<QLineEdit *>("glucoseValueLineEdit"), entry->saveButtonWidget(), nullptr,
            QStringLiteral("addGlucose"), [this] {
                QStringList values;
                for (const QJsonObject &r : f.stored())
                    values << r.value("glucose_data").toString();
                return values.join(QLatin1Char('|'));
            } };
        break;
    }
    case Page::ReadingEdit: {
        const QJsonObject reading = f.stored().first();
        const QString idx = reading.value("idx").toString();
        m_dialog = new ManualinputDialog(reading, nullptr);
        m_dialog->show();
        if (!QTest::qWaitForWindowExposed(m_dialog))
            return form;
        m_dialog->activateWindow();
        settle();
        form = { m_dialog->findChild<QLineEdit *>("glucoseValueLineEdit"), m_dialog->saveButtonWidget(), nullptr,
            QStringLiteral("setGlucose"), [this, idx] {
                for (const QJsonObject &r : f.stored()) {
                    if (r.value("idx").toString() == idx)
                        return r.value("glucose_data").toString();
                }
                return QString();
            } };
        break;
    }
    case Page::Profile: {
        if (!openTab(UserMain::ProfileTab))
            return form;
        UserInformation *profile = page<UserInformation>();
        if (!profile)
            return form;
        form = { profile->findChild<QLineEdit *>("lineEdit_pet_color"), profile->saveButton(), nullptr,
            QStringLiteral("setPetinfo"),
            storedValue(agent, QStringLiteral("getPetinfo"), { { "pet_idx", pet } }, "pet", "pet_color") };
        break;
    }
    case Page::Health: {
        if (!openTab(UserMain::HealthTab))
            return form;
        UserHealth *health = page<UserHealth>();
        if (!health)
            return form;
        form = { health->form()->userweightEdit, health->saveButton(), nullptr, QStringLiteral("setHealthinfo"),
            storedValue(agent, QStringLiteral("getHealthinfo"), { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } },
                "healthinfo", "weight") };
        break;
    }
    case Page::Schedule: {
        if (!openTab(UserMain::ScheduleTab))
            return form;
        UserTestSchedule *schedule = page<UserTestSchedule>();
        if (!schedule || !QTest::qWaitFor([&] { return schedule->loadedPet() == pet; }, AgentProcess::appAnswerMs()))
            return form;
        // Its times are stepped with the buttons; the fields take no keys.
        form = { schedule->minuteBoxes().at(0)->edit(), schedule->saveButton(),
            schedule->minuteBoxes().at(0)->upButton(), QStringLiteral("setTestschedule"),
            [time = storedValue(agent, QStringLiteral("getTestschedule"), { { "pet_idx", pet } }, "testschedule",
                 QLatin1String(TestSchedule::slotKey(0)))] { return time().section(QLatin1Char(':'), 1); } };
        break;
    }
    case Page::Settings:
        // The page asks the agent about itself as it opens, under the overlay.
        openMenu(0);
        *open = [this] { clickThroughWindow(m_window->menuButtons().at(5)); };
        form.command = QStringLiteral("getAgentinfo");
        form.stored = [] { return QString(); };
        return form;
    }
    if (form.save)
        *open = [save = form.save] { clickThroughWindow(save); };
    return form;
}

void TestKeysUnderCover::keysUnderTheOverlayLeaveTheForm_data()
{
    QTest::addColumn<Page>("page");
    // Typed before Save, then under the overlay.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // What the form shows once the answer came; null: what it showed under
    // the overlay.
    QTest::addColumn<QString>("shownAfter");
    // What the agent holds then; "<shown>": what the form showed under the
    // overlay; null: what it held before.
    QTest::addColumn<QString>("storedAfter");
    // Whether the user clicks the field under the overlay before the keys
    // (the click lands on the overlay); without it, the keys go wherever the
    // window's keyboard went as the overlay showed.
    QTest::addColumn<bool>("click");

    QTest::newRow("manual entry") << Page::ManualEntry << "430"
                                  << "431"
                                  << ""
                                  << "430|120" << true;
    QTest::newRow("manual entry, no click") << Page::ManualEntry << "432"
                                            << "433"
                                            << ""
                                            << "432|430|120" << false;
    QTest::newRow("reading edit") << Page::ReadingEdit << "140"
                                  << "141"
                                  << "<closed>"
                                  << "140" << true;
    QTest::newRow("profile") << Page::Profile << "brown"
                             << "black"
                             << "brown"
                             << "brown" << true;
    QTest::newRow("health") << Page::Health << "12"
                            << "13"
                            << "12"
                            << "12" << true;
    QTest::newRow("health, no click") << Page::Health << "14"
                                      << "15"
                                      << "14"
                                      << "14" << false;
    QTest::newRow("test schedule") << Page::Schedule << ""
                                   << "45" << QString() << "<shown>" << true;
    QTest::newRow("settings") << Page::Settings << ""
                              << "55" << QString() << QString() << true;
}

void TestKeysUnderCover::keysUnderTheOverlayLeaveTheForm()
{
    QFETCH(Page, page);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, shownAfter);
    QFETCH(QString, storedAfter);
    QFETCH(bool, click);

    std::function<void()> open;
    Form form = openPage(page, &open);
    QVERIFY(open);
    windowIsFree();
    if (form.stepper) {
        clickThroughWindow(form.stepper);
    } else if (form.field) {
        QVERIFY(form.field->isEnabled() && !form.field->isReadOnly());
        clickThroughWindow(form.field);
        QTest::keyClick(windowOf(form.field), Qt::Key_A, Qt::ControlModifier);
        typeThroughWindow(windowOf(form.field), first);
        QCOMPARE(form.field->text(), first);
    }
    const QString storedBefore = form.stored();
    m_balloons.clear();
    f.proxy.commands.clear();

    // Another program's write lock: a save waits for it at the agent. A read
    // does not, so the proxy keeps Settings' question as long as it takes.
    const bool writes = page != Page::Settings;
    DatabaseWriter other(f.agent.dbPath());
    QVERIFY(other.isOpen());
    if (writes)
        QVERIFY(other.lock());
    bool typed = false;
    QString shownUnder;
    bool covered = false;
    const auto underTheOverlay = [&] {
        auto releaseLock = qScopeGuard([&] {
            other.release();
            typed = true;
        });
        if (page == Page::Settings)
            form.field = m_window->currentPage()->findChild<QLineEdit *>("hypoglycemiaLineEdit");
        QVERIFY(form.field);
        QWidget *top = form.field->window();
        covered = shownOverlayOn(top) != nullptr;
        shownUnder = form.field->text();
        QWindow *window = windowOf(form.field);
        if (click)
            clickThroughWindow(form.field);
        if (click && form.stepper)
            clickThroughWindow(form.stepper);
        // Tab along the window until the field has the keys, as far as it goes.
        for (int i = 0; i < 60 && top->focusWidget() != form.field; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeThroughWindow(window, second);
        if (form.save)
            clickThroughWindow(form.save);
    };
    f.proxy.replyOverride = [&](const QJsonObject &command) {
        if (typed || command.value("cmd").toString() != form.command)
            return QByteArray();
        // Run while the agent waits for the lock, from the proxy's own wait.
        QTimer::singleShot(300, underTheOverlay);
        if (!writes)
            (void)QTest::qWaitFor([&] { return typed; }, 10000);
        return QByteArray();
    };
    auto noOverride = qScopeGuard([this] { f.proxy.replyOverride = nullptr; });
    open();
    QTRY_VERIFY_WITH_TIMEOUT(typed, AgentProcess::appAnswerMs());
    QVERIFY2(covered, "the overlay was not up while the user typed");
    settle();

    QCOMPARE(f.proxy.commandsNamed(form.command).size(), 1);
    if (storedAfter == QLatin1String("<shown>"))
        storedAfter = shownUnder;
    QCOMPARE(form.stored(), storedAfter.isNull() ? storedBefore : storedAfter);
    if (shownAfter == QLatin1String("<closed>")) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, AgentProcess::appAnswerMs());
    } else {
        QVERIFY(form.field);
        QCOMPARE(form.field->text(), shownAfter.isNull() ? shownUnder : shownAfter);
        // The keys are the page's again (where to, the page may decide as it
        // reloads; the overlays' own test follows them back).
        QVERIFY(!qobject_cast<UIAlertView *>(form.field->window()->focusWidget()));
    }
    if (page == Page::ManualEntry)
        QCOMPARE(m_balloons.last(), QStringLiteral("New glucose data added successfully."));
    windowIsFree();
}

QTEST_MAIN(TestKeysUnderCover)
#include "tst_keys_under_cover.moc"
