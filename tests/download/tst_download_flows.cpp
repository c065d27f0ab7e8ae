// A meter download as a user meets it: the simulated meter on a
// pseudo-terminal (the only serial path searched), the real agent behind a
// proxy that records every command, the dialog over a window, offscreen.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "InterfaceLanguage.h"
#include "LockHolder.h"
#include "LongNames.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "download/DatamanagerView.h"
#include "download/DownloadCompleteView.h"
#include "download/DownloadProgressView.h"
#include "download/DownloadView.h"
#include "download/DummyDataView.h"
#include "download/GlucosedownloadList.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "fakehid/FakeHid.h"
#include "meter/SerialComm.h"
#include "meter/SerialProtocolAbstract.h"
#include "metersim/MeterSimulator.h"
#include "metersim/Protocol1Meter.h"
#include "metersim/Protocol3Meter.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainView.h"
#include "uikit/ElidingComboBox.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon5Column.h"
#include "uikit/UITableViewHeaderCommon5Column.h"
#include "uikit/UITitleBar.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWheelEvent>
#include <QtTest>
#include <cerrno>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using ProtocolReplies::StoredReading;

namespace {

// Protocol-3 flag bytes: species in bits 7-6, pet slot in bits 5-4.
constexpr quint8 Dog1 = 0x00;
constexpr quint8 Dog2 = 0x10;
constexpr quint8 LoMark = 0x04;
constexpr quint8 HiMark = 0x08;
constexpr quint8 Cat3 = 0x60;
constexpr quint8 Species3 = 0x80; // code 31: no list
constexpr quint8 Species4 = 0xC0; // code 1: no list

QList<StoredReading> readingsWith(const QList<quint8> &flags)
{
    // Each meter gets days of its own, so no test's readings repeat another's.
    static int meters = 0;
    QList<StoredReading> readings;
    const QDateTime start(QDate(2024, 5, 2).addDays(3 * meters++), QTime(7, 15, 0), Qt::LocalTime);
    for (int i = 0; i < flags.size(); ++i) {
        StoredReading r;
        r.time = start.addSecs(qint64(i) * 3600);
        r.value = quint16(90 + 10 * i);
        r.flag = flags[i];
        r.breedIndex = 1;
        readings << r;
    }
    return readings;
}

// A meter on its own pseudo-terminal, the only serial path searched.
struct Meter {
    std::unique_ptr<MeterSimulator> simulator = std::make_unique<MeterSimulator>();
    std::unique_ptr<ScopedSerialPorts> ports;
    ProtocolMeter *protocol = nullptr;
    ProbeResponder *probe = nullptr;

    explicit Meter(int kind, bool answerProbe = true)
    {
        ports = std::make_unique<ScopedSerialPorts>(QStringList { simulator->portPath() });
        if (!answerProbe)
            return;
        probe = &simulator->engine().add(ProbeResponder(kind));
        answerNextProbeAhead();
    }
    MeterEngine &engine() { return simulator->engine(); }

    // The simulator lives in this process: a machine so busy that it holds
    // the process back holds the meter's answer back too, while the probe's
    // time-out runs on. A real meter answers while the program waits; here
    // the answer waits on the line before the port is opened, and the probe
    // reads it at its first chance.
    void answerNextProbeAhead()
    {
        if (probe->answersAhead() == 0)
            engine().sendNow(probe->answerAhead());
    }
};

} // namespace

class tst_DownloadFlows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void hubOpensDialogOverMainWindow();
    void protocol3StoresCheckedReadings();
    void secondDownloadStoresNothingNew();
    void downloadAgainAfterZoneChange();
    void protocol2ReachesCompletePage();
    void protocol1ReachesCompletePage();
    void clockIsShownAndSynchronised();
    void clockSyncTimeoutKeepsCompletePage();
    void clockReadTimeoutKeepsReadings();
    void noMeterGivesBalloon_data();
    void noMeterGivesBalloon();
    void refusedMeterIsNamed_data();
    void refusedMeterIsNamed();
    void refusedMeterAtClockSyncIsNamed();
    void meterSilentAfterProbeGivesUnknownError();
    void meterErrorReplyEndsExchange_data();
    void meterErrorReplyEndsExchange();
    void lineClosedMidDownloadGivesConnectionError();
    void unplugAfterSyncClosesPortOnce_data();
    void unplugAfterSyncClosesPortOnce();
    void unreadableRecordsAreCounted();
    void hiAndLoReadingsAreStoredAndShown_data();
    void hiAndLoReadingsAreStoredAndShown();
    void refusedReadingStaysCheckedWithReason();
    void petChoosersFollowTheUserOnly();
    void longPetNameKeepsValuesInSight_data();
    void longPetNameKeepsValuesInSight();
    void stoppedAgentKeepsLists();
    void lateAnswerStoresTheReadings();
    void refusalLeavesTheCompletePageInSight_data();
    void refusalLeavesTheCompletePageInSight();
    void catsOnlyOwnerKeepsDogReadings();
    void emptyMeterClosesOnSave();
    void generatedReadingsNeedDeveloperKey_data();
    void generatedReadingsNeedDeveloperKey();
    void generatedReadingsReachCurrentPet();
    void simulatorProgramServesWholeMeter_data();
    void simulatorProgramServesWholeMeter();

private:
    void selectOwner(const QString &name, int pets);
    void selectPet(const QString &petIdx);
    DownloadView *openDialog();
    DownloadView *downloadToComplete();
    static bool save(const QPointer<DownloadView> &dialog);
    QList<QJsonObject> stored(const QString &pet);
    // The message of the balloon made last, though the balloon be gone.
    QString lastBalloon() const { return m_balloons.last(); }
    void clearBalloons()
    {
        qDeleteAll(UIBalloonAlertView::balloons());
        m_balloons.clear();
    }
    static void click(QWidget *widget);
    // A HID meter whose device file (made with this mode, as a udev rule
    // leaves it, in the given folders under folder) this account may not
    // open; the path of that file, empty when none can be made, and in
    // *group its group.
    QString refusedStmMeter(QTemporaryDir &folder, int mode, const QString &subfolders, QString *group);
    static void checkRow(GlucosedownloadList *list, int row);
    static void answerQuestion(bool ok);
    // Whether the page shown says the text in one of its labels (the marks
    // where a line may or may not break aside).
    static bool pageSays(DownloadView *dialog, const QString &text);
    // The label of the page shown that says the text, or null.
    static QLabel *labelSaying(DownloadView *dialog, const QString &text);
    // Checks every list of the complete page for the pet of its species and saves.
    bool saveAllFor(const QPointer<DownloadView> &dialog, const QString &dog, const QString &cat);
    void snapshot(QWidget *widget, const QString &name);

    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<FakeHid> m_hid;
    QTranslator m_translator;
    std::unique_ptr<QWidget> m_window;
    BalloonLog m_balloons;
    QString m_rex, m_bella, m_momo, m_nabi;
    // The pets of an owner of their own, for the simulator program's readings.
    QString m_toto, m_nala;
};

void tst_DownloadFlows::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_hid = std::make_unique<FakeHid>();

    const QString owner = m_agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Kim" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    auto addPet = [&](const char *name, const char *species) {
        return m_agent
            .command("addPetinfo",
                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", species } })
            .value("pet")
            .toObject()
            .value("pet_idx")
            .toString();
    };
    m_rex = addPet("Rex", "Dog");
    m_bella = addPet("Bella", "Dog");
    m_momo = addPet("Momo", "Cat");
    QVERIFY(!m_rex.isEmpty() && !m_bella.isEmpty() && !m_momo.isEmpty());
    const QString catOwner = m_agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Cat House" } })
                                 .value("owner")
                                 .toObject()
                                 .value("owner_idx")
                                 .toString();
    m_nabi = m_agent
                 .command("addPetinfo",
                     { { "pet_idx", "" }, { "owner_idx", catOwner }, { "pet_name", "Nabi" }, { "pet_species", "Cat" } })
                 .value("pet")
                 .toObject()
                 .value("pet_idx")
                 .toString();
    QVERIFY(!m_nabi.isEmpty());
    const QString simOwner = seed::addOwner(m_agent, QStringLiteral("Sim House"));
    m_toto = seed::addPet(m_agent, simOwner, QStringLiteral("Toto"), QStringLiteral("Dog"));
    m_nala = seed::addPet(m_agent, simOwner, QStringLiteral("Nala"), QStringLiteral("Cat"));
    QVERIFY(!m_toto.isEmpty() && !m_nala.isEmpty());
    selectOwner("Kim", 3);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 670);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_DownloadFlows::cleanupTestCase()
{
    m_window.reset();
    clearBalloons();
}

