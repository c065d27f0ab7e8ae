// Times one year of a pet's readings made into every report, three ways, in
// the same process and interleaved round by round so that they share the
// machine's load:
//  - what the user waits for: the export dialog over the main window on the
//    report screen, from the click on its export button to the dialog closing
//    after the last file is written, through the real agent (data check, view
//    loads, pages, overlay);
//  - the page maker alone, started directly with no dialog and no window, and
//    again under a plain window carrying the dialogs' style sheet;
//  - a plain baseline writing the same number of pages with the same text
//    (read back from the report with pdftotext): QPdfWriter for PDF, and for
//    JPG a white pixmap per page saved as a JPG file.
// Prints wall and processor time, medians with their spread, the ratios of
// each round with theirs, and the peak memory. The log goes to stderr as the application's does: send it
// to a file (2> run.log).
//
//   bench_reports [--per-day N] [--rounds N] [--only KIND] [--keep FOLDER]
// KIND is one of plain-pdf, maker-pdf, hosted-pdf, dialog-pdf, plain-jpg, maker-jpg, dialog-jpg
// (for a profiler); --keep writes one output of each kind into FOLDER.
#include "AgentProcess.h"
#include "ReportBench.h"
#include "TempSettings.h"
#include "app/Logging.h"
#include "app/PopupHandler.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "exchange/DataSendView.h"
#include "reports/PDFMakerModel.h"
#include "shell/MainView.h"
#include "uikit/UIButton.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

using reportbench::Figure;
using reportbench::openExportDialog;
using reportbench::option;
using reportbench::seedYear;
using reportbench::settle;

long peakKb()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Wall and processor time (all threads) of one timed stretch, in ms. On a
// machine shared with other work the processor time moves less.
double cpuMs()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Sample {
    double wall = 0;
    double cpu = 0;
    bool ok = true;
};

class Span {
public:
    Span()
        : m_cpu(cpuMs())
    {
        m_timer.start();
    }
    Sample end() const { return { m_timer.nsecsElapsed() / 1e6, cpuMs() - m_cpu }; }

private:
    QElapsedTimer m_timer;
    double m_cpu;
};

QString freshFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The page maker alone; mode 1 PDF, 2 JPG. With a host, its page is the host's
// child, as it is the dialog's in a dialog run.
Sample makerRun(const QString &folder, int mode, QStringList *files = nullptr, QObject *host = nullptr)
{
    freshFolder(folder);
    PDFMakerModel maker(folder, PDFMakerModel::AllFlags, mode, host);
    maker.setDateRange(nullptr, nullptr);
    maker.setPetList({ VetData::instance()->currentPetIndex() });
    QEventLoop loop;
    bool done = false;
    bool failed = false;
    QObject::connect(&maker, &PDFMakerModel::complete, &loop, [&](bool error) {
        done = true;
        failed = error;
        loop.quit();
    });
    const Span span;
    maker.start();
    if (!done)
        loop.exec();
    Sample sample = span.end();
    sample.ok = !failed;
    if (files)
        *files = mode == 2 ? maker.jpgFileList : maker.pdfFileList;
    return sample;
}

// Ends a wait when the dialog is hidden, which it is once its files are written.
class HideWatch : public QObject {
public:
    HideWatch(QEventLoop *loop)
        : m_loop(loop)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_loop->isRunning())
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

// The export dialog as the report screen opens it: type 3 JPG, 4 PDF.
Sample dialogRun(const QString &folder, int type)
{
    freshFolder(folder);
    const QPointer<DataSendView> dialog = openExportDialog(folder, type);
    QEventLoop loop;
    HideWatch watch(&loop);
    dialog->installEventFilter(&watch);
    const Span span;
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    Sample sample = span.end();
    if (dialog && dialog->isVisible()) {
        std::fprintf(stderr, "the dialog did not finish\n");
        delete dialog;
    }
    sample.ok = !QDir(folder).entryList({ QStringLiteral("*.pdf"), QStringLiteral("*.jpg") }, QDir::Files).isEmpty();
    settle(50);
    return sample;
}

QFont plainFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    return font;
}

Sample plainPdf(const QString &path, const QStringList &pages)
{
    const Span span;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(plainFont());
    const QRect area = painter.viewport();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, pages.at(i));
    }
    painter.end();
    return span.end();
}

Sample plainJpg(const QString &folder, const QStringList &pages, const QSize &size)
{
    freshFolder(folder);
    const Span span;
    QFont font = plainFont();
    font.setPixelSize(13);
    for (int i = 0; i < pages.size(); ++i) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignLeft | Qt::AlignTop, pages.at(i));
        painter.end();
        pixmap.save(QDir(folder).filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    }
    return span.end();
}

