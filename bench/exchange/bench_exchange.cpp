// Times the export writers and import readers on one pet's readings as the
// agent returns them, and in the same run the agent's own reply time and a
// plain read of the same file (bytes split into lines). Prints each figure as
// the median of several rounds with its spread, its ratio to the plain read,
// and the process's peak resident size during the step (the memory the steps
// before it still hold included).
//
// Then the import as the dialog runs it (the file read into a spool, then
// sent in the dialog's batches) against the agent's own upload of the same
// readings in the same batches, each round into a new pet, with the peak
// memory above the resident size before the step; and a 256 MiB file that is
// no export, refused after its heading.
//
// Beside them, Qt's general XML reader going through the same workbook in the
// same blocks, doing nothing with its tokens: the least a workbook import on
// that reader would cost before its upload.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"
#include "exchange/ImportSpool.h"
#include "exchange/ImportUpload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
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
    long peakKb = 0; // the peak resident size during the step
    long aboveKb = 0; // the most the step added to the resident size before it
};

// One step, timed, with its memory.
struct Sample {
    double ms = 0;
    long peakKb = 0, aboveKb = 0;
};

Sample sample(const std::function<void()> &work)
{
    // Memory the steps before have freed goes back first, so that what the
    // step adds shows.
    malloc_trim(0);
    resetPeak();
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    work();
    Sample s;
    s.ms = timer.nsecsElapsed() / 1e6;
    s.peakKb = statusKb("VmHWM:");
    s.aboveKb = s.peakKb - before;
    return s;
}