void tst_DownloadFlows::cleanup()
{
    SLObject::setTransferTimeout(30000);
    m_proxy.holdIf = nullptr;
    for (DownloadView *dialog : m_window->findChildren<DownloadView *>(QString(), Qt::FindDirectChildrenOnly))
        delete dialog;
    clearBalloons();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DownloadFlows::selectOwner(const QString &name, int pets)
{
    VetData *model = VetData::instance();
    QTRY_VERIFY_WITH_TIMEOUT(model->ownerCount() >= 3, AgentProcess::appAnswerMs());
    int row = -1;
    for (int i = 0; i < model->ownerCount(); ++i) {
        if (model->ownersList().value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_name").toString()
            == name)
            row = i;
    }
    QVERIFY(row >= 0);
    model->setCurrentOwnerIndex(row);
    QTRY_COMPARE_WITH_TIMEOUT(model->petCount(), pets, AgentProcess::appAnswerMs());
}

void tst_DownloadFlows::selectPet(const QString &petIdx)
{
    VetData *model = VetData::instance();
    for (int i = 0; i < model->petCount(); ++i) {
        if (model->petsList().value(QStringLiteral("pet%1").arg(i)).toObject().value("pet_idx").toString() == petIdx)
            model->setCurrentPetIndex(i);
    }
    QCOMPARE(model->currentPetIdx(), petIdx);
}

DownloadView *tst_DownloadFlows::openDialog()
{
    auto *dialog = new DownloadView(m_window.get());
    dialog->setGeometry(0, 0, m_window->width(), m_window->height());
    dialog->show();
    return dialog;
}

DownloadView *tst_DownloadFlows::downloadToComplete()
{
    QPointer<DownloadView> dialog = openDialog();
    if (!QTest::qWaitFor([&] { return !dialog || dialog->pageKey() == QLatin1String("complete"); }, 15000))
        return nullptr;
    return dialog;
}

// Presses Save and waits for the agent's answer to it, or for the
// application's own time-out: what the dialog shows next comes with it.
bool tst_DownloadFlows::save(const QPointer<DownloadView> &dialog)
{
    click(dialog->saveButton());
    return QTest::qWaitFor([&] { return !dialog || !dialog->resultView()->isSaving(); }, AgentProcess::appAnswerMs());
}

QList<QJsonObject> tst_DownloadFlows::stored(const QString &pet)
{
    return seed::readings(m_agent.command("getGlucosedata", seed::allData(pet)));
}

void tst_DownloadFlows::click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

void tst_DownloadFlows::checkRow(GlucosedownloadList *list, int row)
{
    // Rows load once the list is shown.
    QTRY_VERIFY2(list->table()->cellAtRow(row), "row not loaded");
    auto *cell = qobject_cast<UITableViewCellCommon5Column *>(list->table()->cellAtRow(row));
    click(cell->checkBox());
}

// Answers the confirmation dialog that the next step opens modally.
void tst_DownloadFlows::answerQuestion(bool ok)
{
    QTimer::singleShot(0, [ok] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible()) {
                QTest::mouseClick(ok ? d->okButton() : d->cancelButton(), Qt::LeftButton);
                return;
            }
        }
        answerQuestion(ok);
    });
}

bool tst_DownloadFlows::pageSays(DownloadView *dialog, const QString &text)
{
    return labelSaying(dialog, text) != nullptr;
}

QLabel *tst_DownloadFlows::labelSaying(DownloadView *dialog, const QString &text)
{
    if (!dialog || !dialog->currentPage())
        return nullptr;
    for (QLabel *label : dialog->currentPage()->findChildren<QLabel *>()) {
        if (QString(label->text()).remove(QChar(0x200B)).remove(QChar(0x2060)) == text)
            return label;
    }
    return nullptr;
}

bool tst_DownloadFlows::saveAllFor(const QPointer<DownloadView> &dialog, const QString &dog, const QString &cat)
{
    for (GlucosedownloadList *list : dialog->resultView()->lists()) {
        list->choosePet(list->breedCode() / 10 == 2 ? cat : dog);
        click(list->header()->checkBox());
    }
    return save(dialog);
}

void tst_DownloadFlows::snapshot(QWidget *widget, const QString &name)
{
    widget->grab().save(TestPaths::artifactDir() + "/download_" + name + ".png");
}

void tst_DownloadFlows::hubOpensDialogOverMainWindow()
{
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3HUB", readingsWith({ Dog1 })));

    MainView window(nullptr);
    window.setStyleSheet(Settings::instance()->styleSheet());
    window.resize(1000, 670);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &window);
    QTRY_VERIFY(window.findChildren<UIButton *>().size() >= 6);
    QTRY_VERIFY(window.currentPage() != nullptr);
    QMetaObject::invokeMethod(&window, "onClickedData", Q_ARG(UIButton *, nullptr));
    QTRY_VERIFY(qobject_cast<DatamanagerView *>(window.currentPage()));
    auto *hub = qobject_cast<DatamanagerView *>(window.currentPage());
    snapshot(&window, "hub");

    // Export and import open their dialogs modally.
    for (UiHIconTextButton *button : { hub->exportButton(), hub->importButton() }) {
        QString opened;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&opened] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if ((qobject_cast<DataSendView *>(w) || qobject_cast<DataLoadView *>(w)) && w->isVisible()) {
                    opened = w->metaObject()->className();
                    w->close();
                }
            }
        });
        watcher.start(20);
        click(button);
        QCOMPARE(opened, QString(button == hub->exportButton() ? "DataSendView" : "DataLoadView"));
    }
    window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &window);

    click(hub->downloadButton());
    DownloadView *dialog = window.findChild<DownloadView *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &window);
    QCOMPARE(dialog->geometry(), QRect(0, 0, window.width(), window.height()));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("complete"), 15000);
    QCOMPARE(dialog->resultView()->remainingCount(), 1);
    snapshot(&window, "complete_over_window");
    delete dialog;
}

void tst_DownloadFlows::protocol3StoresCheckedReadings()
{
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3FLOW", readingsWith({ Dog1, Cat3, Dog1, Species3, Cat3, Dog1, Species4 })));
    const int before = m_proxy.commandsNamed("uploadData").size();
    QPointer<DownloadView> dialog = openDialog();
    // The page as the download starts, however soon it ends.
    QString pageWhileReading;
    bool blinking = false;
    connect(dialog, &DownloadView::portReadySignal, this, [&] {
        pageWhileReading = dialog->pageKey();
        blinking = dialog->progressView() && dialog->progressView()->isBlinking();
    });
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("complete"), 15000);
    QCOMPARE(pageWhileReading, QString("progress"));
    QVERIFY(blinking);
    QVERIFY(!dialog->meterLink());
    QVERIFY(!dialog->protocol());

    DownloadCompleteView *result = dialog->resultView();
    const QList<GlucosedownloadList *> lists = result->lists();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists[0]->breedCode(), 11);
    QCOMPARE(lists[1]->breedCode(), 23);
    QCOMPARE(lists[0]->speciesText(), QString("Dog1"));
    QCOMPARE(lists[1]->speciesText(), QString("Cat3"));
    QCOMPARE(lists[0]->numberOfRows(), 3);
    QCOMPARE(lists[1]->numberOfRows(), 2);
    QCOMPARE(lists[0]->petChooser()->count(), 2);
    QCOMPARE(lists[1]->petChooser()->count(), 1);
    QCOMPARE(result->remainingCount(), 5);
    QCOMPARE(result->countText(), QString("Number of Data : 5"));
    QVERIFY2(result->noticeText().contains("2 readings"), qPrintable(result->noticeText()));
    QVERIFY(dialog->meterTimeText() != QString("unknown"));
    snapshot(dialog, "complete");

    // Nothing checked: Save sends nothing and changes nothing.
    click(dialog->saveButton());
    QVERIFY(!dialog->resultView()->isSaving());
    QCOMPARE(m_proxy.commandsNamed("uploadData").size(), before);
    QCOMPARE(dialog->resultView()->lists(), lists);

    // Rows 0 and 2 of the dog list for Bella, the whole cat list for Momo.
    checkRow(lists[0], 0);
    checkRow(lists[0], 2);
    lists[0]->petChooser()->setCurrentIndex(1);
    click(lists[1]->header()->checkBox());
    QCOMPARE(lists[1]->checkedRows(), (QList<int> { 0, 1 }));
    QCOMPARE(lists[0]->checkedRows(), (QList<int> { 0, 2 }));

    QVERIFY(save(dialog));
    QCOMPARE(m_proxy.commandsNamed("uploadData").size(), before + 1);
    const QJsonArray data = m_proxy.commandsNamed("uploadData").last().value("data").toArray();
    QCOMPARE(data.size(), 4);
    for (const QJsonValue &v : data) {
        const QJsonObject reading = v.toObject();
        QVERIFY(!reading.contains("checked"));
        const QString expected = reading.value("breed").toString() == "11" ? m_bella : m_momo;
        QCOMPARE(reading.value("pet_idx").toString(), expected);
    }
    QVERIFY2(lastBalloon().startsWith("Saved: 4 new, 0 already stored, 0 refused"), qPrintable(lastBalloon()));
    QCOMPARE(stored(m_bella).size(), 2);
    QCOMPARE(stored(m_momo).size(), 2);
    QCOMPARE(stored(m_rex).size(), 0);

    // The stored readings leave the lists; the dialog stays for the rest.
    QTRY_COMPARE(dialog->resultView()->lists().size(), 1);
    QCOMPARE(dialog->resultView()->remainingCount(), 1);
    QCOMPARE(dialog->resultView()->countText(), QString("Number of Data : 1"));
    GlucosedownloadList *rest = dialog->resultView()->lists().first();
    QCOMPARE(rest->numberOfRows(), 1);

    // The list keeps the pet chosen for it; the last one goes to Rex, and the dialog closes.
    QCOMPARE(rest->petChooser()->currentText(), QString("Bella"));
    rest->choosePet(m_rex);
    QTRY_VERIFY(rest->table()->cellAtRow(0));
    checkRow(rest, 0);
    QVERIFY(save(dialog));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(stored(m_rex).size(), 1);
}

void tst_DownloadFlows::secondDownloadStoresNothingNew()
{
    Meter meter(3);
    QList<StoredReading> readings = readingsWith({ Dog1, Cat3 });
    for (StoredReading &r : readings)
        r.time = r.time.addDays(30);
    meter.engine().add(Protocol3Meter("P3TWICE", readings));
    const int rex = stored(m_rex).size(), momo = stored(m_momo).size();
    for (const char *expected :
        { "Saved: 2 new, 0 already stored, 0 refused.", "Saved: 0 new, 2 already stored, 0 refused." }) {
        clearBalloons();
        meter.answerNextProbeAhead();
        QPointer<DownloadView> dialog = downloadToComplete();
        QVERIFY(dialog);
        const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
        QCOMPARE(lists.size(), 2);
        click(lists[0]->header()->checkBox());
        click(lists[1]->header()->checkBox());
        QVERIFY(save(dialog));
        QCOMPARE(lastBalloon(), QString(expected));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(stored(m_rex).size(), rex + 1);
        QCOMPARE(stored(m_momo).size(), momo + 1);
    }
}

