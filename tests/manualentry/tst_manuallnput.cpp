// The manual-entry page against the real agent, offscreen: what a save sends
// and stores, what is refused, and that typed values survive every failure.
#include "InterfaceLanguage.h"
#include "ManualEntryFixture.h"
#include "ShownText.h"
#include "manualentry/InsulinRowList.h"
#include "manualentry/Manuallnput.h"
#include "uikit/UIButton.h"
#include "uikit/UiCalendarOnlyButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiRadio3Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiSpinbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

class TestManuallnput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addsReadingInEitherUnit_data();
    void addsReadingInEitherUnit();
    void refusedValues_data();
    void refusedValues();
    void duplicateKeepsTheForm();
    void timeTheClockSkipsIsExplained();
    void shownTimeIsStoredWhateverTheNamesReply_data();
    void shownTimeIsStoredWhateverTheNamesReply();
    void emptyTimeIsRefused_data();
    void emptyTimeIsRefused();
    void agentDownKeepsTypedValues();
    void saveWithoutAPetSaysWhy_data();
    void saveWithoutAPetSaysWhy();
    void lateInsulinNamesAreDropped();
    void ownerChangeNeverCarriesTypedReading();
    void insulinNamesShowAsText();
    void memoStopsAtTheLimit();
    void exponentCharactersAreRemoved();

private:
    // Fills date, time, glucose and a memo as a user would.
    void type(const QDate &date, int hour, int minute, const QString &glucose, const QString &memo = QString());
    // A page of its own for the current pet, settled, with nothing recorded yet.
    void openPage();
    QString glucoseText() const { return child<UiGlucoseEdit>("glucoseValueLineEdit")->text(); }
    template <typename T> T *child(const char *name) const { return m_page->findChild<T *>(QLatin1String(name)); }

    ManualEntryFixture f;
    Manuallnput *m_page = nullptr;
    QString m_otherPet;
};

void TestManuallnput::initTestCase()
{
    QVERIFY(f.start());
    f.setInsulins(f.pet, QStringLiteral("Lantus|Caninsulin||Vetsulin"));
    m_otherPet = seed::addPet(f.agent, f.owner, QStringLiteral("Other"), QStringLiteral("Cat"));
    f.setInsulins(m_otherPet, QStringLiteral("ProZinc"));
}

void TestManuallnput::init()
{
    VetData::instance()->presetCurrentPetIdx(f.pet);
    openPage();
}

void TestManuallnput::openPage()
{
    m_page = new Manuallnput(nullptr);
    m_page->resize(940, 569);
    m_page->show();
    f.settle();
    f.proxy.commands.clear();
    f.clearBalloons();
}

void TestManuallnput::cleanup()
{
    delete m_page;
    m_page = nullptr;
    f.proxy.replyOverride = nullptr;
    f.proxy.holding = false;
    f.agentDown(false);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    f.settle();
    f.clearBalloons();
}

void TestManuallnput::type(const QDate &date, int hour, int minute, const QString &glucose, const QString &memo)
{
    auto *dateEdit = child<QDateEdit>("dateEdit");
    dateEdit->setDate(date);
    QCOMPARE(m_page->calendarButtonWidget()->date(), date);
    m_page->hourSpinboxWidget()->edit()->setText(QString::number(hour));
    m_page->minuteSpinboxWidget()->edit()->setText(QString::number(minute));
    auto *glucoseEdit = child<UiGlucoseEdit>("glucoseValueLineEdit");
    glucoseEdit->clear();
    QTest::keyClicks(glucoseEdit, glucose);
    if (!memo.isEmpty())
        child<QTextEdit>("memoTextEdit")->setPlainText(memo);
}

// 02:30 on 31 March does not exist in Berlin: said in words, nothing sent,
// the form kept as typed.
void TestManuallnput::timeTheClockSkipsIsExplained()
{
    type(QDate(2024, 3, 31), 2, 30, QStringLiteral("118"));
    f.click(m_page->saveButtonWidget());
    f.settle();
    QVERIFY(f.sent(QStringLiteral("addGlucose")).isEmpty());
    QCOMPARE(f.balloonTexts(),
        QStringList { QStringLiteral("This time does not exist on that day: the clock skips it when summer time "
                                     "starts. Please choose another time.") });
    QCOMPARE(glucoseText(), QStringLiteral("118"));
    QCOMPARE(m_page->calendarButtonWidget()->date(), QDate(2024, 3, 31));
}

