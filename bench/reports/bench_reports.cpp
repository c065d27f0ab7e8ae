// Times one year of a pet's readings rendered by the page maker into one PDF
// with every report, against a plain QPdfWriter that writes the same number of
// pages holding the same text (read back from the report with pdftotext), in
// the same process and the same rounds. Prints medians with their spread, the
// ratio, and the peak memory after each part.
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/VetData.h"
#include "reports/PDFMakerModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

const int kRounds = 5;

struct Figure {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double low() const { return *std::min_element(ms.begin(), ms.end()); }
    double high() const { return *std::max_element(ms.begin(), ms.end()); }
};

long peakKb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One report run; returns its PDF path.
QString makeReport(const QString &folder, double *ms)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    PDFMakerModel maker(folder, PDFMakerModel::AllFlags, 1);
    maker.setDateRange(nullptr, nullptr);
    maker.setPetList({ VetData::instance()->currentPetIndex() });
    QEventLoop loop;
    bool done = false;
    QObject::connect(&maker, &PDFMakerModel::complete, &loop, [&] {
        done = true;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    maker.start();
    if (!done)
        loop.exec();
    *ms = timer.nsecsElapsed() / 1e6;
    return maker.pdfFileList.value(0);
}

double plainWriter(const QString &path, const QStringList &pages)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    painter.setFont(font);
    const QRect area = painter.viewport();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, pages.at(i));
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int perDay = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;

    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    TempSettings settings(TempSettings::externalAgent(agent.url().toString()));
    const QString owner = agent
                              .command(QStringLiteral("addOwnerinfo"),
                                  { { "owner_idx", "" }, { "owner_name", "Bench" }, { "owner_gender", "F" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    const QString pet = agent
                            .command(QStringLiteral("addPetinfo"),
                                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Rex" },
                                    { "pet_species", "Dog" }, { "pet_sex", "M" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    QJsonArray readings;
    const QDateTime first(QDate(2024, 1, 1), QTime(7, 0));
    for (int day = 0; day < 365; ++day) {
        for (int k = 0; k < perDay; ++k) {
            const QDateTime t = first.addDays(day).addSecs(k * 4 * 3600 + 60 * (day % 37));
            readings.append(QJsonObject { { "pet_idx", pet },
                { "glucose_data", QString::number(50 + (day * 37 + k * 53) % 350) }, { "glucose_unit", "mg/dL" },
                { "time", t.toString(Qt::ISODate) }, { "dDate", "" }, { "manual", "Y" },
                { "memo", QStringLiteral("day %1").arg(day) } });
        }
    }
    agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } }, 120000);
    VetData::instance()->getOwnersList();
    for (int i = 0; i < 200 && VetData::instance()->petsList().isEmpty(); ++i) {
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
    }
    VetData::instance()->presetCurrentPetIdx(pet);

    QTemporaryDir dir;
    double ms = 0;
    const QString sample = makeReport(dir.filePath("warm"), &ms);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { sample, QStringLiteral("-") });
    text.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();

    Figure base, report;
    for (int r = 0; r < kRounds; ++r)
        base.ms.push_back(plainWriter(dir.filePath("plain.pdf"), pages));
    const long basePeak = peakKb();
    for (int r = 0; r < kRounds; ++r) {
        makeReport(dir.filePath("run"), &ms);
        report.ms.push_back(ms);
    }
    const long reportPeak = peakKb();

    std::printf("%d readings, %d pages\n", int(readings.size()), int(pages.size()));
    std::printf("plain QPdfWriter    %9.1f ms (%.1f..%.1f)   peak %ld kB\n", base.median(), base.low(), base.high(),
        basePeak);
    std::printf("every report to PDF %9.1f ms (%.1f..%.1f)   peak %ld kB\n", report.median(), report.low(),
        report.high(), reportPeak);
    std::printf("ratio %.2f (target within 3x)\n", report.median() / base.median());
    return 0;
}