// The computer moved from Berlin to Seoul between two downloads of one meter:
// its clock times now name other instants, yet they are the same readings.
// One of them lies in the hour Berlin skipped on 31 March (the meter does not
// follow summer time).
void tst_DownloadFlows::downloadAgainAfterZoneChange()
{
    Meter meter(3);
    QList<StoredReading> readings;
    for (const auto &clock : { qMakePair(QDate(2024, 6, 10), QTime(7, 15, 20)),
             qMakePair(QDate(2024, 3, 31), QTime(2, 30)), qMakePair(QDate(2024, 10, 27), QTime(2, 30)) }) {
        StoredReading r;
        r.clockDate = clock.first;
        r.clockTime = clock.second;
        r.time = QDateTime(clock.first, clock.second, Qt::UTC);
        r.value = quint16(101 + readings.size());
        r.flag = Dog1;
        readings << r;
    }
    meter.engine().add(Protocol3Meter("P3MOVED", readings));
    const int before = stored(m_rex).size();
    const QByteArray zone = qgetenv("TZ");
    for (const char *downloadZone : { "Europe/Berlin", "Asia/Seoul" }) {
        qputenv("TZ", downloadZone);
        tzset();
        clearBalloons();
        meter.answerNextProbeAhead();
        QPointer<DownloadView> dialog = downloadToComplete();
        QVERIFY(dialog);
        const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
        QCOMPARE(lists.size(), 1);
        click(lists[0]->header()->checkBox());
        QVERIFY(save(dialog));
        QCOMPARE(lastBalloon(),
            QString(downloadZone == zone ? "Saved: 3 new, 0 already stored, 0 refused."
                                         : "Saved: 0 new, 3 already stored, 0 refused."));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(stored(m_rex).size(), before + 3);
    }
    qputenv("TZ", zone);
    tzset();
    // Each shows the time its meter wrote (which of the two 02:30 of
    // 27 October is meant, the meter cannot tell).
    QStringList clocks;
    for (const QJsonObject &r : stored(m_rex)) {
        if (r.value("manual").toString() == QLatin1String("P3MOVED"))
            clocks << r.value("time").toString().left(19);
    }
    QCOMPARE(clocks, (QStringList { "2024-03-31T02:30:00", "2024-06-10T07:15:20", "2024-10-27T02:30:00" }));
}

void tst_DownloadFlows::protocol2ReachesCompletePage()
{
    Meter meter(2);
    QList<StoredReading> readings = readingsWith({ 1, 2, 1 });
    readings[1].breedIndex = 3;
    meter.engine().add(Protocol2Meter("P2FLOW", readings));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists[0]->speciesText(), QString("Dog1"));
    QCOMPARE(lists[1]->speciesText(), QString("Cat3"));
    QVERIFY(dialog->meterTimeText() != QString("unknown"));
}

void tst_DownloadFlows::protocol1ReachesCompletePage()
{
    Meter meter(1);
    Protocol1Meter &p1
        = meter.engine().add(Protocol1Meter(ProtocolReplies::tenByteSerial("ABC", 4, 123, 'K', 12345), 0xCC00));
    p1.setReadings(readingsWith({ 1, 2, 1, 3 }));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QCOMPARE(dialog->meterTimeText(), QString("unknown"));
    DownloadCompleteView *result = dialog->resultView();
    QCOMPARE(result->lists().size(), 2);
    QCOMPARE(result->remainingCount(), 3);
    QVERIFY(result->noticeText().contains("1 readings"));

    // Protocol-1 readings can be stored.
    const int rex = stored(m_rex).size();
    QTRY_VERIFY(result->lists()[0]->table()->cellAtRow(0));
    checkRow(result->lists()[0], 0);
    QVERIFY(save(dialog));
    QCOMPARE(stored(m_rex).size(), rex + 1);
}

void tst_DownloadFlows::clockIsShownAndSynchronised()
{
    Meter meter(3);
    Protocol3Meter &p3 = meter.engine().add(Protocol3Meter("P3CLOCK", readingsWith({ Dog1 })));
    const QDateTime meterTime = QDateTime::currentDateTime().addSecs(-3 * 3600);
    p3.setClock(meterTime);
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    const QString shownMeter = dialog->meterTimeText();
    // The meter's clock was read a moment ago: its minute may have turned since.
    const auto shown = [](const QDateTime &time) {
        return Settings::instance()->msecsToDisplayText(QString::number(time.toMSecsSinceEpoch()), true);
    };
    const QDateTime now = p3.clock();
    QVERIFY2(shownMeter == shown(now) || shownMeter == shown(now.addSecs(-60)), qPrintable(shownMeter));
    QVERIFY(shownMeter != dialog->systemTimeText());

    // Cancel changes nothing.
    answerQuestion(false);
    click(dialog->syncButton());
    QCOMPARE(dialog->mode(), int(DownloadView::Download));
    QCOMPARE(p3.requestCount("WTIM"), 0);

    // Another view's waiting overlay is not ours to close.
    auto *other = new UIAlertView(3, QColor(Qt::blue));
    other->showAlert();
    // The download let go of the link: the synchronisation looks for the meter again.
    meter.answerNextProbeAhead();
    answerQuestion(true);
    click(dialog->syncButton());
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloon(), QString("Time synchronized"), 10000);
    QVERIFY(UIAlertView::liveOverlays().contains(other));
    other->onClose();
    QCOMPARE(dialog->mode(), int(DownloadView::TimeSyncEnded));
    QCOMPARE(p3.requestCount("WTIM"), 1);
    QVERIFY(qAbs(p3.clock().secsTo(QDateTime::currentDateTime())) < 5);
    QCOMPARE(dialog->meterTimeText(), dialog->systemTimeText());
    QVERIFY(dialog->readings().at(0).toObject().contains("time_diff"));
    QCOMPARE(dialog->pageKey(), QString("complete"));

    // A second synchronisation uses the link it has.
    clearBalloons();
    answerQuestion(true);
    click(dialog->syncButton());
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloon(), QString("Time synchronized"), 10000);
    QCOMPARE(p3.requestCount("WTIM"), 2);
}

void tst_DownloadFlows::clockSyncTimeoutKeepsCompletePage()
{
    Meter meter(3);
    Protocol3Meter &p3 = meter.engine().add(Protocol3Meter("P3SYNCTO", readingsWith({ Dog1, Cat3 })));
    p3.addFault("WTIM", 1, ProtocolMeter::Fault::Silence);
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    meter.answerNextProbeAhead();
    answerQuestion(true);
    click(dialog->syncButton());
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloon(), QString("Failed to synchronize time."), 15000);
    QCOMPARE(dialog->pageKey(), QString("complete"));
    QCOMPARE(dialog->resultView()->remainingCount(), 2);
    QCOMPARE(dialog->mode(), int(DownloadView::TimeSyncEnded));
    QVERIFY(!dialog->meterLink());
}

void tst_DownloadFlows::clockReadTimeoutKeepsReadings()
{
    Meter meter(3);
    Protocol3Meter &p3 = meter.engine().add(Protocol3Meter("P3READTO", readingsWith({ Dog1, Cat3 })));
    p3.addFault("RTIM", 1, ProtocolMeter::Fault::Silence);
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QCOMPARE(dialog->meterTimeText(), QString("unknown"));
    QCOMPARE(dialog->resultView()->remainingCount(), 2);
}

void tst_DownloadFlows::noMeterGivesBalloon_data()
{
    QTest::addColumn<bool>("withTerminal");
    QTest::newRow("no serial port") << false;
    QTest::newRow("silent to the probe") << true;
}

void tst_DownloadFlows::noMeterGivesBalloon()
{
    QFETCH(bool, withTerminal);
    std::unique_ptr<Meter> meter;
    std::unique_ptr<ScopedSerialPorts> none;
    if (withTerminal)
        meter = std::make_unique<Meter>(3, false);
    else
        none = std::make_unique<ScopedSerialPorts>(QStringList());
    QPointer<DownloadView> dialog = openDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    QCOMPARE(lastBalloon(), QString("Please retry to download after connecting\nthe device or turning on the device."));
}

QString tst_DownloadFlows::refusedStmMeter(QTemporaryDir &folder, int mode, const QString &subfolders, QString *group)
{
    const QString node = QDir(folder.filePath(subfolders)).filePath("hidraw3");
    if (!QDir().mkpath(QFileInfo(node).path()) || !makeDeviceFile(node, mode, group))
        return QString();
    FakeHidDevice &device = m_hid->stmDevice();
    device.path = QFile::encodeName(node).toStdString();
    device.openError = EACCES;
    return node;
}