// The page opens while the agent is silent; the pet's insulin names come
// never ("No response from server.") or only once the user typed. The date
// and time the page shows are filled either way, and exactly those are
// stored once the agent answers again.
void TestManuallnput::shownTimeIsStoredWhateverTheNamesReply_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("names never came") << false;
    QTest::newRow("names came after typing") << true;
}

void TestManuallnput::shownTimeIsStoredWhateverTheNamesReply()
{
    QFETCH(bool, answered);
    delete m_page;
    f.proxy.holding = true;
    f.proxy.requests.clear();
    m_page = new Manuallnput(nullptr);
    m_page->resize(940, 569);
    m_page->show();
    QTRY_COMPARE(f.proxy.requests.size(), 1);
    const TinyHttpServer::Request names = f.proxy.requests.takeFirst();
    f.proxy.holding = false;
    auto *dateEdit = child<QDateEdit>("dateEdit");
    UiSpinbox *hour = m_page->hourSpinboxWidget();
    UiSpinbox *minute = m_page->minuteSpinboxWidget();
    if (answered) {
        type(QDate(2024, 3, 12), 8, 40, QStringLiteral("111"));
        f.proxy.forward(names);
        QTRY_COMPARE(child<QComboBox>("insulinComboBox")->count(), 2);
        f.settle();
        QVERIFY(m_page->saveButtonWidget()->isEnabled());
    } else {
        f.proxy.respond(names, 500, QByteArray());
        QTRY_COMPARE(f.lastBalloon(), QStringLiteral("No response from server."));
        f.clearBalloons();
        QCOMPARE(dateEdit->date(), QDate::currentDate());
        QCOMPARE(m_page->calendarButtonWidget()->date(), dateEdit->date());
        QVERIFY(!hour->valueText().isEmpty());
        QVERIFY(!minute->valueText().isEmpty());
        QTest::keyClicks(child<UiGlucoseEdit>("glucoseValueLineEdit"), QStringLiteral("111"));
    }
    const QDate shownDate = dateEdit->date();
    const QTime shownTime(hour->valueText().toInt(), minute->valueText().toInt());
    if (answered) {
        QCOMPARE(shownDate, QDate(2024, 3, 12));
        QCOMPARE(shownTime, QTime(8, 40));
    }
    f.click(m_page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.lastBalloon(), QStringLiteral("New glucose data added successfully."));
    const QList<QJsonObject> adds = f.sent(QStringLiteral("addGlucose"));
    QCOMPARE(adds.size(), 1);
    QJsonObject stored;
    for (const QJsonObject &o : f.stored()) {
        if (o.value("time").toString() == adds[0].value("time").toString())
            stored = o;
    }
    QCOMPARE(stored.value("glucose_data").toString(), QStringLiteral("111"));
    const QDateTime at = QDateTime::fromString(stored.value("time").toString(), Qt::ISODate).toLocalTime();
    QCOMPARE(at.date(), shownDate);
    QCOMPARE(at.time(), shownTime);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(stored.value("dDate").toString().toLongLong()), at);
}

// An hour or minute field left empty is said, not read as 00: nothing is
// sent and what was typed stays.
void TestManuallnput::emptyTimeIsRefused_data()
{
    QTest::addColumn<bool>("hourEmpty");
    QTest::addColumn<bool>("minuteEmpty");
    QTest::newRow("hour") << true << false;
    QTest::newRow("minute") << false << true;
    QTest::newRow("both") << true << true;
}

void TestManuallnput::emptyTimeIsRefused()
{
    QFETCH(bool, hourEmpty);
    QFETCH(bool, minuteEmpty);
    type(QDate(2024, 3, 13), 9, 20, QStringLiteral("131"), QStringLiteral("kept"));
    if (hourEmpty)
        m_page->hourSpinboxWidget()->edit()->clear();
    if (minuteEmpty)
        m_page->minuteSpinboxWidget()->edit()->clear();
    f.click(m_page->saveButtonWidget());
    QCOMPARE(f.lastBalloon(), QStringLiteral("Please enter the hour and the minute of the reading."));
    f.settle();
    QVERIFY(f.sent(QStringLiteral("addGlucose")).isEmpty());
    QCOMPARE(glucoseText(), QStringLiteral("131"));
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QStringLiteral("kept"));
    QVERIFY(m_page->saveButtonWidget()->isEnabled());
}

