// Printing through a print system of the test's own (a private CUPS scheduler
// whose PDF queue writes each job into a file): the print dialog's whole path
// from the print button through the system print dialog to the job in the
// queue, checked with pdftotext, pdfinfo and pdfimages, and prints that never
// reach the queue.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AllDataSpan.h"
#include "BalloonLog.h"
#include "InterfaceLanguage.h"
#include "PageWatch.h"
#include "PrintServer.h"
#include "ProgramOutput.h"
#include "SystemPrintAnswer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"
#include "app/VetData.h"
#include "reports/PrintDialogView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>

namespace {
const QString notStarted = QStringLiteral("The printer could not be started.");
const QString refused = QStringLiteral("The printer \"%1\" does not take print jobs now.\nChoose another printer, or "
                                       "enable this printer's queue in the printer settings.");

// How a print fails to reach the print system.
enum LostPrint { QueueRemoved, QueueRefusing, ServerStopped, PainterEnded };
} // namespace
Q_DECLARE_METATYPE(LostPrint)

class TestReportsPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void printReachesQueue_data();
    void printReachesQueue();
    void lostPrintKeepsDialog_data();
    void lostPrintKeepsDialog();
    void refusingPrinterIsNamed_data();
    void refusingPrinterIsNamed();
    void killedRunLeavesNoFolder();
    void printedPageCentred_data();
    void printedPageCentred();
    void allDataShowsThePeriodItPrints_data();
    void allDataShowsThePeriodItPrints();

private:
    // Presses the dialog's print button and answers the system print dialog
    // when it opens, running beforeAnswer first; true once it was answered.
    bool print(const QPointer<PrintDialogView> &dialog, const std::function<void(QPrintDialog *)> &beforeAnswer = {});
    bool restoreServer();

    PrintServer m_server;
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QString m_rex, m_choco;
    // Readings on three days of 2023 only.
    QString m_spread;
    const QDate m_from { 2024, 5, 1 };
    const QDate m_to { 2024, 5, 14 };
};

void TestReportsPrint::initTestCase()
{
    const QString missing = PrintServer::unavailable();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_server.useInThisProcess();

    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    SLObject::setTransferTimeout(20000);

    const QString owner = seed::addOwner(m_agent, QStringLiteral("Kim"));
    m_rex = seed::addPet(m_agent, owner, QStringLiteral("Rex"));
    m_choco = seed::addPet(m_agent, owner, QStringLiteral("\uCD08\uCF54"));
    QJsonArray readings;
    int k = 0;
    for (QDate d = m_from; d <= m_to; d = d.addDays(1)) {
        for (const char *t : { "08:15", "12:30", "20:45" }) {
            const QString at = d.toString(Qt::ISODate) + 'T' + t + QStringLiteral(":00+02:00");
            for (const QString &pet : { m_rex, m_choco }) {
                readings << seed::reading(
                    pet, QString::number(60 + (k * 37) % 220), at, { { "memo", QStringLiteral("note %1").arg(k) } });
            }
            ++k;
        }
    }
    m_spread = seed::addPet(m_agent, owner, QStringLiteral("Toby"));
    for (const QJsonValue &reading : AllDataSpan::readings(m_spread))
        readings << reading;
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    VetData::instance()->getOwnersList();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petsList().size() >= 3, 20000);
}

void TestReportsPrint::cleanupTestCase()
{
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestReportsPrint::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(restoreServer(), qPrintable(m_server.error()));
}

// The print system and its queue as they were before a test took them away.
bool TestReportsPrint::restoreServer()
{
    if (!m_server.isRunning())
        return m_server.start();
    return (m_server.pendingJobs() >= 0 || m_server.addQueue()) && m_server.setAccepting(true);
}

bool TestReportsPrint::print(
    const QPointer<PrintDialogView> &dialog, const std::function<void(QPrintDialog *)> &beforeAnswer)
{
    const SystemPrintAnswer answer(beforeAnswer);
    emit dialog->actionButton()->onClickedButton();
    // The system dialog runs its own loop; the print is over once the
    // dialog closes or says why not.
    return QTest::qWaitFor(
        [&] { return answer.answered() && (!dialog || !dialog->isVisible() || !lastBalloonText().isEmpty()); }, 120000);
}

void TestReportsPrint::printReachesQueue_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("korean");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<QStringList>("texts");
    // Text no page of the printout shows, so none it may hold.
    QTest::addColumn<QStringList>("unseen");
    const QStringList averageAnalysis { "Average Analysis", "Daily Average Values" };
    QTest::newRow("trend, korean name") << 0 << true << 1 << QStringList { "Trend Graph", "\uCD08\uCF54" }
                                        << averageAnalysis;
    QTest::newRow("logbook") << 3 << false << 2 << QStringList { "Logbook" } << averageAnalysis;
    QTest::newRow("all") << -1 << false << 6
                         << QStringList { "Trend Graph", "Daily Trend", "Logbook", "Diary List", "note 41" }
                         << QStringList();
}

