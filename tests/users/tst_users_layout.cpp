// The owners-and-pets section inside the real main window at its real size,
// against the real agent: everything a user reads must fit where it is shown.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "shell/ContentView.h"
#include "shell/MainView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIIconButton.h"
#include "uikit/UITabButtonView.h"
#include "uikit/UiRadioButton.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

// Measures the owners-and-pets section in a shown main window, with one owner and one pet saved
// through an agent process beforehand. initTestCase() builds that state once and leaves the
// profile page open; the test slots only look at it, so they don't depend on each other's order.
// Widgets are looked up afresh through section() and profile(), and positions are compared in
// window coordinates. Text checks set the advance width of the shown text against the room its
// widget leaves for it.
class TestUsersLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ownersPageFitsTheMainWindow();
    void tabsFitTheContentArea();
    void dateEditsShowTheWholeDate();
    void radioCaptionsFit();

private:
    // Null while the main window shows another page. profile() uses the result unchecked, so a
    // test must have the section open before it calls profile().
    UserMain *section() const { return qobject_cast<UserMain *>(m_window->currentPage()); }
    UserInformation *profile() const { return qobject_cast<UserInformation *>(section()->currentPage()); }
    // Widgets with different parents can only be compared in one coordinate system; mapTo() needs
    // the window to be an ancestor of w.
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(m_window.get(), QPoint(0, 0)), w->size()); }

    // Members are destroyed in reverse order: a window still alive goes first, then the settings,
    // and the agent last.
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<MainView> m_window;
};

void TestUsersLayout::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    // The C library takes over the changed TZ here, so dates don't depend on the zone of the
    // machine.
    tzset();
    QVERIFY(m_agent.start());
    // The agent must be running by now, as its address goes into the settings.
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    loadTranslator();

    // Digits that run wide, on both date edits.
    const QJsonObject owner = m_agent.command(QStringLiteral("addOwnerinfo"),
        { { "owner_idx", "" }, { "owner_name", "Alpha Kennel" }, { "owner_gender", "F" },
            { "owner_birthday", "2008-08-28" } });
    // A missing object or key reads as an empty string, so the next check also catches a refused
    // owner before a pet is saved under it.
    const QString ownerIdx = owner.value("owner").toObject().value("owner_idx").toString();
    QVERIFY(!ownerIdx.isEmpty());
    const QJsonObject pet = m_agent.command(QStringLiteral("addPetinfo"),
        { { "pet_idx", "" }, { "owner_idx", ownerIdx }, { "pet_name", "Bella" }, { "pet_species", "Dog" },
            { "pet_sex", "F" }, { "pet_birthday", "2020-12-28" } });
    QVERIFY2(AgentProcess::code(pet).isEmpty(), qPrintable(AgentProcess::code(pet)));

    m_window = std::make_unique<MainView>(nullptr);
    m_window->setStyleSheet(Settings::instance()->styleSheet());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The fits measured below hold for this window size only.
    QCOMPARE(m_window->size(), QSize(1000, 670));
    VetData::instance();
    // Data arrives after the window is shown, so both conditions are polled instead of checked
    // once.
    QTRY_VERIFY(VetData::instance()->petCount() != 0);
    QTRY_VERIFY(m_window->menuButtons().at(2)->isEnabled());

    QTest::mouseClick(m_window->menuButtons().at(1), Qt::LeftButton);
    QVERIFY(section());
    QVERIFY(profile());
    // The page exists before its fields are filled; the owner's name shows that the record has
    // arrived.
    QTRY_COMPARE(profile()->findChild<QLineEdit *>("userNameEdit")->text(), QString("Alpha Kennel"));
    QTest::qWait(300);
    // Removes widgets still queued by deleteLater(), which findChildren() could otherwise return
    // in the tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window->grab().save(QDir(TestPaths::artifactDir()).filePath("users_owners_page.png")));
}

