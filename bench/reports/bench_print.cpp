// Prints one year of a pet's readings, every report, through the print dialog
// into the PDF queue of a print system of its own (a private CUPS scheduler
// whose queue writes each job into a file), beside the PDF export of the same
// year through the export dialog. Each run is a child process of its own (this
// program started again with --child), so that its peak memory is its own; the
// parent reads it with wait4. Rounds alternate export and print so that both
// share the machine's load. Printed: what the user waits for and the peak
// memory, medians with lowest..highest, each round's print/export ratio, and
// what the queue wrote: pages, pages with text, the largest picture on them.
//
// The time of a print counts the click on print until the system print
// dialog is up, and its Print button until the dialog closes: views loaded,
// pages drawn and the job handed to the print system. The export counts the
// click on export until its dialog closes.
//
//   bench_print [--per-day N] [--rounds N] [--keep FOLDER]
// The log goes to stderr as the application's does: send it to a file
// (2> run.log).
#include "AgentProcess.h"
#include "PrintServer.h"
#include "ProgramOutput.h"
#include "ReportBench.h"
#include "TempSettings.h"
#include "app/Logging.h"
#include "app/PopupHandler.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "exchange/DataSendView.h"
#include "reports/PrintDialogView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using reportbench::Figure;
using reportbench::openExportDialog;
using reportbench::option;
using reportbench::settle;

// Waits until the widget is gone or hidden, at most ten minutes.
bool waitHidden(const QPointer<QWidget> &widget)
{
    QElapsedTimer limit;
    limit.start();
    while (widget && widget->isVisible() && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return !widget || !widget->isVisible();
}

// The export dialog as the report screen opens it, PDF of all data.
double exportRun(const QString &folder)
{
    const QPointer<DataSendView> dialog = openExportDialog(folder, 4);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    if (!waitHidden(dialog.data()))
        return std::numeric_limits<double>::quiet_NaN();
    const double ms = clock.nsecsElapsed() / 1e6;
    const bool written = !QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files).isEmpty();
    return written ? ms : std::numeric_limits<double>::quiet_NaN();
}

// The print dialog with every report of all data, printed to the default
// queue; the time the system print dialog stands open is left out.
double printRun()
{
    const QDate today = QDate::currentDate();
    QPointer<PrintDialogView> dialog = new PrintDialogView(&today, &today, 0, 7);
    dialog->selectAllBox()->setChecked(true);
    dialog->onClickedCheckBoxAll();
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        std::fprintf(stderr, "the dialog is not shown\n");
    settle(100);
    // All Data asks for the span of the readings as the dialog opens; its
    // overlay holds the user's click until the answer is in.
    for (int i = 0; i < 1200 && !UIAlertView::liveOverlays().isEmpty(); ++i)
        settle(50);
    QElapsedTimer clock;
    double waited = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *system = qobject_cast<QPrintDialog *>(widget);
            if (!system || !system->isVisible())
                continue;
            poll.stop();
            waited = clock.nsecsElapsed() / 1e6;
            auto *buttons = system->findChild<QDialogButtonBox *>();
            QPushButton *print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            clock.restart();
            if (print)
                print->click();
            else
                system->accept();
            return;
        }
    });
    poll.start();
    clock.start();
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    if (!waitHidden(dialog.data()) || waited == 0) {
        std::fprintf(stderr, "the print did not finish\n");
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double drawn = clock.nsecsElapsed() / 1e6;
    std::fprintf(stderr, "print: %.1f ms to the system dialog, %.1f ms drawing and handing over\n", waited, drawn);
    return waited + drawn;
}

// One run in this process: writes its time in ms to the result file.
int child(const QStringList &args)
{
    Logging::install();
    // The agent's key is read from its folder, never handed over in the arguments.
    QHash<QString, QVariant> keys = TempSettings::externalAgent(option(args, QStringLiteral("--agent")));
    keys.insert(QStringLiteral("database_url_key_0"),
        QString::fromLatin1(AgentProcess::keyIn(
            option(args, QStringLiteral("--agent-folder")), QUrl(option(args, QStringLiteral("--agent"))).port())));
    TempSettings settings(keys);
    loadTranslator();
    Startup::ensureNanumFont();
    PopupHandler::instance();
    DataSendView::setOpensFolder(false);
    VetData::instance()->getOwnersList();
    for (int i = 0; i < 200 && VetData::instance()->petsList().isEmpty(); ++i)
        settle(50);
    VetData::instance()->presetCurrentPetIdx(option(args, QStringLiteral("--pet")));
    settle(200);
    const double ms = option(args, QStringLiteral("--child")) == QLatin1String("print")
        ? printRun()
        : exportRun(option(args, QStringLiteral("--out")));
    QFile result(option(args, QStringLiteral("--result")));
    if (!result.open(QIODevice::WriteOnly) || std::isnan(ms))
        return 1;
    result.write(QByteArray::number(ms, 'f', 1));
    return 0;
}

struct ChildRun {
    double ms = std::numeric_limits<double>::quiet_NaN();
    double peakMb = std::numeric_limits<double>::quiet_NaN();
};

// Starts this program again for one run and reads its peak memory when it
// ends; the parent's events go on meanwhile (the agent's output is read).
ChildRun runChild(const QString &kind, const QStringList &extra, const QString &resultFile)
{
    QStringList args { QCoreApplication::applicationFilePath(), QStringLiteral("--child"), kind,
        QStringLiteral("--result"), resultFile };
    args += extra;
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QFile::remove(resultFile);
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    struct rusage usage { };
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QFile result(resultFile);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.open(QIODevice::ReadOnly)) {
        run.ms = result.readAll().toDouble();
        run.peakMb = usage.ru_maxrss / 1024.0;
    }
    return run;
}