void tst_DownloadFlows::refusedMeterIsNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folders"); // where the device file lies in a folder of the test's
    QTest::addColumn<QString>("text"); // %1: the device, %2: its group

    const QString english0660
        = "The meter was found at %1,\nbut your account may not open it.\nAdd your account to the group "
          "\"%2\",\nthen log out and log in again.";
    const QString english0600
        = "The meter was found at %1,\nbut your account may not open it.\nAsk the administrator for a udev rule "
          "that lets\nyour account open it (see the README),\nthen plug the meter in again.";
    const QString korean0660 = "%1에서 혈당기를 찾았지만\n내 계정에는 열 권한이 없습니다.\n내 계정을 \"%2\" 그룹에 "
                               "추가한 뒤\n로그아웃했다가 다시 로그인하세요.";
    const QString korean0600 = "%1에서 혈당기를 찾았지만\n내 계정에는 열 권한이 없습니다.\n관리자에게 내 계정이 열 수 "
                               "있게 하는 udev 규칙을\n요청한 뒤(README 참조) 혈당기를 다시 연결하세요.";
    // Wider than the page and the window: its names, with hyphens Qt would
    // break at, must each stay whole on a line.
    const QString deep = "dev/serial/by-path/pci-0000:00:14.0-usb-0:2.4.1:1.0-hidraw/"
                         "usb-Kanoro_Veterinary_Glucose_Meter-0483-a18b-if00/"
                         "serial-7A2C91F0E3D4-5B6F-4C3A-9E21-0D7B8F4A6C12/device-node-of-the-meter";

    QTest::newRow("English, the group may open it") << "en_US" << 0660 << QString() << english0660;
    QTest::newRow("English, root's alone") << "en_US" << 0600 << QString() << english0600;
    QTest::newRow("Korean, the group may open it") << "ko_KR" << 0660 << QString() << korean0660;
    QTest::newRow("Korean, root's alone") << "ko_KR" << 0600 << QString() << korean0600;
    QTest::newRow("English, long path") << "en_US" << 0600 << deep << english0600;
    QTest::newRow("Korean, long path") << "ko_KR" << 0660 << deep << korean0660;
}

// A meter this account may not open is no meter to connect: the dialog stays
// on a page that names the device and what helps, until the user closes it.
// The device's path shows whole, its lines broken after a '/' only.
void tst_DownloadFlows::refusedMeterIsNamed()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(QString, folders);
    QFETCH(QString, text);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    // A fake of its own, so the refused device goes with this case.
    m_hid.reset();
    m_hid = std::make_unique<FakeHid>();
    const auto freshFake = qScopeGuard([this] {
        m_hid.reset();
        m_hid = std::make_unique<FakeHid>();
    });
    QTemporaryDir folder;
    QString group;
    const QString node = refusedStmMeter(folder, mode, folders, &group);
    if (node.isEmpty())
        QSKIP(kNoDeviceFileGroup);
    ScopedSerialPorts none({});

    QPointer<DownloadView> dialog = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("connection error"), 10000);
    QTest::qWait(100);
    QVERIFY(dialog);
    QVERIFY(!dialog->meterLink());
    text.replace("%1", node).replace("%2", group);
    QLabel *label = labelSaying(dialog, text);
    QVERIFY2(label, qPrintable(text));
    QVERIFY(m_balloons.messages().isEmpty());
    snapshot(
        dialog, QStringLiteral("refused_%1_%2%3").arg(language).arg(mode, 0, 8).arg(folders.isEmpty() ? "" : "_long"));

    QVERIFY(dialog->rect().contains(QRect(label->mapTo(dialog, QPoint()), label->size())));
    QVERIFY2(ShownText::showsWhole(label), qPrintable(label->text()));
    // The lines, one after the other, are the whole text; each fits the
    // label, and one that ends inside the path ends with its '/'. The path
    // stays whole where it fits on its line with what is glued to it (how
    // long it is depends on the temporary folder), and breaks where not.
    const QString shown = QString(label->text()).remove(QChar(0x200B)).remove(QChar(0x2060));
    const int pathStart = shown.indexOf(node);
    const int pathEnd = pathStart + node.size();
    const QStringList lines = ShownText::lines(label);
    const QString seen = lines.join(" | ");
    int at = 0;
    int pathLine = -1; // where the line the path begins on begins
    int pathBreaks = 0;
    for (const QString &line : lines) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(seen));
        const QString said = QString(line).remove(QChar(0x200B)).remove(QChar(0x2060));
        const int from = shown.indexOf(said, at);
        QVERIFY2(from >= 0 && shown.mid(at, from - at).trimmed().isEmpty(), qPrintable(seen));
        at = from + said.size();
        if (pathLine < 0 && at > pathStart)
            pathLine = from;
        if (at > pathStart && at < pathEnd) {
            QVERIFY2(shown.at(at - 1) == QLatin1Char('/'), qPrintable(seen));
            ++pathBreaks;
        }
    }
    QVERIFY2(shown.mid(at).trimmed().isEmpty(), qPrintable(seen));
    QVERIFY2(pathLine >= 0, qPrintable(seen));
    int glued = pathEnd;
    while (glued < shown.size() && !shown.at(glued).isSpace())
        ++glued;
    const bool fits = label->fontMetrics().horizontalAdvance(shown.mid(pathLine, glued - pathLine))
        <= label->contentsRect().width();
    // The deep folders are wider than the label whatever the folder.
    QVERIFY2(folders.isEmpty() || !fits, qPrintable(seen));
    QVERIFY2((pathBreaks == 0) == fits, qPrintable(seen));

    click(dialog->currentPage()->findChild<UiHIconTextButton *>());
    QTRY_VERIFY(dialog.isNull());
}

// Setting the clock looks for the meter again; a refused one is named in the
// balloon, and the readings stay.
void tst_DownloadFlows::refusedMeterAtClockSyncIsNamed()
{
    // One reading that is never stored: it takes none of the days that
    // readingsWith hands to the meters of later tests.
    StoredReading reading;
    reading.time = QDateTime(QDate(2019, 3, 4), QTime(8, 0), Qt::LocalTime);
    reading.value = 120;
    reading.flag = Dog1;
    reading.breedIndex = 1;
    auto meter = std::make_unique<Meter>(3);
    meter->engine().add(Protocol3Meter("P3REFUSED", { reading }));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    meter.reset();
    ScopedSerialPorts none({});
    m_hid.reset();
    m_hid = std::make_unique<FakeHid>();
    const auto freshFake = qScopeGuard([this] {
        m_hid.reset();
        m_hid = std::make_unique<FakeHid>();
    });
    QTemporaryDir folder;
    QString group;
    const QString node = refusedStmMeter(folder, 0660, QString(), &group);
    if (node.isEmpty())
        QSKIP(kNoDeviceFileGroup);
    clearBalloons();
    answerQuestion(true);
    click(dialog->syncButton());
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloon(),
        QString("The meter was found at %1,\nbut your account may not open it.\nAdd your account to the group "
                "\"%2\",\nthen log out and log in again.")
            .arg(node, group),
        10000);
    QCOMPARE(dialog->pageKey(), QString("complete"));
    QCOMPARE(dialog->resultView()->remainingCount(), 1);
}

void tst_DownloadFlows::meterSilentAfterProbeGivesUnknownError()
{
    Meter meter(3);
    QPointer<DownloadView> dialog = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("progress"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("connection error"), 10000);
    QVERIFY(dialog->currentPage()->findChild<QLabel *>());
    QVERIFY(pageSays(dialog, QString("Unknown error occurred. Please retry.")));
    snapshot(dialog, "unknown_error");
    // Its button closes the dialog, and the port with it.
    UiHIconTextButton *button = dialog->currentPage()->findChild<UiHIconTextButton *>();
    click(button);
    QTRY_VERIFY(dialog.isNull());
    QTRY_COMPARE(meter.simulator->hostHandles(), 0);
}

// A meter that answers a request with an error packet, a packet the protocol
// does not go on from, or a packet that fails its check: the protocol waits
// for nothing more. A download ends on the unknown-error page with nothing
// stored, and the next download stores every reading once; a clock read
// keeps the readings with the meter time unknown.
void tst_DownloadFlows::meterErrorReplyEndsExchange_data()
{
    using Fault = ProtocolMeter::Fault;
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("downloadFails");
    const auto row = [](const char *name, int protocol, const char *request, int occurrence, Fault fault,
                         const char *argument, bool downloadFails) {
        QTest::newRow(name) << protocol << QByteArray(request) << occurrence << int(fault) << QByteArray(argument)
                            << downloadFails;
    };
    row("protocol 3, SIZE for readings", 3, "GLUE", 2, Fault::ErrorReply, "SIZE", true);
    row("protocol 3, TOUT for readings", 3, "GLUE", 1, Fault::ErrorReply, "TOUT", true);
    row("protocol 3, HEAD for the count", 3, "NCOT", 1, Fault::ErrorReply, "HEAD", true);
    row("protocol 3, ECRC for the serial", 3, "RSNB", 1, Fault::ErrorReply, "ECRC", true);
    row("protocol 3, CMND for readings", 3, "GLUE", 2, Fault::ErrorReply, "CMND", true);
    row("protocol 3, bad CRC on the count", 3, "NCOT", 1, Fault::BadCrc, "", true);
    row("protocol 3, HEAD for the clock", 3, "RTIM", 1, Fault::ErrorReply, "HEAD", false);
    row("protocol 2, TOUT for a reading", 2, "GLUC", 2, Fault::ErrorReply, "TOUT", true);
    row("protocol 2, SIZE for a reading", 2, "GLUC", 4, Fault::ErrorReply, "SIZE", true);
    row("protocol 2, HEAD for the count", 2, "NCOT", 1, Fault::ErrorReply, "HEAD", true);
    row("protocol 2, ECRC for the serial", 2, "RSNB", 1, Fault::ErrorReply, "ECRC", true);
    row("protocol 2, CMND for a reading", 2, "GLUC", 3, Fault::ErrorReply, "CMND", true);
    row("protocol 2, bad CRC on the serial", 2, "RSNB", 1, Fault::BadCrc, "", true);
    row("protocol 2, TOUT for the clock", 2, "RTIM", 1, Fault::ErrorReply, "TOUT", false);
}