void TestReportsPrint::printReachesQueue()
{
    QFETCH(int, box);
    QFETCH(bool, korean);
    QFETCH(int, minPages);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, unseen);
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(korean ? m_choco : m_rex);
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, box < 0 ? 0 : box, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    if (box < 0) {
        dialog->selectAllBox()->setChecked(true);
        dialog->onClickedCheckBoxAll();
    }
    dialog->show();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // The cursor says the window is busy while each page is drawn, and no longer.
    QList<int> cursors;
    PageWatch watch([&cursors](int) {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        cursors << (cursor ? int(cursor->shape()) : -1);
    });
    QVERIFY(print(dialog));
    QCOMPARE(lastBalloonText(), QString());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!cursors.isEmpty());
    QCOMPARE(cursors.count(int(Qt::WaitCursor)), cursors.size());
    QVERIFY(!QGuiApplication::overrideCursor());

    // The job reached the queue, which wrote it out.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0, 60000);
    const QString kept = TestPaths::artifactDir()
        + QStringLiteral("/reports_queue_%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QFile::remove(kept);
    QFile::copy(m_server.jobFile(), kept);
    const QString info = programOutput(QStringLiteral("pdfinfo"), { m_server.jobFile() });
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const int pages = pdfPageCount(m_server.jobFile());
    QVERIFY2(pages >= minPages, qPrintable(info));
    // The job and its document go by the name of the pet's report file.
    const QString pet = korean ? QStringLiteral("\uCD08\uCF54") : QStringLiteral("Rex");
    const QRegularExpression name(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(pet) + QStringLiteral("'s Glucose_\\d{14}")));
    const QString jobName = m_server.lastJobName();
    QVERIFY2(name.match(jobName).hasMatch(), qPrintable(jobName));
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Title:\\s+") + QRegularExpression::escape(jobName) + '\n')),
        qPrintable(info));

    // Lines and text, as in the PDF export: every page's header and footer
    // are text, and no page went out as a picture.
    const QString text
        = programOutput(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), m_server.jobFile(), "-" });
    const QStringList sheets = text.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(sheets.size(), pages);
    for (const QString &sheet : sheets) {
        QVERIFY2(sheet.contains(QStringLiteral("Diabetes Management Software")), qPrintable(sheet.left(300)));
        QVERIFY2(sheet.contains(pet), qPrintable(sheet.left(300)));
        QVERIFY2(sheet.contains(QStringLiteral("2024-05-01~2024-05-14")), qPrintable(sheet.left(300)));
    }
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t));
    for (const QString &t : unseen)
        QVERIFY2(!text.contains(t), qPrintable(t));
    // "page num type width height ..." after two heading lines.
    const QStringList images
        = programOutput(QStringLiteral("pdfimages"), { QStringLiteral("-list"), m_server.jobFile() })
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
              .mid(2);
    for (const QString &line : images) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(f.value(3).toInt() < 400 && f.value(4).toInt() < 400, qPrintable(line));
    }
}

void TestReportsPrint::lostPrintKeepsDialog_data()
{
    QTest::addColumn<LostPrint>("lost");
    QTest::newRow("queue removed in the system dialog") << QueueRemoved;
    QTest::newRow("queue refusing jobs") << QueueRefusing;
    QTest::newRow("print system stopped while drawing") << ServerStopped;
    // The painter's end() says the job was not finished (here the painter
    // was ended early, while the first page was drawn).
    QTest::newRow("painter's end fails") << PainterEnded;
}

void TestReportsPrint::lostPrintKeepsDialog()
{
    QFETCH(LostPrint, lost);
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    bool changed = false;
    // Armed once the system dialog is answered, for the first page drawn.
    QPointer<QPrintDialog> system;
    bool armed = false;
    PageWatch watch([&](int) {
        if (!std::exchange(armed, false))
            return;
        if (lost == ServerStopped) {
            m_server.stop();
            changed = true;
        } else if (lost == PainterEnded) {
            QPaintEngine *engine = system ? system->printer()->paintEngine() : nullptr;
            QPainter *painter = engine ? engine->painter() : nullptr;
            changed = painter && painter->end();
        }
    });
    QVERIFY(print(dialog, [&](QPrintDialog *shown) {
        system = shown;
        if (lost == ServerStopped || lost == PainterEnded)
            armed = true;
        else
            changed = lost == QueueRemoved ? m_server.removeQueue() : m_server.setAccepting(false);
    }));
    QVERIFY2(changed, qPrintable(m_server.error()));
    // Not reported as printed: the dialog says so and stays open to try again.
    QCOMPARE(lastBalloonText(), lost == QueueRefusing ? refused.arg(m_server.queue()) : notStarted);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(!dialog->pageMaker());
    if (lost == PainterEnded) {
        // What was drawn before went to the queue: it goes before the next try.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.pendingJobs(), 0, 60000);
        QFile::remove(m_server.jobFile());
    }
    QVERIFY(!QFileInfo::exists(m_server.jobFile()));

    // With the printer back, the same dialog prints.
    QVERIFY2(restoreServer(), qPrintable(m_server.error()));
    qDeleteAll(UIBalloonAlertView::balloons());
    QVERIFY(print(dialog));
    QCOMPARE(lastBalloonText(), QString());
    QCOMPARE(finished.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0, 60000);
}