void TestManuallnput::addsReadingInEitherUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("storedMgdl");
    QTest::newRow("mg/dL") << "mg/dL"
                           << "120"
                           << "120"
                           << "120";
    QTest::newRow("mmol/L with comma") << "mmol/L"
                                       << "5,5"
                                       << "5.5"
                                       << "99";
}

void TestManuallnput::addsReadingInEitherUnit()
{
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, storedMgdl);
    // The page reads the unit when it is made.
    delete m_page;
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    m_page = new Manuallnput(nullptr);
    m_page->resize(940, 569);
    m_page->show();
    f.settle();
    QCOMPARE(child<QLabel>("glucoseUnit")->text(), unit);
    auto *combo = child<QComboBox>("insulinComboBox");
    QCOMPARE(combo->count(), 2); // the empty name stops the list

    const QDate day = unit == QLatin1String("mg/dL") ? QDate(2024, 3, 5) : QDate(2024, 3, 6);
    type(day, 7, 5, typed, QStringLiteral("by hand"));
    QCOMPARE(glucoseText(), typed);
    f.click(m_page->mealAmountRadioWidget()->radio(2));
    combo->setCurrentText(QStringLiteral("Lantus"));
    f.click(m_page->addInsulinButtonWidget());
    combo->setCurrentText(QStringLiteral("Caninsulin"));
    f.click(m_page->addInsulinButtonWidget());
    InsulinRowList *rows = m_page->insulinRows();
    QTest::keyClicks(rows->insulinLineList[0], QStringLiteral("2"));
    QTest::keyClicks(rows->insulinLineList[1], QStringLiteral("1,5"));
    QVERIFY(m_page->saveButtonWidget()->isEnabled());
    if (unit == QLatin1String("mg/dL"))
        m_page->grab().save(TestPaths::artifactDir() + QStringLiteral("/manuallnput_filled.png"));

    f.click(m_page->saveButtonWidget());
    f.settle();
    const QList<QJsonObject> adds = f.sent(QStringLiteral("addGlucose"));
    QCOMPARE(adds.size(), 1);
    const QJsonObject a = adds[0];
    QCOMPARE(a.size(), 16);
    QCOMPARE(a.value("pet_idx").toString(), f.pet);
    QCOMPARE(a.value("glucose_data").toString(), sent);
    QCOMPARE(a.value("glucose_unit").toString(), unit);
    QCOMPARE(a.value("time").toString(), day.toString(Qt::ISODate) + QStringLiteral("T07:05:00+01:00"));
    QCOMPARE(a.value("dDate").toString(), QString());
    QCOMPARE(a.value("manual").toString(), QStringLiteral("Y"));
    QCOMPARE(a.value("meal").toString(), QStringLiteral("normal"));
    QCOMPARE(a.value("exercise").toString(), QString());
    QCOMPARE(a.value("insulin_type").toString(), QStringLiteral("Lantus|Caninsulin"));
    QCOMPARE(a.value("insulin_amount").toString(), QStringLiteral("2|1.5"));
    QCOMPARE(a.value("memo").toString(), QStringLiteral("by hand"));

    QCOMPARE(f.lastBalloon(), QStringLiteral("New glucose data added successfully."));
    QCOMPARE(glucoseText(), QString());
    QCOMPARE(rows->count(), 0);
    QVERIFY(!m_page->saveButtonWidget()->isEnabled());
    // The names are offered again for the next reading.
    QCOMPARE(combo->count(), 2);
    QVERIFY(m_page->addInsulinButtonWidget()->isEnabled());

    QJsonObject stored;
    for (const QJsonObject &o : f.stored()) {
        if (o.value("time").toString() == a.value("time").toString())
            stored = o;
    }
    QCOMPARE(stored.value("glucose_data").toString(), storedMgdl);
    QCOMPARE(stored.value("manual").toString(), QStringLiteral("Y"));
    QCOMPARE(stored.value("dDate").toString(), QString::number(QDateTime(day, QTime(7, 5)).toMSecsSinceEpoch()));
    QCOMPARE(stored.value("insulin_amount").toString(), QStringLiteral("2|1.5"));
}