void copyInto(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString &name : names)
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a display is asked for (QT_QPA_PLATFORM=xcb under xvfb-run).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's own log lines, as a user's run writes them.
    Logging::install();
    const QStringList args = app.arguments();
    const int perDay = std::max(1, option(args, QStringLiteral("--per-day"), QStringLiteral("4")).toInt());
    const int rounds = std::max(1, option(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt());
    const QString only = option(args, QStringLiteral("--only"), QString());
    const QString keep = option(args, QStringLiteral("--keep"), QString());

    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    TempSettings settings(TempSettings::externalAgent(agent.url().toString()));
    loadTranslator();
    Startup::ensureNanumFont();
    int readings = 0;
    const QString pet = seedYear(agent, perDay, &readings);
    PopupHandler::instance();
    DataSendView::setOpensFolder(false);

    // The user's screen: the main window on the report screen of the pet.
    MainView window(nullptr);
    window.setStyleSheet(Settings::instance()->styleSheet());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window is not shown\n");
    VetData::instance()->getOwnersList();
    for (int i = 0; i < 200 && VetData::instance()->petsList().isEmpty(); ++i)
        settle(50);
    VetData::instance()->presetCurrentPetIdx(pet);
    settle(500);
    window.onClickedReport(window.menuButtons().value(2));
    settle(3000);

    QTemporaryDir dir;
    QStringList pages;
    // One run first: it warms the caches and gives the baseline its text.
    if (only.isEmpty() || only.startsWith(QLatin1String("plain"))) {
        QStringList sample;
        makerRun(dir.filePath("warm"), 1, &sample);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { sample.value(0), QStringLiteral("-") });
        text.waitForFinished(60000);
        pages = QString::fromUtf8(text.readAllStandardOutput()).split(QChar('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
    }
    const QSize pageSize(892, 1263);

    // The page maker under a window styled as the dialogs are: it separates
    // what the dialogs' style sheet costs the page from the dialog's own work.
    QWidget host;
    host.setStyleSheet(Settings::instance()->styleSheet());
    host.resize(510, 500);
    host.show();

    struct Kind {
        const char *name;
        std::function<Sample()> run;
    };
    const std::vector<Kind> kinds = {
        { "plain-pdf", [&] { return plainPdf(dir.filePath("plain.pdf"), pages); } },
        { "maker-pdf", [&] { return makerRun(dir.filePath("maker-pdf"), 1); } },
        { "hosted-pdf", [&] { return makerRun(dir.filePath("hosted-pdf"), 1, nullptr, &host); } },
        { "dialog-pdf", [&] { return dialogRun(dir.filePath("dialog-pdf"), 4); } },
        { "plain-jpg", [&] { return plainJpg(dir.filePath("plain-jpg"), pages, pageSize); } },
        { "maker-jpg", [&] { return makerRun(dir.filePath("maker-jpg"), 2); } },
        { "dialog-jpg", [&] { return dialogRun(dir.filePath("dialog-jpg"), 3); } },
    };
    std::map<std::string, Figure> wall;
    std::map<std::string, Figure> cpu;
    std::map<std::string, long> peaks;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const Kind &kind : kinds) {
            if (!only.isEmpty() && only != QLatin1String(kind.name))
                continue;
            const Sample sample = kind.run();
            // A run that ended early would pass for a fast one.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            if (!sample.ok) {
                std::fprintf(stderr, "%s: the run failed; round %d is not counted\n", kind.name, r + 1);
                ++failures;
            }
            wall[kind.name].values.push_back(sample.ok ? sample.wall : nan);
            cpu[kind.name].values.push_back(sample.ok ? sample.cpu : nan);
            peaks[kind.name] = std::max(peaks[kind.name], peakKb());
        }
    }
    if (!keep.isEmpty()) {
        for (const char *name : { "maker-pdf", "dialog-pdf", "maker-jpg", "dialog-jpg" })
            copyInto(dir.filePath(QLatin1String(name)), QDir(keep).filePath(QLatin1String(name)));
    }

    std::printf("%d readings, %d pages, %d rounds; medians (lowest..highest)\n", readings, int(pages.size()), rounds);
    std::printf("%-11s %28s %28s\n", "", "wall ms", "processor ms");
    for (const Kind &kind : kinds) {
        const Figure &w = wall[kind.name];
        const Figure &c = cpu[kind.name];
        if (w.empty())
            continue;
        std::printf("%-11s %9.1f (%7.1f..%7.1f) %9.1f (%7.1f..%7.1f)   peak %ld kB\n", kind.name, w.median(), w.low(),
            w.high(), c.median(), c.low(), c.high(), peaks[kind.name]);
    }
    // Each round's ratio, so that both sides of it ran under the same load.
    auto ratio = [&](std::map<std::string, Figure> &figures, const char *top, const char *bottom) {
        const Figure &a = figures[top];
        const Figure &b = figures[bottom];
        Figure r;
        if (a.values.size() != b.values.size())
            return r;
        for (size_t i = 0; i < a.values.size(); ++i)
            r.values.push_back(a.values[i] / b.values[i]);
        return r;
    };
    const char *const pairs[][3] = { { "dialog-pdf", "maker-pdf", "1.2x" }, { "hosted-pdf", "maker-pdf", "-" },
        { "dialog-pdf", "hosted-pdf", "-" }, { "maker-pdf", "plain-pdf", "30x" }, { "dialog-jpg", "maker-jpg", "1.2x" },
        { "maker-jpg", "plain-jpg", "30x" } };
    for (const auto &pair : pairs) {
        const Figure w = ratio(wall, pair[0], pair[1]);
        const Figure c = ratio(cpu, pair[0], pair[1]);
        if (w.empty())
            continue;
        std::printf("%-10s / %-10s wall %6.2fx (%.2f..%.2f)  processor %6.2fx (%.2f..%.2f)   target %s\n", pair[0],
            pair[1], w.median(), w.low(), w.high(), c.median(), c.low(), c.high(), pair[2]);
    }
    if (failures > 0)
        std::printf("%d runs failed and are not counted; the ratios pair rounds only where both ran\n", failures);
    return failures > 0 ? 1 : 0;
}