void TestReportsPrint::refusingPrinterIsNamed_data()
{
    QTest::addColumn<bool>("stopped"); // the queue stopped, else refusing jobs
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    const QString korean = QString::fromUtf8("\"%1\" 프린터가 지금 인쇄 작업을 받지 않습니다.\n다른 프린터를 "
                                             "선택하거나, 프린터 설정에서 이 프린터의 대기열을 사용하도록 설정하세요.");
    QTest::newRow("refusing, English") << false << "en_US" << refused;
    QTest::newRow("stopped, English") << true << "en_US" << refused;
    QTest::newRow("refusing, Korean") << false << "ko_KR" << korean;
    QTest::newRow("stopped, Korean") << true << "ko_KR" << korean;
}

// The user picks a printer whose queue refuses jobs or is stopped: the
// balloon names that printer and says what helps, long enough to be read,
// and nothing waits in that queue. Another printer then prints.
void TestReportsPrint::refusingPrinterIsNamed()
{
    QFETCH(bool, stopped);
    QFETCH(QString, language);
    QFETCH(QString, message);
    const Language shown(language);
    QVERIFY(shown.loaded());
    const QString name = QStringLiteral("Front_Desk");
    QVERIFY2(m_server.addQueue(name), qPrintable(m_server.error()));
    const auto removeQueue = qScopeGuard([&] { m_server.removeQueue(name); });
    QVERIFY2(
        stopped ? m_server.setEnabled(false, name) : m_server.setAccepting(false, name), qPrintable(m_server.error()));
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    const auto choose = [](const QString &printer) {
        return [printer](QPrintDialog *system) {
            auto *printers = system->findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(printers);
            printers->setCurrentIndex(printers->findText(printer));
            QCOMPARE(printers->currentText(), printer);
        };
    };
    QVERIFY(print(dialog, choose(name)));
    QCOMPARE(lastBalloonText(), message.arg(name));
    QCOMPARE(UIBalloonAlertView::balloons().last()->durationMs(), 10000);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(!dialog->pageMaker());
    // Nothing held in the stopped queue to come out later.
    QCOMPARE(m_server.pendingJobs(name), 0);
    QVERIFY(!QFileInfo::exists(m_server.jobFile(name)));

    // The same dialog prints on the printer that takes jobs.
    qDeleteAll(UIBalloonAlertView::balloons());
    QVERIFY(print(dialog, choose(m_server.queue())));
    QCOMPARE(lastBalloonText(), QString());
    QCOMPARE(finished.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0, 60000);
}

// A run that is killed (a time-out) cannot remove its server's folder; the
// next server to start does, and leaves the folders of live runs alone.
void TestReportsPrint::killedRunLeavesNoFolder()
{
    QProcess gone;
    qint64 gonePid = 0;
    connect(&gone, &QProcess::started, this, [&] { gonePid = gone.processId(); });
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForFinished(20000));
    QVERIFY(gonePid > 0);
    QTemporaryDir left(QDir::temp().filePath(QStringLiteral("kanoro-print-XXXXXX")));
    QVERIFY(left.isValid());
    left.setAutoRemove(false);
    const auto cleanup = qScopeGuard([&] { QDir(left.path()).removeRecursively(); });
    QVERIFY(QDir(left.path()).mkpath(QStringLiteral("out")));
    QFile owner(QDir(left.path()).filePath(QStringLiteral("owner.pid")));
    QVERIFY(owner.open(QIODevice::WriteOnly));
    owner.write(QByteArray::number(gonePid));
    owner.close();
    QFile job(QDir(left.path()).filePath(QStringLiteral("out/job.pdf")));
    QVERIFY(job.open(QIODevice::WriteOnly));
    job.close();

    PrintServer next;
    QVERIFY2(next.start(), qPrintable(next.error()));
    next.stop();
    QVERIFY(!QFileInfo::exists(left.path()));
    // This test's own server is still there, and still prints.
    QVERIFY(QFileInfo::exists(QFileInfo(m_server.socketPath()).path()));
    QVERIFY(m_server.isRunning());
}

