// Birthdays are calendar dates: entered on the profile page in one zone, every
// view shows that date after the computer moved to another (real agent,
// offscreen).
#include "AgentProcess.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UIButton.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UITableView.h"
#include "uikit/UiHIconTextButton.h"
#include "users/Ownermanagement.h"
#include "users/Petmanagement.h"
#include "users/UserInformation.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

// Takes one owner and one pet through a change of time zone. Each data row sets the same birthday
// for both on the profile page under the first zone and checks the text the agent stored. It then
// switches zone and reads the date back from the two list tables, the date search and a new
// profile page. The two records are created once and shared, so each row overwrites the birthdays
// left by the one before. Pages live only within one zone: each is destroyed before the zone
// changes again.
class TestUsersBirthdays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyViewShowsTheEnteredDate_data();
    void everyViewShowsTheEnteredDate();

private:
    // Setting the variable alone is not enough: tzset makes the C library read TZ again, so later
    // local-time conversions use the new zone.
    static void setZone(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }
    // The page once both records of the current owner and pet are in.
    std::unique_ptr<UserInformation> loadedProfile();
    std::unique_ptr<UserManagement> loadedLists();

    AgentProcess m_agent;
    // Declared after m_agent and so destroyed before it, while the agent these settings point to
    // still exists.
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QByteArray m_zone;
    QString m_owner;
    QString m_pet;
};

void TestUsersBirthdays::initTestCase()
{
    // Read before any row calls setZone, because cleanup writes this value back.
    m_zone = qgetenv("TZ");
    QVERIFY(m_agent.start());
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_agent.url().toString());
    // Month names follow the locale the test runs under.
    keys.insert(QStringLiteral("date_format"), QStringLiteral("dd/MMM/yyyy"));
    m_settings = std::make_unique<TempSettings>(keys);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_owner = agent(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Mina" } })
                  .value("owner")
                  .toObject()
                  .value("owner_idx")
                  .toString();
    QVERIFY(!m_owner.isEmpty());
    m_pet = agent(QStringLiteral("addPetinfo"),
        { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", "Bori" }, { "pet_species", "Dog" } })
                .value("pet")
                .toObject()
                .value("pet_idx")
                .toString();
    QVERIFY(!m_pet.isEmpty());
    VetData *vet = VetData::instance();
    // loadedProfile opens the page on the current owner and pet, so no row may start before
    // VetData has arrived at these two.
    QTRY_COMPARE_WITH_TIMEOUT(vet->currentOwnerIdx(), m_owner, AgentProcess::appAnswerMs());
    QTRY_COMPARE_WITH_TIMEOUT(vet->currentPetIdx(), m_pet, AgentProcess::appAnswerMs());
}

// Qt Test runs this after each data row, including one that failed halfway, so a row's zone does
// not reach the next.
void TestUsersBirthdays::cleanup()
{
    setZone(m_zone);
}

std::unique_ptr<UserInformation> TestUsersBirthdays::loadedProfile()
{
    auto page = std::make_unique<UserInformation>(UserInformation::ShowCurrent);
    page->show();
    // The QTRY macros leave with a plain return on failure, which a function returning a pointer
    // cannot do; the void lambda takes that return. A timeout is still recorded as a failure, and
    // the page is returned all the same.
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(page->ownerRecord().owner_idx, m_owner, AgentProcess::appAnswerMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->petRecord().pet_idx, m_pet, AgentProcess::appAnswerMs());
    }();
    return page;
}

std::unique_ptr<UserManagement> TestUsersBirthdays::loadedLists()
{
    auto page = std::make_unique<UserManagement>(nullptr);
    page->resize(1200, 600);
    page->show();
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(page->allOwners().size(), 1, AgentProcess::appAnswerMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->petList().size(), 1, AgentProcess::appAnswerMs());
        // Filled lists do not yet mean built rows, and the caller uses cellAtRow(0) at once.
        QTRY_VERIFY(page->ownerTable()->tableView()->cellAtRow(0));
        QTRY_VERIFY(page->petTable()->tableView()->cellAtRow(0));
    }();
    return page;
}

