// Times the export writers and import readers on one pet's readings as the
// agent returns them, and in the same run the agent's own reply time and a
// plain read of the same file (bytes split into lines). Prints each figure as
// the median of several rounds with its spread, its ratio to the plain read,
// and the process's peak resident size during the step (the memory the steps
// before it still hold included).
#include "AgentProcess.h"
#include "TempSettings.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"
#include "exchange/ImportUpload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kRounds = 5;

long statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Lets the peak resident size start again from the present size.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

struct Figure {
    double median = 0, low = 0, high = 0;
    long peakKb = 0;
};

Figure measure(const std::function<void()> &work)
{
    std::vector<double> ms;
    long peak = 0;
    for (int i = 0; i < kRounds; ++i) {
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        peak = std::max(peak, statusKb("VmHWM:"));
    }
    std::sort(ms.begin(), ms.end());
    return Figure { ms[ms.size() / 2], ms.front(), ms.back(), peak };
}

void print(const char *name, const Figure &f, const Figure &baseline)
{
    std::printf("%-34s %9.1f ms  (%7.1f .. %7.1f)  x%6.2f of plain read  peak RSS %7.1f MB\n", name, f.median, f.low,
        f.high, f.median / baseline.median, f.peakKb / 1024.0);
}

QJsonObject reading(const QString &pet, int i, const QDateTime &start)
{
    const QDateTime t = start.addSecs(-qint64(i) * 900);
    QJsonObject o { { "pet_idx", pet }, { "glucose_data", QString::number(40 + (i * 37) % 400) },
        { "glucose_unit", "mg/dL" }, { "time", t.toString(Qt::ISODate) }, { "manual", i % 3 ? "N" : "Y" } };
    if (i % 5 == 0)
        o.insert("memo", i % 10 ? QStringLiteral("walk, then dinner") : QStringLiteral("fish & rice"));
    if (i % 7 == 0)
        o.insert("insulin_type", "Rapid");
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    TempSettings settings;
    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    const QString owner = agent.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Bench" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    auto addPet = [&](const char *name) {
        return agent
            .command("addPetinfo",
                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", "Dog" },
                    { "pet_sex", "M" } })
            .value("pet")
            .toObject()
            .value("pet_idx")
            .toString();
    };
    const QString source = addPet("Source");
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    for (int from = 0; from < n; from += 10000) {
        QJsonArray batch;
        for (int i = from; i < std::min(n, from + 10000); ++i)
            batch.append(reading(source, i, start));
        agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", batch } }, 120000);
    }
    std::printf("%d readings of one pet\n", n);

    const QByteArray request = QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", "getGlucosedata" },
                                                 { "data",
                                                     QJsonArray { QJsonObject { { "pet_idx", source }, { "days", "-1" },
                                                         { "glucose_unit", "mg/dL" }, { "order", "des" } } } } })
                                   .toJson(QJsonDocument::Compact);
    QByteArray body;
    const Figure agentReply = measure([&] { body = agent.post(request, 120000).body; });
    QJsonObject reply;
    const Figure parse = measure([&] { reply = QJsonDocument::fromJson(body).object(); });
    if (ExportFormat::readingCount(reply) != n) {
        std::fprintf(stderr, "agent returned %d readings\n", ExportFormat::readingCount(reply));
        return 1;
    }

    QTemporaryDir dir;
    const QString csvPath = dir.filePath("bench.csv"), xlsPath = dir.filePath("bench.xls");
    const SettingsSnapshot snapshot(QStringLiteral("mg/dL"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("AP h:mm"));
    const ExportFormat::PetLine pet { "Source", "Dog", "", "Male" };
    const Figure writeCsv = measure([&] { ExportFormat::writeCsv(csvPath, reply, pet, snapshot); });
    const Figure writeXls = measure([&] { ExportFormat::writeXls(xlsPath, reply, pet, snapshot); });

    auto readFile = [](const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    int lines = 0;
    const Figure plainCsv = measure([&] { lines = readFile(csvPath).split('\n').size(); });
    const Figure plainXls = measure([&] { lines = readFile(xlsPath).count('<'); });
    ImportReaders::Result result;
    const Figure readCsv = measure([&] { result = ImportReaders::readCsv(readFile(csvPath)); });
    if (result.readings.size() != n) {
        std::fprintf(stderr, "CSV gave %d readings\n", int(result.readings.size()));
        return 1;
    }
    const Figure readXls = measure([&] { result = ImportReaders::readXls(readFile(xlsPath)); });
    if (result.readings.size() != n) {
        std::fprintf(stderr, "XLS gave %d readings\n", int(result.readings.size()));
        return 1;
    }
    // The import's upload into a new pet each round, in the dialog's batches.
    int round = 0;
    const Figure upload = measure([&] {
        const QString target = addPet(qPrintable(QStringLiteral("Target%1").arg(++round)));
        for (const QJsonArray &batch : ImportUpload::batches(result.readings, target))
            agent.command(ImportUpload::request(batch), 120000);
    });

    std::printf("file sizes: CSV %.1f MB, XLS %.1f MB, agent reply %.1f MB\n", QFileInfo(csvPath).size() / 1048576.0,
        QFileInfo(xlsPath).size() / 1048576.0, body.size() / 1048576.0);
    std::printf("median of %d rounds (fastest .. slowest); ratios against the plain read of the same file\n", kRounds);
    print("agent reply getGlucosedata (HTTP)", agentReply, plainCsv);
    print("reply JSON parse in the app", parse, plainCsv);
    print("plain read CSV (bytes + lines)", plainCsv, plainCsv);
    print("export CSV (write file)", writeCsv, plainCsv);
    print("import CSV (read file)", readCsv, plainCsv);
    print("plain read XLS (bytes + tags)", plainXls, plainXls);
    print("export XLS (write file)", writeXls, plainXls);
    print("import XLS (read file)", readXls, plainXls);
    print("import upload to agent (batches)", upload, plainCsv);
    return 0;
}