void TestUsersLayout::cleanupTestCase()
{
    // The window goes before the balloons still listed, and deletions queued on the way are
    // carried out last, while agent and settings still exist.
    m_window.reset();
    qDeleteAll(UIBalloonAlertView::balloons());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestUsersLayout::ownersPageFitsTheMainWindow()
{
    const QRect area = inWindow(m_window->contentView());
    // QRect::right() is left + width - 1, so in a window 1000 wide the last column is 999.
    QCOMPARE(area.right(), m_window->width() - 1);
    QVERIFY2(area.contains(inWindow(section())),
        qPrintable(QStringLiteral("section %1 wide in a content area %2 wide").arg(section()->width()).arg(area.width())));
    QVERIFY(area.contains(inWindow(profile())));
}

void TestUsersLayout::tabsFitTheContentArea()
{
    const QRect area = inWindow(m_window->contentView());
    const QList<UIIconButton *> tabs = section()->tabBar()->findChildren<UIIconButton *>();
    QCOMPARE(tabs.size(), 4);
    for (const UIIconButton *tab : tabs) {
        QVERIFY2(area.contains(inWindow(tab)),
            qPrintable(QStringLiteral("tab at %1 to %2").arg(inWindow(tab).left()).arg(inWindow(tab).right())));
        // The icon and the title are drawn inside the tab, not cut at its edges.
        QVERIFY2(tab->contentWidth() <= tab->width(),
            qPrintable(QStringLiteral("needs %1, has %2").arg(tab->contentWidth()).arg(tab->width())));
    }
    QCOMPARE(section()->tabBar()->height(), 70);
}

void TestUsersLayout::dateEditsShowTheWholeDate()
{
    for (const char *name : { "birthdayEdit_owner", "birthdayEdit_pet" }) {
        auto *edit = profile()->findChild<QDateEdit *>(name);
        QVERIFY(edit);
        QCOMPARE(edit->size(), QSize(123, 29));
        // The date edit draws its text in an inner line edit, which is what has to be measured.
        QLineEdit *line = edit->findChild<QLineEdit *>();
        QVERIFY(line);
        QCOMPARE(line->text(), edit->date().toString(Settings::instance()->getDateFormat()));
        // Two digits each for day and month, four for the year and two separators make ten.
        QCOMPARE(line->text().size(), 10);
        // What QLineEdit keeps for text: its contents less the text margins and
        // its own two pixels on either side.
        const QMargins margins = line->textMargins();
        const int room = line->contentsRect().width() - margins.left() - margins.right() - 4;
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= room,
            qPrintable(QStringLiteral("%1: %2 needs %3, has %4")
                           .arg(name, line->text())
                           .arg(line->fontMetrics().horizontalAdvance(line->text()))
                           .arg(room)));
        // The arrows stay clear of the text.
        QVERIFY(inWindow(line).right() < inWindow(edit).right() - 15);
    }
}

void TestUsersLayout::radioCaptionsFit()
{
    const QList<UiRadioButton *> radios = profile()->findChildren<UiRadioButton *>();
    QVERIFY(radios.size() >= 8);
    QStringList seen;
    for (const UiRadioButton *radio : radios) {
        const QLabel *caption = radio->captionLabel();
        if (caption->text().isEmpty())
            continue;
        seen << caption->text();
        QVERIFY(inWindow(radio).contains(inWindow(caption)));
        const int needed = caption->fontMetrics().horizontalAdvance(caption->text());
        QVERIFY2(needed <= caption->contentsRect().width(),
            qPrintable(QStringLiteral("%1 needs %2, has %3").arg(caption->text()).arg(needed).arg(caption->width())));
    }
    // Empty captions are skipped above, so this proves that a long caption was really measured.
    QVERIFY(seen.contains(QStringLiteral("Female(N.)")));
}

QTEST_MAIN(TestUsersLayout)
#include "tst_users_layout.moc"