void tst_DownloadFlows::meterErrorReplyEndsExchange()
{
    QFETCH(int, protocol);
    QFETCH(QByteArray, request);
    QFETCH(int, occurrence);
    QFETCH(int, fault);
    QFETCH(QByteArray, argument);
    QFETCH(bool, downloadFails);
    selectPet(m_rex);
    // Protocol 3 fetches 30 readings in two batches, protocol 2 one by one;
    // each row on days of its own in a year no other test here uses.
    static int rows = 0;
    const QDateTime start(QDate(2025, 1, 6).addDays(3 * rows++), QTime(7, 15), Qt::LocalTime);
    QList<StoredReading> readings;
    for (int i = 0; i < (protocol == 3 ? 30 : 6); ++i) {
        StoredReading r;
        r.time = start.addSecs(qint64(i) * 3600);
        r.value = quint16(90 + 10 * i);
        r.flag = protocol == 3 ? Dog1 : 1;
        readings << r;
    }
    Meter meter(protocol);
    ProtocolMeter *simulated = protocol == 3
        ? static_cast<ProtocolMeter *>(&meter.engine().add(Protocol3Meter("P3ERROR", readings)))
        : &meter.engine().add(Protocol2Meter("P2ERROR", readings));
    simulated->addFault(request, occurrence, ProtocolMeter::Fault(fault), argument);
    const int uploads = m_proxy.commandsNamed("uploadData").size();
    const int before = stored(m_rex).size();
    QPointer<DownloadView> dialog = openDialog();
    // No reply time-out comes while the test waits: only the meter's answer
    // can end the exchange.
    DownloadView *first = dialog;
    connect(first, &DownloadView::portReadySignal, first, [first] {
        if (first->protocol())
            first->protocol()->setReplyTimeout(600000);
    });
    if (downloadFails) {
        QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("connection error"), 10000);
        QCOMPARE(simulated->requestCount(request), occurrence);
        QVERIFY(pageSays(dialog, QString("Unknown error occurred. Please retry.")));
        click(dialog->currentPage()->findChild<UiHIconTextButton *>());
        QTRY_VERIFY(dialog.isNull());
        QTRY_COMPARE(meter.simulator->hostHandles(), 0);
        QCOMPARE(m_proxy.commandsNamed("uploadData").size(), uploads);
        QCOMPARE(stored(m_rex).size(), before);
        // The retry reads the whole set.
        meter.answerNextProbeAhead();
        dialog = openDialog();
    }
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("complete"), 15000);
    if (!downloadFails) {
        QCOMPARE(simulated->requestCount(request), occurrence);
        QCOMPARE(dialog->meterTimeText(), QString("unknown"));
    }
    QCOMPARE(dialog->resultView()->remainingCount(), readings.size());
    clearBalloons();
    QVERIFY(saveAllFor(dialog, m_rex, m_momo));
    QCOMPARE(lastBalloon(), QString("Saved: %1 new, 0 already stored, 0 refused.").arg(readings.size()));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(stored(m_rex).size(), before + readings.size());
}

void tst_DownloadFlows::lineClosedMidDownloadGivesConnectionError()
{
    Meter meter(3);
    Protocol3Meter &p3 = meter.engine().add(Protocol3Meter("P3GONE", ProtocolReplies::makeReadings(60, 3)));
    p3.addFault("GLUE", 1, ProtocolMeter::Fault::Silence);
    p3.onRequest = [&meter](const QByteArray &taken, int n) {
        if (taken == "GLUE" && n == 1)
            QTimer::singleShot(0, [&meter] { meter.simulator.reset(); });
    };
    QPointer<DownloadView> dialog = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("connection error"), 10000);
    QVERIFY(
        pageSays(dialog, QString("Please retry to download after connecting\nthe device or turning on the device.")));
    QVERIFY(!dialog->meterLink());
}

void tst_DownloadFlows::unplugAfterSyncClosesPortOnce_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("synced");
    QTest::newRow("protocol 3") << 3 << "Time synchronized";
    QTest::newRow("protocol 1") << 1 << "Time synchronization request completed";
}

// After a synchronisation the dialog keeps the meter's port. A meter pulled
// out then leaves a port that reports an error at every turn of the event
// loop: the dialog closes it at the first, and its readings can still be saved.
void tst_DownloadFlows::unplugAfterSyncClosesPortOnce()
{
    QFETCH(int, protocol);
    QFETCH(QString, synced);
    Meter meter(protocol);
    // Two dog readings: gflag 1 for protocol 1.
    const QList<StoredReading> readings = readingsWith(QVector<quint8>(2, protocol == 1 ? quint8(1) : Dog1).toList());
    if (protocol == 1) {
        meter.engine()
            .add(Protocol1Meter(ProtocolReplies::tenByteSerial("UNP", 4, 1, 'K', 1), 0xCC00))
            .setReadings(readings);
    } else {
        meter.engine().add(Protocol3Meter("P3UNPLUG", readings));
    }
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    clearBalloons();
    meter.answerNextProbeAhead();
    answerQuestion(true);
    click(dialog->syncButton());
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloon(), synced, 10000);
    QVERIFY(dialog->meterLink());
    QCOMPARE(meter.simulator->hostHandles(), 1);

    // Counted, not printed: the old flood ran to hundreds of thousands a second.
    static int handled = 0;
    static QtMessageHandler previous = nullptr;
    handled = 0;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.startsWith(QLatin1String("needReopenSerialComm")))
            ++handled;
        else if (!text.startsWith(QLatin1String("port error")))
            previous(type, context, text);
    });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
    meter.simulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(meter.simulator->hostHandles(), 0, 5000);
    QCOMPARE(handled, 1);
    QVERIFY(!dialog->meterLink());
    QVERIFY(!dialog->protocol());
    QCOMPARE(dialog->pageKey(), QString("complete"));
    QCOMPARE(dialog->mode(), int(DownloadView::TimeSyncEnded));

    const int before = stored(m_rex).size();
    clearBalloons();
    QVERIFY(saveAllFor(dialog, m_rex, m_momo));
    QCOMPARE(lastBalloon(), QString("Saved: 2 new, 0 already stored, 0 refused."));
    QCOMPARE(stored(m_rex).size(), before + 2);
    QCOMPARE(handled, 1);
}

void tst_DownloadFlows::unreadableRecordsAreCounted()
{
    Meter meter(3);
    QList<StoredReading> readings = readingsWith({ Dog1, Dog1, Cat3 });
    readings[1].clockDate = QDate(1999, 12, 31); // year byte 0xFF, as erased memory reads: no reading
    meter.engine().add(Protocol3Meter("P3BAD", readings));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QCOMPARE(dialog->resultView()->remainingCount(), 2);
    QVERIFY2(dialog->resultView()->noticeText().contains("1 records from the meter could not be read"),
        qPrintable(dialog->resultView()->noticeText()));
}

// Beyond its range a protocol-3 meter marks a reading Hi or Lo and sends
// 0xFFFF beside the mark; protocols 1 and 2 mark nothing and send whatever
// figure the record holds. Either way the reading is listed, stored and shown
// again as Hi or Lo, and the export keeps the figure.
void tst_DownloadFlows::hiAndLoReadingsAreStoredAndShown_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<QList<int>>("figures");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("shown"); // in time order
    const QList<int> edges = ProtocolReplies::edgeFigures();
    QList<int> dogs; // gflag 1 of protocols 1 and 2
    for (int i = 0; i < edges.size(); ++i)
        dogs << 1;
    QTest::newRow("protocol 3, marked") << 3 << QList<int> { Dog1 | HiMark, Dog1 | LoMark, Dog1 }
                                        << QList<int> { 0xFFFF, 0xFFFF, 110 } << "mg/dL"
                                        << QStringList { "Hi", "Lo", "110" };
    QTest::newRow("protocol 2, unmarked figures")
        << 2 << dogs << edges << "mmol/L" << QStringList { "Lo", "Lo", "0.6", "33.3", "Hi", "Hi", "Hi", "Hi" };
    QTest::newRow("protocol 1, unmarked figures")
        << 1 << dogs << edges << "mg/dL" << QStringList { "Lo", "Lo", "10", "600", "Hi", "Hi", "Hi", "Hi" };
}

void tst_DownloadFlows::hiAndLoReadingsAreStoredAndShown()
{
    QFETCH(int, protocol);
    QFETCH(QList<int>, flags);
    QFETCH(QList<int>, figures);
    QFETCH(QString, unit);
    QFETCH(QStringList, shown);
    selectPet(m_rex);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    const auto restoreUnit
        = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL")); });
    // Hours of a day of its own: no other test here stores readings in 2023.
    const QDateTime start(QDate(2023, 7, 1).addDays(protocol), QTime(7, 15, 0), Qt::LocalTime);
    QList<StoredReading> readings;
    for (int i = 0; i < figures.size(); ++i) {
        StoredReading r;
        r.time = start.addSecs(qint64(i) * 3600);
        r.value = quint16(figures.at(i));
        r.flag = quint8(flags.at(i));
        r.breedIndex = 1;
        readings << r;
    }
    Meter meter(protocol);
    QString serial = QStringLiteral("METERFIG%1").arg(protocol);
    if (protocol == 1) {
        meter.engine()
            .add(Protocol1Meter(ProtocolReplies::tenByteSerial("ABC", 4, 321, 'K', 54321), 0xCC00))
            .setReadings(readings);
        serial = QStringLiteral("ABC321K54321");
    } else if (protocol == 2) {
        meter.engine().add(Protocol2Meter(serial.toLatin1(), readings));
    } else {
        meter.engine().add(Protocol3Meter(serial.toLatin1(), readings));
    }
    const int count = readings.size();
    const int before = stored(m_rex).size();
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QCOMPARE(dialog->resultView()->remainingCount(), count);
    QVERIFY2(!dialog->resultView()->noticeText().contains("could not be read"),
        qPrintable(dialog->resultView()->noticeText()));
    GlucosedownloadList *list = dialog->resultView()->lists().value(0);
    QVERIFY(list);
    QTRY_VERIFY(list->table()->cellAtRow(count - 1));
    QStringList listed;
    for (int r = 0; r < count; ++r)
        listed << qobject_cast<UITableViewCellCommon5Column *>(list->table()->cellAtRow(r))->text(3);
    listed.sort();
    QStringList expectedListed = shown;
    expectedListed.sort();
    QCOMPARE(listed, expectedListed);

    click(list->header()->checkBox());
    QVERIFY(save(dialog));
    QCOMPARE(lastBalloon(), QString("Saved: %1 new, 0 already stored, 0 refused.").arg(count));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(stored(m_rex).size(), before + count);
    QStringList values, kept;
    for (const QJsonObject &r : seed::readings(m_agent.command("getLogbook1", seed::allData(m_rex, "asc", unit))))
        if (r.value("manual").toString() == serial)
            values << r.value("glucose_data").toString();
    QCOMPARE(values, shown);
    for (const QJsonObject &r : stored(m_rex))
        if (r.value("manual").toString() == serial)
            kept << r.value("glucose_data").toString();
    QStringList sent;
    for (int figure : figures)
        sent << QString::number(figure);
    QCOMPARE(kept, sent);
}