void TestReportsPrint::printedPageCentred_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("sheet"); // as pdfinfo names the job's sheet
    QTest::newRow("A4") << "A4" << false << "595 x 842 pts (A4)";
    QTest::newRow("Letter") << "US Letter" << false << "612 x 792 pts (letter)";
    // The queue turns a landscape job on the sheet, as a printer takes it.
    QTest::newRow("A4 landscape") << "A4" << true << "595 x 842 pts (A4)";
    QTest::newRow("Letter landscape") << "US Letter" << true << "612 x 792 pts (letter)";
}

// The page on the sheet as the queue wrote it: fitted, with as much room on
// its left as on its right, whatever the paper and its direction.
void TestReportsPrint::printedPageCentred()
{
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(QString, sheet);
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 0, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    // Paper and direction are chosen in the printer's properties, as a user does.
    bool chosen = false;
    QVERIFY(print(dialog, [&](QPrintDialog *system) {
        QTimer::singleShot(0, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *sizes = window->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
                auto *direction = window->findChild<QRadioButton *>(
                    landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
                auto *buttons = window->findChild<QDialogButtonBox *>();
                if (window == system || !window->isVisible() || !sizes || !direction || !buttons)
                    continue;
                sizes->setCurrentIndex(sizes->findText(paper));
                direction->click();
                chosen = sizes->currentText() == paper && direction->isChecked();
                buttons->button(QDialogButtonBox::Ok)->click();
            }
        });
        system->findChild<QPushButton *>(QStringLiteral("properties"))->click();
    }));
    QVERIFY(chosen);
    QCOMPARE(lastBalloonText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0, 60000);
    const QString info = programOutput(QStringLiteral("pdfinfo"), { m_server.jobFile() });
    QVERIFY2(info.contains(QStringLiteral("Page size:       ") + sheet), qPrintable(info));

    // At 72 dpi a pixel is a point of the sheet.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    const QString picture = TestPaths::artifactDir() + QStringLiteral("/reports_queue_sheet_") + tag;
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                 { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
                     m_server.jobFile(), picture }),
        0);
    const QImage image(picture + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 245)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    // Room on each side of what the page drew, in points; a landscape page
    // lies across the sheet, its sides at the sheet's top and bottom.
    const int sheetLeft = drawn.left(), sheetRight = image.width() - 1 - drawn.right();
    const int sheetTop = drawn.top(), sheetBottom = image.height() - 1 - drawn.bottom();
    QCOMPARE(drawn.width() > drawn.height(), landscape);
    const int left = landscape ? sheetTop : sheetLeft, right = landscape ? sheetBottom : sheetRight;
    const int above = landscape ? sheetLeft : sheetTop, below = landscape ? sheetRight : sheetBottom;
    const QString room
        = QStringLiteral("%1 pt left, %2 right, %3 above, %4 below").arg(left).arg(right).arg(above).arg(below);
    QVERIFY2(qAbs(left - right) <= 2, qPrintable(room));
    // Fitted: the page fills the printable width or the printable height
    // (12 pt margins each side, and the page's own blank edges).
    QVERIFY2(qMin(left + right, above + below) <= 60, qPrintable(room));
}

void TestReportsPrint::allDataShowsThePeriodItPrints_data()
{
    AllDataSpan::addRows();
}

// "All Data" highlighted: the period reads the span of the pet's readings,
// and the printout holds every reading of that span.
void TestReportsPrint::allDataShowsThePeriodItPrints()
{
    QFETCH(bool, fromScreen);
    QFETCH(QString, language);
    const Language shown(language);
    QVERIFY(shown.loaded());
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_spread);
    const auto back = qScopeGuard([this] { VetData::instance()->presetCurrentPetIdx(m_rex); });
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = AllDataSpan::open<PrintDialogView>(fromScreen);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    QTRY_VERIFY2(AllDataSpan::shownWrong(dialog).isEmpty(), qPrintable(AllDataSpan::shownWrong(dialog)));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/reports_print_all_data_%1.png").arg(language));

    QVERIFY(print(dialog));
    QCOMPARE(lastBalloonText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0, 60000);
    const QString pagesWrong = AllDataSpan::pagesWrong(
        programOutput(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), m_server.jobFile(), "-" }));
    QVERIFY2(pagesWrong.isEmpty(), qPrintable(pagesWrong));
}

QTEST_MAIN(TestReportsPrint)
#include "tst_reports_print.moc"
