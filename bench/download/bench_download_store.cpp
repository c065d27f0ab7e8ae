// From the Download press to 1,000 readings stored: the dialog over a window,
// the probe, a protocol-3 download over a line paced at 9600 baud (8N1), the
// clock read, the complete page with its lists, every row checked and one
// "uploadData" to the real agent. Each round's time is printed beside the
// least the line allows for the bytes that round exchanged, and beside the
// protocol alone downloading the same readings in the same process; the
// user's own time on the complete page is not counted.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/SLObject.h"
#include "app/VetData.h"
#include "download/DownloadCompleteView.h"
#include "download/DownloadView.h"
#include "download/GlucosedownloadList.h"
#include "fakehid/FakeHid.h"
#include "meter/SerialProtocolAbstract.h"
#include "metersim/MeterSession.h"
#include "metersim/MeterSimulator.h"
#include "metersim/Protocol3Meter.h"
#include "uikit/UITableViewHeaderCommon5Column.h"
#include "uikit/UiCheckBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Baud = 9600;
constexpr int Readings = 1000;
constexpr int Rounds = 5;

struct Round {
    double protocolMs = 0; // the same download by the protocol alone, no dialog
    double downloadMs = 0; // press to complete page
    double storeMs = 0; // save press to stored
    double minimumMs = 0;
    int bytes = 0;
    bool complete = false;
};

// Runs the event loop until the condition holds. QTest::qWaitFor sleeps
// between its turns, which would slow every exchange with the meter.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(2);
    if (!condition())
        loop.exec();
    return condition();
}

QString addRecord(AgentProcess &agent, const char *cmd, const char *block, QJsonObject params)
{
    return agent.command(cmd, params).value(block).toObject().value(QLatin1String(block) + QStringLiteral("_idx")).toString();
}

// Every reading on a dog or cat slot list, a day range of its own per round.
QList<ProtocolReplies::StoredReading> roundReadings(int round)
{
    QList<ProtocolReplies::StoredReading> readings = ProtocolReplies::makeReadings(Readings, 3);
    for (int i = 0; i < readings.size(); ++i) {
        readings[i].time = readings[i].time.addDays(200 * round);
        readings[i].flag = quint8(((i % 2) << 6) | (((i / 2) % 4) << 4));
    }
    return readings;
}

// The baseline: the protocol downloading the same readings over the same
// line, found and started without the dialog, lists or agent.
double protocolAlone(int round)
{
    MeterSession session(3);
    ProtocolMeter &meter = session.addMeter(Protocol3Meter("P3BENCH", roundReadings(round)));
    if (!session.connect(3000))
        return 0;
    meter.setLineSpeed(Baud);
    QElapsedTimer timer;
    timer.start();
    session.protocol()->downloadData();
    if (!session.recorder().waitFor(QString("complete %1").arg(Readings + 1), 120000))
        return 0;
    return timer.nsecsElapsed() / 1e6;
}

Round run(QWidget *window, int round)
{
    Round result;
    result.protocolMs = protocolAlone(round);
    MeterSimulator simulator;
    ScopedSerialPorts ports { QStringList { simulator.portPath() } };
    simulator.engine().add(ProbeResponder(3));
    const QList<ProtocolReplies::StoredReading> readings = roundReadings(round);
    Protocol3Meter &meter = simulator.engine().add(Protocol3Meter("P3BENCH", readings));
    meter.setLineSpeed(Baud);

    QElapsedTimer timer;
    timer.start();
    QPointer<DownloadView> dialog = DownloadView::openOver(window);
    if (!waitUntil([&] { return !dialog || dialog->pageKey() == QLatin1String("complete"); }, 120000)
        || !dialog)
        return result;
    result.downloadMs = timer.nsecsElapsed() / 1e6;
    result.bytes = simulator.engine().received().size() + simulator.engine().sent().size();
    result.minimumMs = ProtocolMeter::lineMsecs(result.bytes, Baud);

    for (GlucosedownloadList *list : dialog->resultView()->lists())
        list->headercheckBoxStateChanged(2);
    QElapsedTimer store;
    store.start();
    dialog->onConfirmDataDownload();
    result.complete = waitUntil([&] { return dialog.isNull(); }, 60000);
    result.storeMs = store.nsecsElapsed() / 1e6;
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    qputenv("TZ", "Europe/Berlin");
    QApplication app(argc, argv);
    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "the agent did not start\n");
        return 2;
    }
    TempSettings settings(TempSettings::externalAgent(agent.url().toString()));
    FakeHid noHid;
    SLObject::setTransferTimeout(60000);
    const QString owner = addRecord(agent, "addOwnerinfo", "owner", { { "owner_idx", "" }, { "owner_name", "Bench" } });
    addRecord(agent, "addPetinfo", "pet",
        { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Dog" }, { "pet_species", "Dog" } });
    addRecord(agent, "addPetinfo", "pet",
        { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Cat" }, { "pet_species", "Cat" } });
    if (!QTest::qWaitFor([] { return VetData::instance()->petCount() == 2; }, 10000)) {
        std::fprintf(stderr, "the pets did not load\n");
        return 2;
    }
    QWidget window;
    window.resize(1000, 670);
    window.show();

    std::printf("%-6s %7s %12s %12s %12s %12s %7s %13s %9s\n", "round", "bytes", "download ms", "store ms",
        "total ms", "minimum ms", "ratio", "protocol ms", "ratio");
    std::vector<double> ratios, totals, stores;
    bool allComplete = true;
    for (int round = 0; round < Rounds; ++round) {
        const Round r = run(&window, round);
        const double total = r.downloadMs + r.storeMs;
        const double ratio = r.minimumMs > 0 ? total / r.minimumMs : 0;
        allComplete = allComplete && r.complete;
        std::printf("%-6d %7d %12.0f %12.0f %12.0f %12.0f %7.3f %13.0f %9.3f%s\n", round + 1, r.bytes, r.downloadMs,
            r.storeMs, total, r.minimumMs, ratio, r.protocolMs, r.protocolMs > 0 ? total / r.protocolMs : 0.0,
            r.complete ? "" : "  (not stored)");
        ratios.push_back(ratio);
        totals.push_back(total);
        stores.push_back(r.storeMs);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("median %.0f ms (storing %.0f ms), ratio to the line minimum: median %.3f, spread %.3f to %.3f, "
                "target 1.2x: %s\n",
        median(totals), median(stores), median(ratios), *lo, *hi,
        allComplete && median(ratios) < 1.2 ? "met" : "not met");
    return allComplete && median(ratios) < 1.2 ? 0 : 1;
}