// A reading the agent refuses stays in its list, checked, with the reason;
// the stored ones leave and the dialog stays while any remain.
void tst_DownloadFlows::refusedReadingStaysCheckedWithReason()
{
    const QString owner
        = m_agent.command("getPetinfo", { { "pet_idx", m_rex } }).value("pet").toObject().value("owner_idx").toString();
    const QString ghost = seed::addPet(m_agent, owner, QStringLiteral("Ghost"), QStringLiteral("Dog"));
    VetData::instance()->reloadPetsList();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->petCount(), 4, AgentProcess::appAnswerMs());

    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3GHOST", readingsWith({ Dog1, Cat3, Dog1 })));
    const int momo = stored(m_momo).size(), rex = stored(m_rex).size();
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QCOMPARE(lists.size(), 2);
    lists[0]->choosePet(ghost);
    QCOMPARE(lists[0]->petChooser()->currentText(), QString("Ghost"));
    click(lists[0]->header()->checkBox());
    click(lists[1]->header()->checkBox());
    // The pet goes while the dialog is open (another window, another user).
    QCOMPARE(AgentProcess::code(m_agent.command("delPets", { { "pet_idx", ghost } })), QString());

    QVERIFY(save(dialog));
    QCOMPARE(lastBalloon(), QString("Saved: 1 new, 0 already stored, 2 refused."));
    QCOMPARE(stored(m_momo).size(), momo + 1);
    QVERIFY(!dialog.isNull());
    DownloadCompleteView *result = dialog->resultView();
    QTRY_COMPARE(result->lists().size(), 1);
    QCOMPARE(result->remainingCount(), 2);
    GlucosedownloadList *rest = result->lists().first();
    QCOMPARE(rest->breedCode(), 11);
    QCOMPARE(rest->checkedRows(), (QList<int> { 0, 1 }));
    QVERIFY(rest->header()->checkBox()->isChecked());
    QCOMPARE(rest->refusalText(0), QString("Pet not found"));
    QCOMPARE(rest->refusalNotice(), QString("Not stored: Pet not found (2)"));
    QLabel *notice = rest->findChild<QLabel *>("refusalNotice");
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), rest->refusalNotice());
    QTRY_VERIFY(rest->table()->cellAtRow(1));
    auto *cell = qobject_cast<UITableViewCellCommon5Column *>(rest->table()->cellAtRow(1));
    QVERIFY(cell->checkBox()->isChecked());
    QCOMPARE(cell->text(0), QString("Dog1"));
    QCOMPARE(cell->toolTip(), QString("Pet not found"));
    // Resting the pointer on the row shows the reason where it can be read.
    const QImage tip = ShownText::toolTipPicture(cell->columnLabel(0), QPoint(5, 5));
    tip.save(TestPaths::artifactDir() + "/download_refused_tip.png");
    QVERIFY(ShownText::readablePicture(tip));
    QCOMPARE(rest->petChooser()->currentText(), QString("Ghost"));
    snapshot(dialog, "refused_rows");

    // The user's marks stay: a refused row unchecked stays so when the next
    // save refuses the other one again.
    checkRow(rest, 1);
    QCOMPARE(rest->checkedRows(), QList<int> { 0 });
    QVERIFY(save(dialog));
    QCOMPARE(lastBalloon(), QString("Saved: 0 new, 0 already stored, 1 refused."));
    QCOMPARE(result->remainingCount(), 2);
    QTRY_VERIFY(result->lists().value(0) != rest);
    rest = result->lists().first();
    QCOMPARE(rest->checkedRows(), QList<int> { 0 });
    QVERIFY(!rest->header()->checkBox()->isChecked());
    QCOMPARE(rest->refusalNotice(), QString("Not stored: Pet not found (2)"));
    QTRY_VERIFY(rest->table()->cellAtRow(1));
    QVERIFY(!qobject_cast<UITableViewCellCommon5Column *>(rest->table()->cellAtRow(1))->checkBox()->isChecked());

    // Given to a pet that exists, they are stored and the dialog closes.
    checkRow(rest, 1);
    rest->choosePet(m_rex);
    QVERIFY(save(dialog));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(stored(m_rex).size(), rex + 2);
    VetData::instance()->reloadPetsList();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->petCount(), 3, AgentProcess::appAnswerMs());
}

// The wheel scrolls the page, never a chooser; lists start on the top bar's
// pet when its species fits and keep the user's choice after a partial save.
void tst_DownloadFlows::petChoosersFollowTheUserOnly()
{
    selectPet(m_bella);
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3CHOOSE", readingsWith({ Dog1, Dog2, Cat3 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QCOMPARE(lists.size(), 3);
    QCOMPARE(lists[0]->petChooser()->currentText(), QString("Bella"));
    QCOMPARE(lists[1]->petChooser()->currentText(), QString("Bella"));
    QCOMPARE(lists[2]->petChooser()->currentText(), QString("Momo"));

    QComboBox *chooser = lists[0]->petChooser();
    QVERIFY(!chooser->hasFocus());
    for (const int delta : { -120, 120, -120 }) {
        const QPointF at(chooser->width() / 2.0, chooser->height() / 2.0);
        QWheelEvent wheel(at, chooser->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chooser, &wheel);
        QCOMPARE(chooser->currentText(), QString("Bella"));
    }

    lists[1]->choosePet(m_rex);
    QTRY_VERIFY(lists[0]->table()->cellAtRow(0));
    checkRow(lists[0], 0);
    const int bella = stored(m_bella).size();
    QVERIFY(save(dialog));
    QCOMPARE(dialog->resultView()->lists().size(), 2);
    QCOMPARE(stored(m_bella).size(), bella + 1);
    const QList<GlucosedownloadList *> rest = dialog->resultView()->lists();
    QCOMPARE(rest[0]->breedCode(), 12);
    QCOMPARE(rest[0]->petChooser()->currentText(), QString("Rex"));
    QCOMPARE(rest[1]->petChooser()->currentText(), QString("Momo"));
    selectPet(m_rex);
}

void tst_DownloadFlows::longPetNameKeepsValuesInSight_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("name");
    const QList<QPair<const char *, QString>> names { { "short", QStringLiteral("Bella") },
        { "30 Korean", LongNames::korean(30) }, { "74 Korean", LongNames::korean(74) },
        { "100 Korean", LongNames::korean(100) }, { "100 Latin", LongNames::latin(100) } };
    for (const char *language : { "en_US", "ko_KR" }) {
        for (const char *unit : { "mg/dL", "mmol/L" }) {
            for (const auto &name : names)
                QTest::addRow("%s, %s, %s", name.first, unit, language) << language << unit << name.second;
        }
    }
}