void TestManuallnput::refusedValues_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cleared");
    const QString mg = QStringLiteral("Glucose value range should be 10 to 600 mg/dL.");
    const QString mmol = QStringLiteral("Glucose value range should be 0.6 to 33.3 mmol/L.");
    QTest::newRow("empty") << "mg/dL"
                           << ""
                           << "Please enter name Glucose value." << false;
    QTest::newRow("9 mg/dL") << "mg/dL"
                             << "9" << mg << true;
    QTest::newRow("601 mg/dL") << "mg/dL"
                               << "601" << mg << true;
    QTest::newRow("33,4 mmol/L") << "mmol/L"
                                 << "33,4" << mmol << true;
    QTest::newRow("0,5 mmol/L") << "mmol/L"
                                << "0,5" << mmol << true;
}

void TestManuallnput::refusedValues()
{
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, cleared);
    delete m_page;
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    m_page = new Manuallnput(nullptr);
    f.settle();
    f.proxy.commands.clear();
    type(QDate(2024, 3, 7), 8, 0, typed, QStringLiteral("kept"));
    f.click(m_page->saveButtonWidget());
    QCOMPARE(f.lastBalloon(), message);
    QCOMPARE(glucoseText(), cleared ? QString() : typed);
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QStringLiteral("kept"));
    f.settle();
    QVERIFY(f.sent(QStringLiteral("addGlucose")).isEmpty());
}

void TestManuallnput::duplicateKeepsTheForm()
{
    type(QDate(2024, 3, 8), 9, 30, QStringLiteral("150"), QStringLiteral("first"));
    f.click(m_page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.lastBalloon(), QStringLiteral("New glucose data added successfully."));
    f.clearBalloons();

    type(QDate(2024, 3, 8), 9, 30, QStringLiteral("150"), QStringLiteral("again"));
    f.click(m_page->mealAmountRadioWidget()->radio(3));
    f.click(m_page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.sent(QStringLiteral("addGlucose")).size(), 2);
    QCOMPARE(f.lastBalloon(), QStringLiteral("This glucose data already saved."));
    QCOMPARE(glucoseText(), QStringLiteral("150"));
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QStringLiteral("again"));
    QVERIFY(m_page->mealAmountRadioWidget()->isChecked(3));
    QCOMPARE(child<QDateEdit>("dateEdit")->date(), QDate(2024, 3, 8));
    QCOMPARE(m_page->minuteSpinboxWidget()->valueText(), QStringLiteral("30"));
    QVERIFY(m_page->saveButtonWidget()->isEnabled());

    // An answer whose code the application does not know still says so.
    f.proxy.replyOverride = [](const QJsonObject &c) {
        return c.value("cmd").toString() == QLatin1String("addGlucose") ? QByteArray(R"({"return":{"code":"zz99"}})")
                                                                        : QByteArray();
    };
    f.clearBalloons();
    f.click(m_page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.lastBalloon(), QStringLiteral("The glucose data was not saved."));
    QCOMPARE(glucoseText(), QStringLiteral("150"));
}

void TestManuallnput::agentDownKeepsTypedValues()
{
    type(QDate(2024, 3, 9), 10, 0, QStringLiteral("180"), QStringLiteral("while down"));
    f.click(m_page->exerciseRadioWidget()->radio(1));
    f.agentDown(true);
    f.click(m_page->saveButtonWidget());
    QTRY_COMPARE(f.lastBalloon(), QStringLiteral("No response from server."));
    QCOMPARE(glucoseText(), QStringLiteral("180"));
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QStringLiteral("while down"));
    QVERIFY(m_page->exerciseRadioWidget()->isChecked(1));
    QVERIFY(m_page->saveButtonWidget()->isEnabled());

    f.agentDown(false);
    f.click(m_page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.lastBalloon(), QStringLiteral("New glucose data added successfully."));
    bool found = false;
    for (const QJsonObject &o : f.stored()) {
        if (o.value("time").toString() == QLatin1String("2024-03-09T10:00:00+01:00"))
            found = o.value("exercise").toString() == QLatin1String("bad") && o.value("glucose_data") == "180";
    }
    QVERIFY(found);
}

void TestManuallnput::saveWithoutAPetSaysWhy_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Korean") << "ko_KR";
}