Figure summarise(const std::vector<Sample> &samples)
{
    std::vector<double> ms;
    Figure f;
    for (const Sample &s : samples) {
        ms.push_back(s.ms);
        f.peakKb = std::max(f.peakKb, s.peakKb);
        f.aboveKb = std::max(f.aboveKb, s.aboveKb);
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.low = ms.front();
    f.high = ms.back();
    return f;
}

Figure measure(const std::function<void()> &work)
{
    std::vector<Sample> samples;
    for (int i = 0; i < kRounds; ++i)
        samples.push_back(sample(work));
    return summarise(samples);
}

void print(const char *name, const Figure &f, const Figure &baseline, const char *against)
{
    std::printf("%-36s %9.1f ms  (%7.1f .. %7.1f)  x%6.2f of %-12s peak RSS %7.1f MB  +%6.1f MB\n", name, f.median,
        f.low, f.high, f.median / baseline.median, against, f.peakKb / 1024.0, f.aboveKb / 1024.0);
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

struct Discard : ImportReaders::Sink {
    bool take(const QByteArray &, int) override { return true; }
};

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
    auto addPet = [&](const QString &name) {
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
    const double replyMb = body.size() / 1048576.0;
    // What the steps below measure is the import's memory, not the reply's.
    reply = QJsonObject();
    body.clear();
    body.squeeze();

    auto readFile = [](const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    int lines = 0;
    const Figure plainCsv = measure([&] { lines = readFile(csvPath).split('\n').size(); });
    const Figure plainXls = measure([&] { lines = readFile(xlsPath).count('<'); });
    // The file read into a spool, as the dialog's reading thread does.
    auto readInto = [](const QString &path, bool csv, ImportSpool &spool) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        spool.open();
        const ImportReaders::Summary s
            = csv ? ImportReaders::readCsv(file, spool) : ImportReaders::readXls(file, spool);
        spool.finish();
        return s.count;
    };
    int count = 0;
    const Figure readCsv = measure([&] {
        ImportSpool spool;
        count = readInto(csvPath, true, spool);
    });
    if (count != n) {
        std::fprintf(stderr, "CSV gave %d readings\n", count);
        return 1;
    }
    const Figure readXls = measure([&] {
        ImportSpool spool;
        count = readInto(xlsPath, false, spool);
    });
    if (count != n) {
        std::fprintf(stderr, "XLS gave %d readings\n", count);
        return 1;
    }

    const Figure generalXml = measure([&] {
        QFile file(xlsPath);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml;
        int tokens = 0;
        while (true) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                && !file.atEnd()) {
                xml.addData(file.read(256 * 1024));
                continue;
            }
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
                break;
            ++tokens;
        }
        lines = tokens;
    });

    // The agent's own upload of the readings in the import's batches, against
    // the whole import of the same file, each round into new pets; the rounds
    // alternate so that a growing database weighs on all alike.
    ImportSpool readings;
    readInto(csvPath, true, readings);
    std::vector<QJsonObject> batches;
    for (int next = 0; next < readings.count();)
        batches.push_back(
            QJsonDocument::fromJson(ImportUpload::nextBatch(readings, next, QStringLiteral("0")).request).object());
    std::vector<Sample> own, importCsv, importXls;
    int round = 0;
    auto importFile = [&](const QString &path, bool csv) {
        const QString target = addPet(QStringLiteral("Import%1").arg(++round));
        return sample([&] {
            ImportSpool spool;
            readInto(path, csv, spool);
            for (int next = 0; next < spool.count();)
                agent.post(ImportUpload::nextBatch(spool, next, target).request, 120000);
        });
    };
    for (int i = 0; i < kRounds; ++i) {
        const QString target = addPet(QStringLiteral("Own%1").arg(i));
        for (QJsonObject &request : batches) {
            QJsonArray data = request.value(QStringLiteral("data")).toArray();
            for (int k = 0; k < data.size(); ++k) {
                QJsonObject o = data.at(k).toObject();
                o.insert(QStringLiteral("pet_idx"), target);
                data.replace(k, o);
            }
            request.insert(QStringLiteral("data"), data);
        }
        own.push_back(sample([&] {
            for (const QJsonObject &request : batches)
                agent.command(request, 120000);
        }));
        importCsv.push_back(importFile(csvPath, true));
        importXls.push_back(importFile(xlsPath, false));
    }
    batches.clear();

    // A file of 256 MiB that is no export: lines of text, and one long line.
    const QString notExport = dir.filePath("not-an-export.csv");
    Figure refusedLines, refusedLine, refusedXml;
    {
        QFile file(notExport);
        file.open(QIODevice::WriteOnly);
        const QByteArray line = "Lorem ipsum,dolor sit amet,consectetur,adipiscing elit,sed do eiusmod\n";
        QByteArray block;
        while (block.size() < (1 << 20))
            block += line;
        block.truncate(1 << 20);
        for (int i = 0; i < 256; ++i)
            file.write(block);
    }
    auto refuse = [&](bool csv) {
        QFile file(notExport);
        file.open(QIODevice::ReadOnly);
        Discard discard;
        const ImportReaders::Summary s
            = csv ? ImportReaders::readCsv(file, discard) : ImportReaders::readXls(file, discard);
        if (s.status != ImportReaders::Status::NotExport)
            std::fprintf(stderr, "the file that is no export was not refused\n");
    };
    refusedLines = measure([&] { refuse(true); });
    refusedXml = measure([&] { refuse(false); });
    {
        QFile file(notExport);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 256; ++i)
            file.write(block);
    }
    refusedLine = measure([&] { refuse(true); });

    std::printf("file sizes: CSV %.1f MB, XLS %.1f MB, agent reply %.1f MB\n", QFileInfo(csvPath).size() / 1048576.0,
        QFileInfo(xlsPath).size() / 1048576.0, replyMb);
    std::printf("median of %d rounds (fastest .. slowest); peak resident size, and the most a step added to the\n"
                "resident size before it\n",
        kRounds);
    print("agent reply getGlucosedata (HTTP)", agentReply, plainCsv, "plain read");
    print("reply JSON parse in the app", parse, plainCsv, "plain read");
    print("plain read CSV (bytes + lines)", plainCsv, plainCsv, "plain read");
    print("export CSV (write file)", writeCsv, plainCsv, "plain read");
    print("import CSV (read file to spool)", readCsv, plainCsv, "plain read");
    print("plain read XLS (bytes + tags)", plainXls, plainXls, "plain read");
    print("export XLS (write file)", writeXls, plainXls, "plain read");
    print("import XLS (read file to spool)", readXls, plainXls, "plain read");
    print("Qt's XML reader, tokens only", generalXml, plainXls, "plain read");
    const Figure ownUpload = summarise(own);
    print("agent's own upload (same batches)", ownUpload, ownUpload, "own upload");
    print("import CSV (read + upload)", summarise(importCsv), ownUpload, "own upload");
    print("import XLS (read + upload)", summarise(importXls), ownUpload, "own upload");
    print("  Qt's XML reader, tokens only", generalXml, ownUpload, "own upload");
    std::printf("a 256 MiB file that is no export, refused:\n");
    print("  as CSV, lines of text", refusedLines, refusedLines, "itself");
    print("  as CSV, one line", refusedLine, refusedLines, "lines");
    print("  as a workbook", refusedXml, refusedLines, "lines");
    return 0;
}