// Each list of the complete page lies within the dialog, whatever the name
// of its pet: its headings show whole, the glucose column and the chooser's
// arrow are in sight, and the chooser shows the name whole or its start
// followed by "…".
void tst_DownloadFlows::longPetNameKeepsValuesInSight()
{
    QFETCH(QString, language);
    QFETCH(QString, unit);
    QFETCH(QString, name);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    const auto inMgdl
        = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL")); });
    const auto rename = [this](const QString &to) {
        const QJsonObject reply = m_agent.command("setPetinfo", { { "pet_idx", m_bella }, { "pet_name", to } });
        QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
        VetData::instance()->reloadPetsList();
        QTRY_VERIFY_WITH_TIMEOUT(
            QJsonDocument(VetData::instance()->petsList()).toJson().contains(to.toUtf8()), AgentProcess::appAnswerMs());
    };
    const auto restore = qScopeGuard([&] { rename(QStringLiteral("Bella")); });
    rename(name);
    selectPet(m_bella);
    // As over the main window, in the application's fonts.
    m_window->setStyleSheet(Settings::instance()->styleSheet());
    const auto plain = qScopeGuard([this] { m_window->setStyleSheet(QString()); });
    Meter meter(3);
    meter.engine().add(Protocol3Meter(
        "P3NAMES", readingsWith({ Dog1, Dog1, Dog1, Dog1, Dog1, Dog1, Dog2, Cat3, Cat3, Cat3, Cat3, Cat3, Cat3 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    auto *scroll = dialog->resultView()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QWidget *sight = scroll->viewport();
    const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QCOMPARE(lists.size(), 3);
    // The rows and the time column's width come once the lists are shown;
    // the layouts they change settle before the page is looked at.
    for (GlucosedownloadList *list : lists)
        QTRY_VERIFY(list->isVisible() && list->table()->cellAtRow(0));
    for (int round = 0; round < 10; ++round) // each round one layout further out
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The lists' room lies inside the page's pink border.
    QWidget *page = dialog->currentPage();
    const QRect room(sight->mapTo(page, QPoint()), sight->size());
    QVERIFY2(page->rect().adjusted(5, 5, -5, -5).contains(room),
        qPrintable(
            QStringLiteral("the lists' room reaches x %1 of a page %2 px wide").arg(room.right()).arg(page->width())));
    QVERIFY2(scroll->widget()->width() <= sight->width() && scroll->horizontalScrollBar()->maximum() == 0,
        qPrintable(QStringLiteral("lists of %1 px in %2 px").arg(scroll->widget()->width()).arg(sight->width())));
    for (GlucosedownloadList *list : lists) {
        scroll->ensureWidgetVisible(list, 0, 0);
        const QRect shown = QRect(list->mapTo(sight, QPoint()), list->size());
        QVERIFY2(shown.right() < sight->width(),
            qPrintable(QStringLiteral("list to %1 in %2 px").arg(shown.right()).arg(sight->width())));
        for (int c = 0; c < 4; ++c) {
            const QLabel *heading = list->header()->columnLabel(c);
            const int needed = heading->fontMetrics().horizontalAdvance(heading->text());
            QVERIFY2(needed <= heading->contentsRect().width() - 2 * heading->margin(),
                qPrintable(QStringLiteral("heading \"%1\" needs %2 px, has %3")
                               .arg(heading->text())
                               .arg(needed)
                               .arg(heading->contentsRect().width() - 2 * heading->margin())));
        }
        QLabel *glucose = list->header()->columnLabel(3);
        const QRect column = QRect(glucose->mapTo(sight, QPoint()), glucose->size());
        QVERIFY2(column.right() < sight->width() && glucose->visibleRegion().boundingRect() == glucose->rect(),
            qPrintable(QStringLiteral("glucose column to %1 in %2 px").arg(column.right()).arg(sight->width())));

        auto *chooser = qobject_cast<ElidingComboBox *>(list->petChooser());
        QVERIFY(chooser);
        QStyleOptionComboBox option;
        option.initFrom(chooser);
        option.editable = chooser->isEditable();
        const QRect arrow
            = chooser->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, chooser);
        QVERIFY2(chooser->mapTo(sight, arrow.topRight()).x() < sight->width(), "the chooser's arrow is out of sight");
        const QString chosen = chooser->currentText();
        const QString box = chooser->shownText();
        QVERIFY2(box == chosen || (box.endsWith(QChar(0x2026)) && box.size() > 3 && chosen.startsWith(box.chopped(1))),
            qPrintable(box));
    }
    QCOMPARE(lists[0]->petChooser()->currentText(), name);
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "100 Korean, mmol/L, ko_KR" || tag == "100 Latin, mmol/L, en_US")
        snapshot(dialog, QStringLiteral("long_name_%1").arg(language));
}

void tst_DownloadFlows::stoppedAgentKeepsLists()
{
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3DOWN", readingsWith({ Dog1, Dog1, Cat3 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QTRY_VERIFY(lists[0]->table()->cellAtRow(1));
    checkRow(lists[0], 1);
    lists[0]->petChooser()->setCurrentIndex(1);
    click(lists[1]->header()->checkBox());

    const QString db = m_agent.dbPath();
    m_agent.stop();
    const auto handler = m_proxy.handler;
    m_proxy.handler = nullptr;
    m_proxy.status = 502;
    m_proxy.answer = QByteArray();
    QVERIFY(save(dialog));
    QCOMPARE(lastBalloon(), QString("No response from server."));

    // Nothing left the lists: marks, pets and the count are as they were.
    QCOMPARE(dialog->resultView()->lists(), lists);
    QCOMPARE(dialog->resultView()->remainingCount(), 3);
    QCOMPARE(lists[0]->checkedRows(), QList<int> { 1 });
    QCOMPARE(lists[0]->petChooser()->currentIndex(), 1);
    QCOMPARE(lists[1]->checkedRows(), QList<int> { 0 });

    // With the agent back, the same press stores them.
    QVERIFY(m_agent.start(db));
    m_proxy.handler = handler;
    const int bella = stored(m_bella).size();
    QVERIFY(save(dialog));
    QVERIFY(dialog.isNull() || dialog->resultView()->remainingCount() == 1);
    QCOMPARE(stored(m_bella).size(), bella + 1);
}

// The agent takes the readings but answers after the bound: the user is told
// they may still be stored, never that they were not; the answer, when it
// comes, takes the stored readings off the lists.
void tst_DownloadFlows::lateAnswerStoresTheReadings()
{
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3LATE", readingsWith({ Dog1, Dog1, Cat3 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    const QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QTRY_VERIFY(lists[0]->table()->cellAtRow(1));
    checkRow(lists[0], 1);
    lists[0]->petChooser()->setCurrentIndex(1);
    QCOMPARE(lists[0]->petChooser()->currentText(), QString("Bella"));
    const int bella = stored(m_bella).size();

    SLObject::setTransferTimeout(400);
    m_proxy.requests.clear();
    m_proxy.holdIf = [](const QJsonObject &command) { return command.value("cmd") == QLatin1String("uploadData"); };
    clearBalloons();
    click(dialog->saveButton());
    const QString mayBeStored = QStringLiteral(
        "The data service has not answered yet. Your change may still be stored: please check before you enter it "
        "again.");
    QTRY_VERIFY(m_balloons.messages().contains(mayBeStored));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QCOMPARE(dialog->resultView()->remainingCount(), 3);

    m_proxy.holdIf = nullptr;
    QCOMPARE(m_proxy.requests.size(), 1);
    m_proxy.forward(m_proxy.requests.first());
    QTRY_VERIFY(dialog.isNull() || dialog->resultView()->remainingCount() == 2);
    QCOMPARE(stored(m_bella).size(), bella + 1);
    QVERIFY(!m_balloons.messages().contains(QStringLiteral("The readings were not saved. Please try again.")));
    QVERIFY(!m_balloons.messages().contains(QStringLiteral("No response from server.")));
}

void tst_DownloadFlows::refusalLeavesTheCompletePageInSight_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("ko_KR") << "ko_KR";
}

// Another program has the database open: the save is refused, and its
// message, which stays long enough to be read, comes to rest clear of the
// page's close button, its count of readings and its buttons, all of which
// take a click. Saved again once that program is closed, the success takes
// the refusal's place.
void tst_DownloadFlows::refusalLeavesTheCompletePageInSight()
{
    QFETCH(QString, language);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // Two hundred readings of days no other test stores, one language's apart.
    QList<StoredReading> readings;
    const QDateTime start(QDate(2022, language == QLatin1String("en_US") ? 2 : 4, 1), QTime(6, 0), Qt::LocalTime);
    for (int i = 0; i < 200; ++i) {
        StoredReading r;
        r.time = start.addSecs(qint64(i) * 1800);
        r.value = quint16(80 + i % 200);
        r.flag = Dog1;
        r.breedIndex = 1;
        readings << r;
    }
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3BUSY", readings));
    MainView window(nullptr);
    window.setStyleSheet(Settings::instance()->styleSheet());
    window.resize(1024, 768);
    // Its right edge at the screen's, where balloons sit on a screen as
    // wide as the window (the test's is narrower).
    window.move(window.screen()->availableGeometry().right() + 1 - window.width(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<DownloadView> dialog = DownloadView::openOver(&window);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("complete"), 15000);
    DownloadCompleteView *result = dialog->resultView();
    QCOMPARE(result->remainingCount(), 200);
    GlucosedownloadList *list = result->lists().first();
    list->choosePet(m_rex);
    click(list->header()->checkBox());
    const int before = stored(m_rex).size();

    LockHolder viewer;
    QVERIFY(viewer.holdReading(m_agent.dbPath()));
    clearBalloons();
    QVERIFY(save(dialog));
    const QString busy = QCoreApplication::translate("PopupHandler", "POPUPHANDLER_DATABASE_BUSY_POPUP");
    QCOMPARE(lastBalloon(), busy);
    QCOMPARE(result->remainingCount(), 200);
    QPointer<UIBalloonAlertView> refusal = UIBalloonAlertView::balloons().last();
    QCOMPARE(refusal->parentWidget(), &window);
    QCOMPARE(refusal->durationMs(), 12000);

    const auto areaOf = [&window](const QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    const auto reaches = [&window, &areaOf](QWidget *w) {
        QWidget *hit = window.childAt(areaOf(w).center());
        return hit && (hit == w || w->isAncestorOf(hit));
    };
    auto *titleBar = dialog->currentPage()->findChild<UITitleBar *>();
    QVERIFY(titleBar);
    UIButton *close = titleBar->findChild<UIButton *>();
    auto *count = result->findChild<QLabel *>(QStringLiteral("countLabel"));
    QVERIFY(close && count);
    const QList<QWidget *> controls { close, dialog->saveButton(), dialog->syncButton() };
    // Once it has slid in from above the window.
    QTRY_VERIFY2_WITH_TIMEOUT(refusal && refusal->y() >= 0 && !refusal->geometry().intersects(areaOf(titleBar))
            && !refusal->geometry().intersects(areaOf(count)),
        qPrintable(placeOf(refusal)), 3000);
    QTest::qWait(600);
    QVERIFY(refusal);
    window.grab().save(TestPaths::artifactDir() + "/download_refused_" + language + ".png");
    QVERIFY(refusal->isVisible());
    QVERIFY(window.rect().contains(refusal->geometry()));
    for (QWidget *control : controls) {
        QVERIFY2(!refusal->geometry().intersects(areaOf(control)), control->metaObject()->className());
        QVERIFY2(reaches(control), control->metaObject()->className());
    }
    QCOMPARE(result->countText(),
        QCoreApplication::translate("DownloadCompleteView", "DATA_DOWNLOAD_DATA_COUNT") + QStringLiteral(" : 200"));
    QVERIFY(count->fontMetrics().horizontalAdvance(count->text()) <= count->contentsRect().width());

    // The other program is closed: Save again stores them all, and what
    // it says replaces the refusal that is no longer true.
    viewer.release();
    QVERIFY(save(dialog));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(stored(m_rex).size(), before + 200);
    QVERIFY(lastBalloon() != busy);
    QVERIFY(refusal.isNull() || !UIBalloonAlertView::balloons().contains(refusal.data()));
    QVERIFY(!UIBalloonAlertView::balloons().isEmpty());
    QCOMPARE(UIBalloonAlertView::balloons().last()->text(), lastBalloon());
}

void tst_DownloadFlows::catsOnlyOwnerKeepsDogReadings()
{
    selectOwner("Cat House", 1);
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3CATS", readingsWith({ Dog1, Cat3 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QList<GlucosedownloadList *> lists = dialog->resultView()->lists();
    QCOMPARE(lists.size(), 2);
    QVERIFY(!lists[0]->isEnabled());
    QCOMPARE(lists[0]->petChooser()->count(), 0);
    QCOMPARE(lists[1]->petChooser()->currentText(), QString("Nabi"));
    click(lists[1]->header()->checkBox());
    QVERIFY(save(dialog));
    QCOMPARE(stored(m_nabi).size(), 1);
    // The dog reading has nowhere to go and stays: the view rebuilds, the dialog stays.
    QCOMPARE(dialog->resultView()->lists().size(), 1);
    QCOMPARE(dialog->resultView()->remainingCount(), 1);
    QVERIFY(!dialog.isNull());
    selectOwner("Kim", 3);
}

void tst_DownloadFlows::emptyMeterClosesOnSave()
{
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3EMPTY", {}));
    const int before = m_proxy.commands.size();
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);
    QCOMPARE(dialog->resultView()->countText(), QString("Number of Data : 0"));
    QVERIFY(dialog->resultView()->lists().isEmpty());
    click(dialog->saveButton());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(m_proxy.commands.size(), before);
}

void tst_DownloadFlows::generatedReadingsNeedDeveloperKey_data()
{
    QTest::addColumn<bool>("developer");
    QTest::newRow("ordinary user") << false;
    QTest::newRow("developer key on") << true;
}

// Many failed synchronisation attempts in one dialog open the generated
// readings dialog only for a developer.
void tst_DownloadFlows::generatedReadingsNeedDeveloperKey()
{
    QFETCH(bool, developer);
    m_settings->write({ { "developer_generated_readings", developer } });
    Settings::instance()->sync();
    Meter meter(3);
    meter.engine().add(Protocol3Meter("P3DEV", readingsWith({ Dog1 })));
    QPointer<DownloadView> dialog = downloadToComplete();
    QVERIFY(dialog);

    ScopedSerialPorts none { QStringList() };
    int opened = 0;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&opened] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<DummyDataView *>(w); d && d->isVisible()) {
                ++opened;
                d->close();
            }
        }
    });
    watcher.start(10);
    for (int i = 0; i < 51; ++i)
        dialog->startTimeSync();
    QCOMPARE(dialog->connectionErrorCount(), 51);
    QCOMPARE(dialog->pageKey(), QString("complete"));
    QTest::qWait(50);
    QCOMPARE(opened, developer ? 1 : 0);
    m_settings->write({ { "developer_generated_readings", false } });
    Settings::instance()->sync();
}

