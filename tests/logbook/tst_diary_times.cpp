// The diary list's times under the system locale the test runs in (fa_IR
// writes a word of nine letters beside the hour, in Persian digits, right to
// left), against the real agent, in the application's style.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/UserDiaryList.h"
#include "ui_DiarylistTableviewCell.h"
#include "ui_DiarylistTableviewHeader.h"
#include "uikit/UITableView.h"

#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// The agent, the settings and the readings are set up once and shared by the rows of the table;
// each row builds its own window and list under another time format.
class TestDiaryTimes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void timesShowWhole_data();
    void timesShowWhole();

private:
    // Members are destroyed in reverse order, so the settings that name the agent's address go
    // before the agent itself.
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    // Kept in rising order, because the expected texts are found by counting back from the end.
    // The times take in both sides of noon and the first and last hour of the day.
    const QList<QTime> m_times { QTime(0, 5), QTime(9, 30), QTime(12, 59), QTime(21, 45), QTime(23, 58) };
};

void TestDiaryTimes::initTestCase()
{
    // The readings are made from local times, so the zone has to be set from outside before the
    // run.
    QVERIFY2(!qEnvironmentVariableIsEmpty("TZ"), "the test runs in a pinned time zone");
    // The run under LANG=fa_IR must meet the Persian times it is for.
    if (qgetenv("LANG").startsWith("fa_IR"))
        QCOMPARE(QLocale::system().language(), QLocale::Persian);
    QVERIFY(m_agent.start());
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_agent.url().toString());
    keys.insert(QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd"));
    keys.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    // The settings with the agent's address have to be in place before VetData is first used
    // below.
    m_settings = std::make_unique<TempSettings>(keys);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    // The owner comes first because the pet is stored with the owner's index, which the agent
    // hands out in its reply.
    const QString owner = m_agent
                              .command(QStringLiteral("addOwnerinfo"),
                                  { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    const QString pet = m_agent
                            .command(QStringLiteral("addPetinfo"),
                                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Bello" },
                                    { "pet_species", "Dog" }, { "pet_sex", "M" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    // A failed command ends in an empty text after the chain of lookups, so this one check covers
    // it for the pet.
    QVERIFY(!pet.isEmpty());
    for (const QTime &time : m_times) {
        const QJsonObject reply = m_agent.command(QStringLiteral("addGlucose"),
            { { "pet_idx", pet }, { "glucose_data", "120" }, { "glucose_unit", "mg/dL" },
                { "time", Settings::toIsoDateTimeString(QDateTime(QDate(2026, 3, 3), time, Qt::LocalTime)) },
                { "dDate", "" }, { "manual", "Y" }, { "memo", "walk" } });
        QCOMPARE(AgentProcess::code(reply), QString());
    }
    // The first call creates the shared object. Its pets arrive through the event loop, so the
    // count is waited for before a pet is chosen.
    VetData::instance();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petCount() == 1, 10000);
    VetData::instance()->setCurrentPetIndex(0);
}

// The half-day text stands before the hour, after it or not at all, since its place and width
// decide whether the time fits.
void TestDiaryTimes::timesShowWhole_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : { "hh:mm", "AP h:mm", "h:mm AP", "ap h:mm", "h:mm ap" })
        QTest::newRow(format) << format;
}

// Every row shows its time whole inside its column, hour included, and the
// column lies under its heading.
void TestDiaryTimes::timesShowWhole()
{
    QFETCH(QString, format);
    Settings::instance()->setValue(QStringLiteral("time_format"), format);
    QWidget window;
    // Fonts and margins from the application's style change the widths measured below.
    window.setStyleSheet(Settings::instance()->styleSheet());
    auto *layout = new QVBoxLayout(&window);
    auto *diary = new UserDiaryList;
    layout->addWidget(diary);
    window.resize(900, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    diary->setDateRange(nullptr, nullptr, nullptr, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(diary->numberOfRows() == m_times.size(), 10000);
    // The row count can be right before the last row has its cell, and the loop below needs each
    // cell.
    QTRY_VERIFY(diary->tableView()->cellAtRow(m_times.size() - 1));
    // Lets pending layout work finish, so that the positions and widths are final.
    QCoreApplication::processEvents();
    // One picture per locale is enough; the locale in its name keeps runs from overwriting each
    // other.
    if (format == QLatin1String("AP h:mm")) {
        window.grab().save(
            TestPaths::artifactDir() + QStringLiteral("/diary_times_%1.png").arg(QLocale::system().name()));
    }

    const auto *header = diary->findChild<DiarylistTableviewHeader *>();
    QVERIFY(header);
    const QLabel *heading = header->form()->label1;
    for (int r = 0; r < m_times.size(); ++r) {
        auto *cell = qobject_cast<DiarylistTableviewCell *>(diary->tableView()->cellAtRow(r));
        QVERIFY(cell);
        const QLabel *time = cell->form()->timeLabel;
        // Newest first.
        const QString expected = QLocale::system().toString(m_times.at(m_times.size() - 1 - r), format);
        QCOMPARE(time->text(), expected);
        // The text is measured in the label's own font, as a label would cut off what is wider
        // than its contents.
        const int advance = time->fontMetrics().horizontalAdvance(time->text());
        QVERIFY2(advance <= time->contentsRect().width(),
            qPrintable(
                QStringLiteral("%1: %2 px in %3 px").arg(time->text()).arg(advance).arg(time->contentsRect().width())));
        // Cell and heading have different parents, so both positions are mapped to the window
        // before they are compared.
        QCOMPARE(time->mapTo(&window, QPoint()).x(), heading->mapTo(&window, QPoint()).x());
        QCOMPARE(time->width(), heading->width());
    }
}

QTEST_MAIN(TestDiaryTimes)
#include "tst_diary_times.moc"