// A year's PDF takes the tools a while.
QString tool(const QString &program, const QStringList &args)
{
    return programOutput(program, args, 300000);
}

// Pages, pages holding text, and the largest picture (width x height) of a PDF.
QString pdfSummary(const QString &path)
{
    const int pages = pdfPageCount(path);
    const QStringList sheets = tool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") }).split(QChar('\f'));
    int withText = 0;
    for (const QString &sheet : sheets)
        withText += sheet.contains(QStringLiteral("Diabetes Management Software"));
    int largest = 0;
    QString largestSize = QStringLiteral("none");
    const QStringList images
        = tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path }).split('\n', Qt::SkipEmptyParts).mid(2);
    for (const QString &line : images) {
        const QStringList f = line.simplified().split(' ');
        const int w = f.value(3).toInt(), h = f.value(4).toInt();
        if (w * h > largest) {
            largest = w * h;
            largestSize = QStringLiteral("%1x%2").arg(w).arg(h);
        }
    }
    return QStringLiteral("%1 pages, %2 with text, %3 pictures, largest %4, %5 kB")
        .arg(pages)
        .arg(withText)
        .arg(images.size())
        .arg(largestSize)
        .arg(QFileInfo(path).size() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool isChild = false;
    for (int i = 1; i < argc; ++i)
        isChild = isChild || QByteArray(argv[i]) == "--child";
    if (isChild) {
        QApplication app(argc, argv);
        return child(app.arguments());
    }

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int perDay = std::max(1, option(args, QStringLiteral("--per-day"), QStringLiteral("4")).toInt());
    const int rounds = std::max(1, option(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt());
    const QString keep = option(args, QStringLiteral("--keep"));

    const QString missing = PrintServer::unavailable();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    PrintServer printers;
    if (!printers.start()) {
        std::fprintf(stderr, "print system: %s\n", qPrintable(printers.error()));
        return 1;
    }
    // The children print to its queue, whatever the machine has.
    printers.useInThisProcess();
    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    int readings = 0;
    const QString pet = reportbench::seedYear(agent, perDay, &readings);

    QTemporaryDir dir;
    const QString result = dir.filePath(QStringLiteral("result"));
    const QStringList common { QStringLiteral("--agent"), agent.url().toString(), QStringLiteral("--agent-folder"),
        QFileInfo(agent.dbPath()).absolutePath(), QStringLiteral("--pet"), pet };
    std::map<std::string, Figure> wall, peak;
    Figure timeRatio, peakRatio;
    QString exportPdf, printSummary;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        const QString out = dir.filePath(QStringLiteral("export"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const ChildRun exported = runChild(QStringLiteral("export"), common + QStringList { "--out", out }, result);
        const QStringList made = QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        if (!made.isEmpty())
            exportPdf = QDir(out).filePath(made.first());

        QFile::remove(printers.jobFile());
        ChildRun printed = runChild(QStringLiteral("print"), common, result);
        // The queue's own work is not the user's wait; it is over before the next run.
        QElapsedTimer queue;
        queue.start();
        while (printers.pendingJobs() > 0 && queue.elapsed() < 900000)
            QThread::msleep(100);
        if (!QFileInfo::exists(printers.jobFile())) {
            std::fprintf(stderr, "round %d: nothing reached the queue\n", r + 1);
            printed.ms = std::numeric_limits<double>::quiet_NaN();
        }
        const std::pair<const char *, ChildRun> runs[] = { { "export", exported }, { "print", printed } };
        for (const auto &run : runs) {
            if (std::isnan(run.second.ms)) {
                std::fprintf(stderr, "%s: the run failed; round %d is not counted\n", run.first, r + 1);
                ++failures;
            }
            wall[run.first].values.push_back(run.second.ms);
            peak[run.first].values.push_back(run.second.peakMb);
        }
        timeRatio.values.push_back(printed.ms / exported.ms);
        peakRatio.values.push_back(printed.peakMb / exported.peakMb);
        if (r == rounds - 1 && QFileInfo::exists(printers.jobFile())) {
            printSummary = pdfSummary(printers.jobFile());
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                QFile::remove(QDir(keep).filePath(QStringLiteral("print.pdf")));
                QFile::remove(QDir(keep).filePath(QStringLiteral("export.pdf")));
                QFile::copy(printers.jobFile(), QDir(keep).filePath(QStringLiteral("print.pdf")));
                QFile::copy(exportPdf, QDir(keep).filePath(QStringLiteral("export.pdf")));
            }
        }
    }

    std::printf("%d readings, every report of all data, %d rounds; medians (lowest..highest)\n", readings, rounds);
    std::printf("%-7s %30s %30s\n", "", "user waits, ms", "peak memory, MB");
    for (const char *name : { "export", "print" }) {
        const Figure &w = wall[name];
        const Figure &p = peak[name];
        std::printf("%-7s %10.1f (%8.1f..%8.1f) %10.1f (%8.1f..%8.1f)\n", name, w.median(), w.low(), w.high(),
            p.median(), p.low(), p.high());
    }
    std::printf(
        "print / export time %6.2fx (%.2f..%.2f)   target 2x\n", timeRatio.median(), timeRatio.low(), timeRatio.high());
    std::printf("print / export peak %6.2fx (%.2f..%.2f)   target 1.5x\n", peakRatio.median(), peakRatio.low(),
        peakRatio.high());
    std::printf("export file: %s\n", exportPdf.isEmpty() ? "none" : qPrintable(pdfSummary(exportPdf)));
    std::printf("print job:   %s\n", printSummary.isEmpty() ? "none" : qPrintable(printSummary));
    if (failures > 0)
        std::printf("%d runs failed and are not counted\n", failures);
    return failures > 0 ? 1 : 0;
}
