// The logbook follows a schedule changed on the test schedule page: the agent
// sorts readings into slots by the pet's test times, and the logbook header
// captions its columns with them.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "health/UserTestSchedule.h"
#include "logbook/LogBook1Model.h"
#include "logbook/LogBook1TableViewHeader.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiSpinbox.h"

#include <QJsonArray>
#include <QLabel>
#include <QTranslator>
#include <QtTest>
#include <ctime>

// Uploads one glucose reading to a live agent process and checks that the slot it is filed under
// moves when the morning test time is changed through UserTestSchedule. initTestCase creates the
// owner, the pet and the reading and selects the pet; slotsFollowTheSchedule builds on that state
// and reads the slots through loggedSlots before and after the page saves. The new time is then
// looked for in the column captions of LogBook1TableViewHeader.
class TestHealthLogbook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void slotsFollowTheSchedule();

private:
    // The slot codes of the pet's one reading day, as the logbook arranges them.
    QStringList loggedSlots();

    // Declared before m_settings, so the settings are destroyed first, while the agent they point
    // to still exists.
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QString m_pet;
};

void TestHealthLogbook::initTestCase()
{
    // The reading below carries +02:00, Berlin's offset in May, so 08:30 is the local time in this
    // zone as well.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    const QString owner
        = m_agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } })
              .value("owner")
              .toObject()
              .value("owner_idx")
              .toString();
    m_pet = m_agent
                .command("addPetinfo",
                    { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Rex" }, { "pet_species", "Dog" },
                        { "pet_sex", "M" } })
                .value("pet")
                .toObject()
                .value("pet_idx")
                .toString();
    QVERIFY(!m_pet.isEmpty());
    const QJsonObject reading { { "pet_idx", m_pet }, { "glucose_data", "120" }, { "glucose_unit", "mg/dL" },
        { "time", "2024-05-20T08:30:00+02:00" }, { "dDate", "" }, { "manual", "Y" } };
    m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", QJsonArray { reading } } });
    // The pet list arrives asynchronously; row 0 can be selected only once the count has reached
    // 1.
    VetData::instance();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->petCount(), 1, AgentProcess::appAnswerMs());
    VetData::instance()->setCurrentPetIndex(0);
}

QStringList TestHealthLogbook::loggedSlots()
{
    LogBook1Model model;
    model.petIdx = m_pet;
    QSignalSpy loaded(&model, &LogBook1Model::dataLoaded);
    model.getLogbook1(nullptr, nullptr);
    // A timeout or a day count other than 1 gives an empty list, so the caller's comparison fails
    // and dayAt(0) is not called without a day.
    if (!loaded.wait(AgentProcess::appAnswerMs()) || model.dayCount() != 1)
        return {};
    return model.dayAt(0).keys();
}

void TestHealthLogbook::slotsFollowTheSchedule()
{
    // 08:30 is a morning reading while the morning test is at 07:00.
    QCOMPARE(loggedSlots(), QStringList { "bb" });

    UserTestSchedule page(nullptr);
    page.show();
    // Waits for the stored schedule, because the presses below have to start from 07:00.
    QTRY_COMPARE_WITH_TIMEOUT(page.loadedPet(), m_pet, AgentProcess::appAnswerMs());
    QCOMPARE(page.schedule().times[0], QString("07:00"));
    // Two presses of one hour each: 07:00, 08:00, 09:00.
    QTest::mouseClick(page.hourBoxes().at(0)->upButton(), Qt::LeftButton);
    QTest::mouseClick(page.hourBoxes().at(0)->upButton(), Qt::LeftButton);
    QTest::mouseClick(page.saveButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Polls the agent, since the click returns before the new time is stored.
    QTRY_COMPARE_WITH_TIMEOUT(m_agent.command("getTestschedule", { { "pet_idx", m_pet } })
                                  .value("testschedule")
                                  .toObject()
                                  .value("before_breakfast_work")
                                  .toString(),
        QString("09:00"), AgentProcess::appAnswerMs());

    // Now the morning test is at 09:00: 08:30 still belongs to the night.
    QCOMPARE(loggedSlots(), QStringList { "sl" });

    LogBook1TableViewHeader header;
    QTRY_COMPARE_WITH_TIMEOUT(
        header.schedule().times[0], LogBook1TableViewHeader::formatScheduleTime("09:00"), AgentProcess::appAnswerMs());
    // timeRangeMode is static and may hold either value here; the captions show times once it is
    // not 0.
    if (LogBook1TableViewHeader::timeRangeMode == 0)
        header.toggleTitleMode();
    QVERIFY(header.titleLabel(1)->text().startsWith(LogBook1TableViewHeader::formatScheduleTime("09:00")));
    // The slots form a ring: the last one runs until the morning test, so the same time opens
    // title 1 and closes title 5.
    QVERIFY(header.titleLabel(5)->text().endsWith(LogBook1TableViewHeader::formatScheduleTime("09:00")));
}

QTEST_MAIN(TestHealthLogbook)
#include "tst_health_logbook.moc"