void tst_DownloadFlows::generatedReadingsReachCurrentPet()
{
    const QString pet = VetData::instance()->currentPetIdx();
    QVERIFY(!pet.isEmpty());
    const int before = stored(pet).size();
    QPointer<DummyDataView> generator = new DummyDataView(nullptr);
    generator->show();
    generator->findChild<QLineEdit *>("day_lineEdit")->setText("2");
    generator->findChild<QLineEdit *>("count_lineEdit")->setText("3");
    QTest::mouseClick(generator->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(generator.isNull(), AgentProcess::appAnswerMs());
    const QList<QJsonObject> after = stored(pet);
    QCOMPARE(after.size(), before + 6);
    const QJsonArray data = m_proxy.commandsNamed("uploadData").last().value("data").toArray();
    QCOMPARE(data.size(), 6);
    for (const QJsonValue &v : data)
        QCOMPARE(v.toObject().value("manual").toString(), QString("Y"));
}

void tst_DownloadFlows::simulatorProgramServesWholeMeter_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("readingsFile");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QList<int>>("listed"); // readings per list, dogs first
    QTest::addColumn<QString>("synced");
    QTest::newRow("protocol 3, made-up readings") << 3 << QStringList { "--count", "12" } << QByteArray()
                                                  << "KSIM30000001" << QList<int> { 6, 6 } << "Time synchronized";
    QTest::newRow("protocol 2, readings from a file")
        << 2 << QStringList()
        << QByteArray("# two dogs and a cat\n"
                      "2022-03-01 07:30 105 dog1\n"
                      "\n"
                      "2022-03-01 08:00:15 230 dog2\n"
                      "2022-03-01 12:10 88 cat1\n"
                      "2022-03-02 07:45 140 DOG1\n")
        << "KSIM20000001" << QList<int> { 2, 1, 1 } << "Time synchronized";
    QTest::newRow("protocol 1, readings from a file")
        << 1 << QStringList() << QByteArray("2021-06-01 06:55 95 dog1\n2021-06-01 19:05 310 cat1\n") << "SIM001K00001"
        << QList<int> { 1, 1 } << "Time synchronization request completed";
}

// The simulator program, as a user starts it to try the application: one
// download stores every reading for the pets chosen, the meter clock can be
// set, and the next download finds nothing new.
void tst_DownloadFlows::simulatorProgramServesWholeMeter()
{
    QFETCH(int, protocol);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, readingsFile);
    QFETCH(QString, serial);
    QFETCH(QList<int>, listed);
    QFETCH(QString, synced);
    QTemporaryDir folder;
    if (!readingsFile.isEmpty()) {
        QFile file(folder.filePath("readings.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(readingsFile);
        arguments << "--readings" << file.fileName();
    }
    // The meter's clock three hours behind, to the second.
    const QDateTime meterClock = QDateTime::currentDateTime().addSecs(-3 * 3600);
    arguments << "--protocol" << QString::number(protocol) << "--clock"
              << meterClock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QProcess program;
    program.start(TestPaths::binary(QStringLiteral("kanoro_metersim")), arguments);
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(3000);
    });
    QVERIFY(program.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
    const auto removeLine = qScopeGuard([path] { QDir(QFileInfo(path).path()).removeRecursively(); });
    QVERIFY2(QFileInfo(path).symLinkTarget().startsWith("/dev/"), qPrintable(path));
    ScopedSerialPorts only({ path });
    selectOwner("Sim House", 2);
    const auto back = qScopeGuard([this] { selectOwner("Kim", 3); });

    int total = 0;
    for (int n : listed)
        total += n;
    const auto fromMeter = [&](const QString &pet) {
        int n = 0;
        for (const QJsonObject &r : stored(pet))
            n += r.value("manual").toString() == serial ? 1 : 0;
        return n;
    };
    for (const bool first : { true, false }) {
        QPointer<DownloadView> dialog = downloadToComplete();
        QVERIFY(dialog);
        QList<int> counts;
        for (GlucosedownloadList *list : dialog->resultView()->lists())
            counts << list->numberOfRows();
        QCOMPARE(counts, listed);
        if (first) {
            if (protocol == 1) {
                QCOMPARE(dialog->meterTimeText(), QString("unknown"));
            } else {
                // The meter's clock has run on since the program started.
                QStringList shown;
                for (int s = 0; s <= 60; ++s)
                    shown << Settings::instance()->msecsToDisplayText(
                        QString::number(meterClock.addSecs(s).toMSecsSinceEpoch()), true);
                QVERIFY2(shown.contains(dialog->meterTimeText()), qPrintable(dialog->meterTimeText()));
                QVERIFY(dialog->meterTimeText() != dialog->systemTimeText());
            }
            snapshot(dialog, QStringLiteral("simulator_program_%1").arg(protocol));
            // The meter is another program here: on a busy machine it may
            // miss the second the clock setting's probe gives it, and the
            // dialog says to connect the meter and try again, keeping the
            // readings in sight. The test tries again, as the user would; a
            // third miss is a fault.
            const QString noMeter
                = QStringLiteral("Please retry to download after connecting\nthe device or turning on the device.");
            for (int attempt = 1;; ++attempt) {
                clearBalloons();
                answerQuestion(true);
                click(dialog->syncButton());
                const bool told
                    = QTest::qWaitFor([&] { return lastBalloon() == synced || lastBalloon() == noMeter; }, 10000);
                if (attempt == 3 || !told || lastBalloon() != noMeter)
                    break;
                qInfo("the meter program missed the probe of the clock setting (attempt %d)", attempt);
                QVERIFY(dialog);
                QCOMPARE(dialog->pageKey(), QStringLiteral("complete"));
            }
            QCOMPARE(lastBalloon(), synced);
            if (protocol != 1)
                QCOMPARE(dialog->meterTimeText(), dialog->systemTimeText());
        }
        clearBalloons();
        QVERIFY(saveAllFor(dialog, m_toto, m_nala));
        QCOMPARE(lastBalloon(),
            first ? QString("Saved: %1 new, 0 already stored, 0 refused.").arg(total)
                  : QString("Saved: 0 new, %1 already stored, 0 refused.").arg(total));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(fromMeter(m_toto) + fromMeter(m_nala), total);
        QCOMPARE(fromMeter(m_nala), listed.last());
    }
}

QTEST_MAIN(tst_DownloadFlows)
#include "tst_download_flows.moc"