// No pet is current (the chosen owner has none, or the lists are not there
// yet): the ✓ stores nothing and says why and what to do, long enough to be
// read; what was typed stays for the save once a pet is chosen.
void TestManuallnput::saveWithoutAPetSaysWhy()
{
    QFETCH(QString, language);
    const Language shown(language);
    QVERIFY(shown.loaded());
    delete m_page;
    m_page = nullptr;
    static int row = 0;
    const QString lonely = seed::addOwner(f.agent, QStringLiteral("Without pets %1").arg(++row));
    VetData *model = VetData::instance();
    model->presetCurrentOwnerIdx(lonely);
    model->reloadOwnersList();
    QTRY_COMPARE(model->currentOwnerIdx(), lonely);
    QTRY_VERIFY(model->currentPetIdx().isEmpty());
    const auto back = qScopeGuard([this, model] {
        model->presetCurrentOwnerIdx(f.owner);
        model->presetCurrentPetIdx(f.pet);
        model->reloadOwnersList();
        QTRY_COMPARE(model->currentPetIdx(), f.pet);
    });

    openPage();
    type(QDate(2024, 3, 12), 9, 30, QStringLiteral("133"), QStringLiteral("no pet yet"));
    f.click(m_page->saveButtonWidget());
    f.settle();
    const QString why = QCoreApplication::translate("Manuallnput", "MANUALINPUT_NO_PET_POPUP");
    QCOMPARE(f.balloonTexts().size(), 1);
    QCOMPARE(f.balloonTexts().first(), why);
    QVERIFY(!why.startsWith(QLatin1String("MANUALINPUT")));
    QVERIFY(UIBalloonAlertView::balloons().first()->durationMs() >= 10000);
    QVERIFY(f.sent(QStringLiteral("addGlucose")).isEmpty());
    QCOMPARE(glucoseText(), QStringLiteral("133"));
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QStringLiteral("no pet yet"));
    QVERIFY(m_page->saveButtonWidget()->isEnabled());
}

void TestManuallnput::lateInsulinNamesAreDropped()
{
    delete m_page;
    // Both answers wait; the second pet's comes first, the first pet's late.
    f.proxy.holding = true;
    f.proxy.requests.clear();
    m_page = new Manuallnput(nullptr);
    VetData::instance()->presetCurrentPetIdx(m_otherPet);
    NotificationCenter::postNotification(
        nullptr, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection, Q_ARG(int, 1));
    QTRY_COMPARE(f.proxy.requests.size(), 2);
    const auto answerFor = [this](const QString &pet) {
        for (const TinyHttpServer::Request &r : qAsConst(f.proxy.requests)) {
            if (r.command().value("data").toArray().at(0).toObject().value("pet_idx").toString() == pet)
                f.proxy.forward(r);
        }
    };
    answerFor(m_otherPet);
    QTRY_COMPARE(child<QComboBox>("insulinComboBox")->count(), 1);
    answerFor(f.pet);
    f.settle();
    auto *combo = child<QComboBox>("insulinComboBox");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("ProZinc"));
}

// The top bar's owner changes while a reading is typed: the page follows the
// new owner's pet (its insulin names, an empty form) and stores nothing of
// the first pet's typing for it.
void TestManuallnput::ownerChangeNeverCarriesTypedReading()
{
    delete m_page;
    m_page = nullptr;
    const QString park = seed::addOwner(f.agent, QStringLiteral("Park"));
    const QString choco = seed::addPet(f.agent, park, QStringLiteral("Choco"));
    f.setInsulins(choco, QStringLiteral("Vetsulin 40"));
    VetData *model = VetData::instance();
    auto ownerRow = [model](const QString &ownerIdx) {
        for (int i = 0; i < model->ownerCount(); ++i) {
            if (model->ownersList().value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_idx").toString()
                == ownerIdx)
                return i;
        }
        return -1;
    };
    model->presetCurrentOwnerIdx(f.owner);
    model->reloadOwnersList();
    QTRY_COMPARE(model->currentPetIdx(), f.pet);
    QVERIFY(ownerRow(park) >= 0);

    m_page = new Manuallnput(nullptr);
    m_page->resize(940, 569);
    m_page->show();
    f.settle();
    type(QDate(2024, 3, 11), 7, 45, QStringLiteral("123"), QStringLiteral("for the first pet"));
    auto *combo = child<QComboBox>("insulinComboBox");
    combo->setCurrentText(QStringLiteral("Lantus"));
    f.click(m_page->addInsulinButtonWidget());
    QCOMPARE(m_page->insulinRows()->count(), 1);

    // A reload that keeps the pet keeps the typing.
    model->reloadPetsList();
    f.settle();
    QCOMPARE(glucoseText(), QStringLiteral("123"));
    QCOMPARE(m_page->insulinRows()->count(), 1);

    f.proxy.commands.clear();
    model->setCurrentOwnerIndex(ownerRow(park));
    QTRY_COMPARE(model->currentPetIdx(), choco);
    f.settle();
    QCOMPARE(glucoseText(), QString());
    QCOMPARE(child<QTextEdit>("memoTextEdit")->toPlainText(), QString());
    QCOMPARE(m_page->insulinRows()->count(), 0);
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Vetsulin 40"));
    QVERIFY(!m_page->saveButtonWidget()->isEnabled());
    QCOMPARE(f.sent(QStringLiteral("getHealthinfo")).last().value("pet_idx").toString(), choco);

    // What is typed now is the new pet's, and goes to it.
    type(QDate(2024, 3, 11), 8, 15, QStringLiteral("140"));
    f.click(m_page->saveButtonWidget());
    f.settle();
    const QList<QJsonObject> adds = f.sent(QStringLiteral("addGlucose"));
    QCOMPARE(adds.size(), 1);
    QCOMPARE(adds[0].value("pet_idx").toString(), choco);
    QCOMPARE(adds[0].value("glucose_data").toString(), QStringLiteral("140"));
    QCOMPARE(adds[0].value("insulin_type").toString(), QString());
    for (const QJsonObject &o : f.stored())
        QVERIFY(o.value("time").toString() != QLatin1String("2024-03-11T07:45:00+01:00"));

    model->setCurrentOwnerIndex(ownerRow(f.owner));
    QTRY_COMPARE(model->currentPetIdx(), f.pet);
}