void TestUsersBirthdays::everyViewShowsTheEnteredDate_data()
{
    QTest::addColumn<QByteArray>("entered"); // the zone the dates are entered in
    QTest::addColumn<QByteArray>("viewed"); // the zone they are looked at in
    QTest::addColumn<QDate>("date");
    // Midnight of 1 March in Seoul is noon of 29 February in Santiago, so a birthday kept as an
    // instant would show a day early.
    QTest::newRow("Seoul to Santiago") << QByteArray("Asia/Seoul") << QByteArray("America/Santiago")
                                       << QDate(2024, 3, 1);
    // The day has no midnight in Santiago; its first instant is 01:00.
    QTest::newRow("Santiago to Honolulu")
        << QByteArray("America/Santiago") << QByteArray("Pacific/Honolulu") << QDate(2024, 9, 8);
    // Here the viewing zone lacks that midnight, and midnight in Berlin is still 18:00 on 7
    // September in Santiago.
    QTest::newRow("Berlin to Santiago") << QByteArray("Europe/Berlin") << QByteArray("America/Santiago")
                                        << QDate(2024, 9, 8);
    // Midnight in Auckland, at UTC+13, is noon of the day before in Berlin.
    QTest::newRow("Auckland to Berlin") << QByteArray("Pacific/Auckland") << QByteArray("Europe/Berlin")
                                        << QDate(2024, 3, 1);
    // The day an hour comes twice.
    QTest::newRow("Berlin stays") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin") << QDate(2024, 10, 27);
}

void TestUsersBirthdays::everyViewShowsTheEnteredDate()
{
    QFETCH(QByteArray, entered);
    QFETCH(QByteArray, viewed);
    QFETCH(QDate, date);

    setZone(entered);
    {
        std::unique_ptr<UserInformation> page = loadedProfile();
        for (const char *name : { "birthdayEdit_owner", "birthdayEdit_pet" }) {
            // Through another day, so the date is written anew in this zone.
            page->findChild<QDateEdit *>(QLatin1String(name))->setDate(date.addDays(1));
            // Two neighbouring rows share 8 September 2024, and a QDateEdit given the date it
            // already holds signals no change.
            page->findChild<QDateEdit *>(QLatin1String(name))->setDate(date);
        }
        QVERIFY(page->saveButton()->isEnabled());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        const QString text = date.toString(Qt::ISODate);
        // Polled, as the click does not wait for the agent. The stored text must be the bare date,
        // such as 2024-03-01, with no time or zone.
        QTRY_COMPARE_WITH_TIMEOUT(agent(QStringLiteral("getPetinfo"), { { "pet_idx", m_pet } })
                                      .value("pet")
                                      .toObject()
                                      .value("pet_birthday")
                                      .toString(),
            text, AgentProcess::appAnswerMs());
        // Asked once without retrying, so the owner's birthday must be stored by the time the
        // pet's can be read.
        QCOMPARE(agent(QStringLiteral("getOwnerinfo"), { { "owner_idx", m_owner } })
                     .value("owner")
                     .toObject()
                     .value("owner_birthday")
                     .toString(),
            text);
        QTRY_VERIFY_WITH_TIMEOUT(!page->saveButton()->isEnabled(), AgentProcess::appAnswerMs());
        QTest::qWait(100);
    }

    setZone(viewed);
    const QString shown = date.toString(Settings::instance()->getDateFormat());
    {
        std::unique_ptr<UserManagement> lists = loadedLists();
        auto *owner = qobject_cast<ManageTableRow *>(lists->ownerTable()->tableView()->cellAtRow(0));
        auto *pet = qobject_cast<ManageTableRow *>(lists->petTable()->tableView()->cellAtRow(0));
        QVERIFY(owner && pet);
        // The slash in a zone name would act as a folder separator, so America/Santiago becomes
        // America_Santiago. Rows with the same viewing zone overwrite each other's picture.
        lists->grab().save(TestPaths::artifactDir() + QStringLiteral("/birthdays_")
            + QString::fromLatin1(viewed).replace('/', '_') + QStringLiteral(".png"));
        QCOMPARE(owner->text(1), shown);
        QCOMPARE(pet->text(2), shown);

        // The date search finds the owner on that day and no other.
        lists->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(lists->allOwners().size(), 1, AgentProcess::appAnswerMs());
        // Searches a range of one day and counts at once, so the filtering must be done when the
        // click returns.
        const auto found = [&](const QDate &day) {
            lists->calendarView()->setRange(day, day);
            QTest::mouseClick(lists->searchButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            return lists->ownerList().size();
        };
        QCOMPARE(found(date), 1);
        // The day before is where a date shifted westward would land, 29 February for the first
        // row.
        QCOMPARE(found(date.addDays(-1)), 0);
        QTest::qWait(100);
    }
    std::unique_ptr<UserInformation> page = loadedProfile();
    QCOMPARE(page->findChild<QDateEdit *>(QStringLiteral("birthdayEdit_owner"))->date(), date);
    QCOMPARE(page->findChild<QDateEdit *>(QStringLiteral("birthdayEdit_pet"))->date(), date);
    QTest::qWait(100);
}

QTEST_MAIN(TestUsersBirthdays)
#include "tst_users_birthdays.moc"
