// Times, against the real agent on one pet's five years of readings (about
// 9,000), the load and draw of the trend graph and of the daily trend and the
// cost of one hover over the last reading (the hit test walks every point),
// each beside the agent's reply alone fetched through the same client in the
// same rounds. Prints the median with its spread and the ratio.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "graphs/ChartGlucoseValueDialog.h"
#include "graphs/ChartView.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/GraphLoad.h"
#include "graphs/TrendGraph.h"
#include "graphs/TrendGraphModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimer>
#include <QtCharts/QXYSeries>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An odd number of rounds gives the median a true middle sample: with 7, the sorted index 7 / 2 =
// 3 is the fourth, with three on either side.
const int kRounds = 7;

// Turns an asynchronous load into a blocking wait. The caller passes loaded() as the receiver slot
// and then runs the loop. The slot is connected by its signature string, so the class needs
// Q_OBJECT and the moc include at the end.
class Done : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
public slots:
    // The reply is ignored, as only its arrival matters. A quit() before exec() has started is
    // lost, so the signal has to come from within the running loop.
    void loaded(QJsonObject *) { loop.quit(); }
};

// The samples of one step, one per round. The statistics index or dereference the list directly,
// so at least one sample must be there first.
struct Figure {
    std::vector<double> ms;
    double median() const
    {
        // Sorts a copy, so the samples keep their round order.
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double low() const { return *std::min_element(ms.begin(), ms.end()); }
    double high() const { return *std::max_element(ms.begin(), ms.end()); }
};

// The ratio divides the two medians, not the rounds pair by pair.
void print(const char *what, const Figure &f, const Figure &base)
{
    std::printf("%-34s %9.2f ms (%.2f..%.2f)   agent reply %8.2f ms (%.2f..%.2f)   ratio %.2f\n", what, f.median(),
        f.low(), f.high(), base.median(), base.low(), base.high(), f.median() / base.median());
}

// The baseline: the time from creating the client to the delivery of its signal, with no graph
// involved.
double agentAlone(const char *cmd)
{
    Done done;
    QElapsedTimer timer;
    timer.start();
    auto *client = new SLObject(nullptr);
    QObject::connect(client, SIGNAL(executeCmd(QJsonObject *)), &done, SLOT(loaded(QJsonObject *)));
    // The pet comes from VetData, so the current pet must be set before the first call.
    client->sendJsonCmd(
        GraphLoad::reportRequest(QLatin1String(cmd), VetData::instance()->currentPetIdx(), nullptr, nullptr));
    done.loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

// Load, rebuild and one full paint of the view.
template <typename Graph> double loadAndDraw(Graph &graph)
{
    Done done;
    QElapsedTimer timer;
    timer.start();
    graph.setDateRange(nullptr, nullptr, &done, SLOT(loaded(QJsonObject *)));
    done.loop.exec();
    // grab() renders the widget before it returns, so the paint falls inside the measured time.
    graph.grab();
    return timer.nsecsElapsed() / 1e6;
}

double hover(ChartView *view, int series, int index)
{
    auto *xy = qobject_cast<QtCharts::QXYSeries *>(view->chart()->series().at(series));
    // Converts the point's value to viewport pixels, so the pointer lands on the point itself.
    // This is done before the timer starts.
    const QPointF p = view->mapFromScene(view->chart()->mapToPosition(xy->at(index), xy));
    // Leave first so the pop-up is filled anew, not only repainted.
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &away);
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QElapsedTimer timer;
    timer.start();
    // sendEvent() returns after the handlers have run, so their work is timed; a repaint they
    // merely schedule with update() is not.
    QCoreApplication::sendEvent(view->viewport(), &move);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // 9125 is 5 readings on each of 5 * 365 days.
    const int n = argc > 1 ? std::atoi(argv[1]) : 9125;

    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    TempSettings settings(TempSettings::externalAgent(agent.url().toString()));
    const QJsonObject owner = agent.command(
        QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Bench" }, { "owner_gender", "F" } });
    const QString ownerIdx = owner.value("owner").toObject().value("owner_idx").toString();
    const QString pet = agent
                            .command(QStringLiteral("addPetinfo"),
                                { { "pet_idx", "" }, { "owner_idx", ownerIdx }, { "pet_name", "Rex" },
                                    { "pet_species", "Dog" }, { "pet_sex", "M" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    // Five readings a day, backwards from a fixed day.
    QJsonArray readings;
    const QDateTime end(QDate(2025, 1, 1), QTime(8, 0));
    // Hours after 08:00, not hours of the day: the readings start at 08, 12, 17, 20 and 22
    // o'clock.
    const int hours[] = { 0, 4, 9, 12, 14 };
    for (int i = 0; i < n; ++i) {
        // For i = 7 this is one day back, 9 hours on and 7 minutes: 17:07 on 31 December 2024. The
        // minutes stay below 37 and the slots are at least two hours apart, so no two readings
        // share a time.
        const QDateTime t = end.addDays(-(i / 5)).addSecs(hours[i % 5] * 3600 + 60 * (i % 37));
        readings.append(QJsonObject { { "pet_idx", pet }, { "glucose_data", QString::number(50 + (i * 37) % 350) },
            { "glucose_unit", "mg/dL" }, { "time", t.toString(Qt::ISODate) }, { "dDate", "" }, { "manual", "Y" } });
    }
    agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } }, 120000);

    // Has to come before the first load, as agentAlone() asks for the current pet.
    VetData::instance()->presetCurrentPetIdx(pet);
    TrendGraph trend(0, nullptr);
    trend.resize(1200, 500);
    trend.show();
    DailyTrendGraph daily(nullptr);
    daily.resize(1200, 500);
    daily.show();

    Figure trendAgent, trendDraw, dailyAgent, dailyDraw, trendHover, dailyHover;
    // One untimed load of each graph, its result dropped, keeps first-use costs out of the rounds.
    loadAndDraw(trend);
    loadAndDraw(daily);
    // Baseline, draw and hover take turns within a round, so a slow spell on the machine weighs on
    // all of them. Each hover follows its graph's load because it needs the points in place.
    for (int r = 0; r < kRounds; ++r) {
        trendAgent.ms.push_back(agentAlone("getTrendgraph"));
        trendDraw.ms.push_back(loadAndDraw(trend));
        trendHover.ms.push_back(hover(trend.chartView, 0, trend.model->count() - 1));
        dailyAgent.ms.push_back(agentAlone("getDailyglucose"));
        dailyDraw.ms.push_back(loadAndDraw(daily));
        // Series 0 must hold all n readings for this index to exist.
        dailyHover.ms.push_back(hover(daily.chartView(), 0, n - 1));
    }
    std::printf("%d readings, median of %d rounds (spread)\n", trend.model->count(), kRounds);
    print("trend graph load and draw", trendDraw, trendAgent);
    print("trend graph one hover", trendHover, trendAgent);
    print("daily trend load and draw", dailyDraw, dailyAgent);
    print("daily trend one hover", dailyHover, dailyAgent);
    agent.stop();
    return 0;
}

#include "bench_graphs.moc"