// Insulin names are the user's text: markup in them shows as typed, in the
// chooser's tips and in the dose rows alike.
void TestManuallnput::insulinNamesShowAsText()
{
    delete m_page;
    const QString pet = seed::addPet(f.agent, f.owner, QStringLiteral("Markup"));
    const QString bold = QStringLiteral("Humulin <b>70/30</b>");
    const QString picture = QStringLiteral("<img src=\"file:///etc/hostname\">");
    f.setInsulins(pet, bold + QLatin1Char('|') + picture);
    VetData::instance()->presetCurrentPetIdx(pet);
    m_page = new Manuallnput(nullptr);
    m_page->resize(940, 569);
    m_page->show();
    f.settle();
    auto *combo = child<QComboBox>("insulinComboBox");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(ShownText::toolTip(combo->itemData(0, Qt::ToolTipRole).toString()), bold);
    QCOMPARE(ShownText::toolTip(combo->itemData(1, Qt::ToolTipRole).toString()), picture);
    for (const QString &name : { bold, picture }) {
        combo->setCurrentText(name);
        f.click(m_page->addInsulinButtonWidget());
    }
    InsulinRowList *rows = m_page->insulinRows();
    QCOMPARE(rows->count(), 2);
    QCOMPARE(ShownText::markupLabels(m_page), QStringList());
    QCOMPARE(ShownText::toolTip(rows->insulinLabelList.at(0)->toolTip()), bold);
    QCOMPARE(ShownText::toolTip(rows->insulinLabelList.at(1)->toolTip()), picture);
    QCOMPARE(rows->typeText(), bold + QLatin1Char('|') + picture);
}

void TestManuallnput::memoStopsAtTheLimit()
{
    auto *memo = child<QTextEdit>("memoTextEdit");
    memo->setPlainText(QString(600, QLatin1Char('x')));
    QCOMPARE(memo->toPlainText().size(), 500);
    QCOMPARE(memo->textCursor().position(), 500);
}

void TestManuallnput::exponentCharactersAreRemoved()
{
    delete m_page;
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    m_page = new Manuallnput(nullptr);
    m_page->show();
    f.settle();
    QTest::keyClicks(child<UiGlucoseEdit>("glucoseValueLineEdit"), QStringLiteral("1e3"));
    QCOMPARE(glucoseText(), QStringLiteral("13"));
    auto *combo = child<QComboBox>("insulinComboBox");
    combo->setCurrentText(QStringLiteral("Lantus"));
    f.click(m_page->addInsulinButtonWidget());
    QLineEdit *amount = m_page->insulinRows()->insulinLineList.value(0);
    QVERIFY(amount);
    QTest::keyClicks(amount, QStringLiteral("2e+1"));
    QCOMPARE(amount->text(), QStringLiteral("21"));
}

QTEST_MAIN(TestManuallnput)
#include "tst_manuallnput.moc"
