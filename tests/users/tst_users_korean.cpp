// Owners and pets in Korean, as pictures for people to look at: every sex
// option and every sex text of the pet list is shown whole, in English too;
// the list names the species in Korean.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "uikit/UITableView.h"
#include "uikit/UiRadioButton.h"
#include "users/Petmanagement.h"
#include "users/UserMain.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QLabel>
#include <QtTest>
#include <memory>

class TestUsersKorean : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sexOptionsAreWhole();
    void petListTextsFit();

private:
    // Fails when a label shows less than its text.
    static bool textFits(const QLabel *label, QString *why)
    {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        *why = QStringLiteral("\"%1\" needs %2, has %3")
                   .arg(label->text())
                   .arg(needed)
                   .arg(label->contentsRect().width());
        return needed <= label->contentsRect().width();
    }

    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    UserMain *m_section = nullptr;
};

void TestUsersKorean::initTestCase()
{
    QVERIFY(m_agent.start());
    const QString owner = seed::addOwner(m_agent, QString::fromUtf8("김민지"));
    // The sexes with the longest texts.
    for (const char *sex : { "FS", "MN" }) {
        m_agent.command(QStringLiteral("addPetinfo"),
            { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", QString::fromUtf8("초코") },
                { "pet_species", "Dog" }, { "pet_sex", sex } });
    }
    auto keys = TempSettings::externalAgent(m_agent.url().toString());
    keys.insert("language_type", "ko_KR");
    m_settings = std::make_unique<TempSettings>(keys);
    loadTranslator();
    Startup::ensureNanumFont();
    m_section = new UserMain(0, 0, nullptr);
    m_section->setStyleSheet(Settings::instance()->styleSheet());
    // The room the main window gives the section.
    m_section->setFixedSize(890, 588);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section));
    QTRY_VERIFY(!VetData::instance()->currentPetIdx().isEmpty());
}

void TestUsersKorean::cleanupTestCase()
{
    delete m_section;
}

void TestUsersKorean::sexOptionsAreWhole()
{
    const QList<UiRadioButton *> radios = m_section->currentPage()->findChildren<UiRadioButton *>();
    QVERIFY(radios.size() >= 8);
    const auto firstCut = [&radios]() {
        QString why;
        for (const UiRadioButton *radio : radios) {
            if (!radio->captionLabel()->text().isEmpty() && !textFits(radio->captionLabel(), &why))
                return why;
        }
        return QString();
    };
    // Waits for the page's layout to settle on a loaded machine.
    QTRY_VERIFY2(firstCut().isEmpty(), qPrintable(firstCut()));
    m_section->grab().save(TestPaths::artifactDir() + QStringLiteral("/users_profile_ko.png"));
}

void TestUsersKorean::petListTextsFit()
{
    m_section->valueChanged(UserMain::ManagementTab);
    auto *page = qobject_cast<UserManagement *>(m_section->currentPage());
    QVERIFY(page);
    QTRY_COMPARE(page->petList().size(), 2);
    UITableView *table = page->petTable()->tableView();
    QTRY_VERIFY(table->cellAtRow(1));
    QTest::qWait(100);
    QString why;
    for (int row : { 0, 1 }) {
        auto *cell = qobject_cast<PetManageTableViewCell *>(table->cellAtRow(row));
        QVERIFY(cell);
        const QString sex = cell->text(3);
        QVERIFY(sex.contains(QString::fromUtf8("중성화")));
        // The species is stored in English and shown in Korean.
        QCOMPARE(cell->text(1), QString::fromUtf8("개"));
        for (const QLabel *label : cell->findChildren<QLabel *>()) {
            if (label->text() == sex)
                QVERIFY2(textFits(label, &why), qPrintable(why));
        }
    }
    m_section->grab().save(TestPaths::artifactDir() + QStringLiteral("/users_lists_ko.png"));
}

QTEST_MAIN(TestUsersKorean)
#include "tst_users_korean.moc"
