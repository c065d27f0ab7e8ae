// Times the agent on one pet's 100,000 readings and, in the same run, plain
// SQLite doing the same work on the same rows: the insert in one transaction,
// 200 readings typed by hand (each a save of its own) and the select behind
// each reply. Prints for each command the best and the
// median with the spread of the runs, its baseline and the ratio; the same
// request through the application's own client (its headers, its Qt JSON
// parse of the reply); the first request after the agent starts; and the
// agent's peak memory.
#include "AgentProcess.h"
#include "BenchFigures.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <sched.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Each figure is the best of this many runs, so that other work on the
// machine disturbs the ratios less. Every upload run stores another 100,000
// readings; the queries are cheap enough to run more often.
const int kRepeats = 5;
const int kQueryRepeats = 7;
// Readings typed by hand, each a save of its own.
const int kHandReadings = 200;

struct Row {
    qint64 ddate;
    QByteArray time, wdate;
    int wsec, wday, value;
};

Row rowAt(const QDateTime &t, int value)
{
    Row r;
    r.ddate = t.toMSecsSinceEpoch();
    r.time = t.toString(Qt::ISODate).toUtf8();
    r.wdate = t.date().toString(Qt::ISODate).toUtf8();
    r.wsec = t.time().msecsSinceStartOfDay() / 1000;
    r.wday = t.date().dayOfWeek() % 7;
    r.value = value;
    return r;
}

// Readings every 15 minutes backwards from a fixed day, in UTC text.
std::vector<Row> makeRows(int n)
{
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < n; ++i)
        rows.push_back(rowAt(start.addSecs(-qint64(i) * 900 - 7), 40 + (i * 37) % 400));
    return rows;
}

QByteArray uploadBody(const std::vector<Row> &rows, const QString &pet)
{
    QJsonArray data;
    for (const Row &r : rows)
        data.append(QJsonObject { { "pet_idx", pet }, { "glucose_data", QString::number(r.value) },
            { "glucose_unit", "mg/dL" }, { "dDate", QString::number(r.ddate) }, { "time", QString::fromUtf8(r.time) },
            { "manual", "SN0001" }, { "update_date_time", "2025-01-01 00:00:00" }, { "flag_cs", "0" },
            { "flag_hilo", "0" }, { "breed", "11" } });
    return QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", data } })
        .toJson(QJsonDocument::Compact);
}

QByteArray queryBody(const char *cmd, const QString &pet, const char *order)
{
    return QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", cmd },
                             { "data",
                                 QJsonArray { QJsonObject { { "pet_idx", pet }, { "days", "-1" }, { "order", order },
                                     { "glucose_unit", "mg/dL" } } } } })
        .toJson(QJsonDocument::Compact);
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "baseline %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The agent's own schema (the base file) with the same settings the agent uses
// (a rollback journal, a sync at every commit):
// one connection without SQLite's own locking and without its memory count.
sqlite3 *openBaseline(const QString &path)
{
    QFile::copy(TestPaths::binary("kanoro.sqlite"), path);
    sqlite3 *db = nullptr;
    check(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        db, "open");
    exec(db, "PRAGMA journal_mode=TRUNCATE");
    exec(db, "PRAGMA synchronous=FULL");
    exec(db, "PRAGMA foreign_keys=ON");
    exec(db, "INSERT INTO owners(owner_name) VALUES('o')");
    for (int i = 0; i < kRepeats; ++i)
        exec(db, "INSERT INTO pets(owner_idx, pet_name, pet_species) VALUES(1, 'p', 'Dog')");
    return db;
}

// A reading into an insert whose parameters 1 to 8 are ddate, dsec, time,
// wdate, wsec, wday, value and pet_idx.
void bindRow(sqlite3_stmt *st, const Row &r, int pet)
{
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, r.ddate);
    sqlite3_bind_int64(st, 2, r.ddate / 1000);
    sqlite3_bind_text(st, 3, r.time.constData(), r.time.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 4, r.wdate.constData(), r.wdate.size(), SQLITE_STATIC);
    sqlite3_bind_int(st, 5, r.wsec);
    sqlite3_bind_int(st, 6, r.wday);
    sqlite3_bind_double(st, 7, r.value);
    sqlite3_bind_int(st, 8, pet);
}

double baselineInsert(sqlite3 *db, const std::vector<Row> &rows, int pet)
{
    QElapsedTimer clock;
    clock.start();
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
              "INSERT INTO readings(pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone,"
              " manual, flag_cs, flag_hilo, breed, update_date_time)"
              " VALUES(?8,?1,?2,?3,?4,?5,?6,?7,0,'SN0001','0','0','11','2025-01-01 00:00:00')",
              -1, &st, nullptr),
        db, "prepare insert");
    for (const Row &r : rows) {
        bindRow(st, r, pet);
        check(sqlite3_step(st), db, "insert");
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    return clock.nsecsElapsed() / 1e6;
}

// Run run's readings typed by hand, an hour apart, each a save of its own.
Row handRow(int run, int i)
{
    return rowAt(
        QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(run) * 86400 * 300 + i * 3600), 80 + i);
}

// A reading typed by hand, as the manual entry saves it.
std::string handBody(const QString &pet, const Row &r)
{
    return QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", "addGlucose" },
                             { "data",
                                 QJsonArray { QJsonObject { { "pet_idx", pet },
                                     { "glucose_data", QString::number(r.value) }, { "glucose_unit", "mg/dL" },
                                     { "time", QString::fromUtf8(r.time) }, { "dDate", "" }, { "manual", "Y" } } } } })
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The same readings, each inserted and committed on its own.
double baselineHandReadings(sqlite3 *db, int run, int pet)
{
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
              "INSERT INTO readings(ddate, dsec, time, wdate, wsec, wday, value, pet_idx, is_ketone, manual)"
              " VALUES(?1,?2,?3,?4,?5,?6,?7,?8,0,'Y')",
              -1, &st, nullptr),
        db, "prepare hand reading");
    for (int i = 0; i < kHandReadings; ++i) {
        const Row r = handRow(run, i);
        exec(db, "BEGIN IMMEDIATE");
        bindRow(st, r, pet);
        check(sqlite3_step(st), db, "hand reading");
        exec(db, "COMMIT");
    }
    sqlite3_finalize(st);
    return clock.nsecsElapsed() / 1e6;
}

// The select behind a data reply, every column of every row read.
double baselineSelect(sqlite3 *db, bool desc)
{
    QElapsedTimer clock;
    clock.start();
    exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    const char *sql = desc
        ? "SELECT idx, ddate, time, wdate, wsec, wday, value, is_ketone, manual, memo, exercise, meal,"
          " insulin_type, insulin_amount, flag_cs, flag_meal, flag_hilo, flag_fasting, flag_nomark,"
          " flag_ketone, flag_ext, cloud, breed FROM readings WHERE pet_idx=1"
          " ORDER BY wdate DESC, wsec DESC, ddate DESC, idx DESC"
        : "SELECT idx, ddate, time, wdate, wsec, wday, value, is_ketone, manual, memo, exercise, meal,"
          " insulin_type, insulin_amount, flag_cs, flag_meal, flag_hilo, flag_fasting, flag_nomark,"
          " flag_ketone, flag_ext, cloud, breed FROM readings WHERE pet_idx=1"
          " ORDER BY wdate, wsec, ddate, idx";
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare select");
    qint64 bytes = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c : { 0, 1, 4, 5, 7 })
            bytes += sqlite3_column_int64(st, c) != 0;
        bytes += sqlite3_column_double(st, 6) > 0;
        for (int c : { 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 }) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    }
    check(rc, db, "select");
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    if (bytes == 0)
        std::fprintf(stderr, "baseline select read nothing\n");
    return clock.nsecsElapsed() / 1e6;
}

// The select behind the statistics, reading only the columns they use.
double baselineFigures(sqlite3 *db)
{
    QElapsedTimer clock;
    clock.start();
    exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
              "SELECT wsec, value, is_ketone, manual, flag_cs, flag_hilo FROM readings WHERE pet_idx=1"
              " ORDER BY wdate DESC, wsec DESC, ddate DESC, idx DESC",
              -1, &st, nullptr),
        db, "prepare figures");
    double sum = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        sum += sqlite3_column_int(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_int(st, 2);
        for (int c : { 3, 4, 5 })
            sum += sqlite3_column_bytes(st, c) && *sqlite3_column_text(st, c) == 'Y';
    }
    check(rc, db, "figures");
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    if (sum == 0)
        std::fprintf(stderr, "baseline figures read nothing\n");
    return clock.nsecsElapsed() / 1e6;
}

// One command through the application's own client: SLObject posts it with
// the application's headers and parses the reply with Qt's JSON reader
// before handing it over. Returns the milliseconds until the parsed reply.
double appRequest(const QJsonObject &command, QString *code)
{
    auto *client = new SLObject(nullptr);
    bool done = false;
    QObject::connect(client, &SLObject::executeCmd, client, [&](QJsonObject *answer) {
        done = true;
        *code = answer ? AgentProcess::code(*answer) : QStringLiteral("<no answer>");
    });
    QElapsedTimer clock;
    clock.start();
    client->sendJsonCmd(command);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = clock.nsecsElapsed() / 1e6;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// A lean client on one kept-alive connection, so the figures are the agent's
// and not the client library's.
struct Post {
    bool ok = false;
    int status = 0;
    std::string body;
};

// The agent answers only requests that carry the key it published.
std::string g_key;

// The reply lands in p's buffer, kept from call to call: receiving tens of
// megabytes into fresh memory would time this side's page faults.
void post(httplib::Client &client, std::string body, Post &p)
{
    p.body.clear();
    httplib::Request req;
    req.method = "POST";
    req.path = "/";
    req.set_header("Content-Type", "application/json");
    req.set_header("X-Kanoro-Key", g_key);
    req.body = std::move(body);
    req.response_handler = [&p](const httplib::Response &res) {
        const std::string length = res.get_header_value("Content-Length");
        if (!length.empty())
            p.body.reserve(size_t(std::strtoull(length.c_str(), nullptr, 10)));
        return true;
    };
    req.content_receiver = [&p](const char *data, size_t size, uint64_t, uint64_t) {
        p.body.append(data, size);
        return true;
    };
    auto res = client.send(req);
    p.status = res ? res->status : 0;
    p.ok = res && res->status == 200;
    if (!p.ok)
        p.body.clear();
}

void report(const char *what, const Runs &agent, const Runs &base, const char *note)
{
    const double ratio = agent.median() / base.median();
    std::printf("%-16s agent best %7.1f ms, median %7.1f ms (runs %.1f-%.1f)   plain SQLite best %7.1f, median %7.1f"
                " (runs %.1f-%.1f)   ratio best %4.2fx, median %4.2fx %s  %s\n",
        what, agent.best(), agent.median(), agent.best(), agent.worst(), base.best(), base.median(), base.best(),
        base.worst(), agent.best() / base.best(), ratio, ratio <= 3 ? "(within 3x)" : "(OVER 3x)", note);
}

void reportApp(const Runs &app, const Runs &agent)
{
    std::printf("%-16s application client: median %7.1f ms (runs %.1f-%.1f), %.1f ms beyond the agent's median\n", "",
        app.median(), app.best(), app.worst(), app.median() - agent.median());
}

} // namespace

int main(int argc, char **argv)
{
    // The application's client shows its waiting overlay: widgets, drawn
    // nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    int n = 100000;
    bool allCpus = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--all-cpus")
            allCpus = true;
        else
            n = QByteArray(argv[i]).toInt();
    }
    if (n <= 0) {
        std::fprintf(stderr, "usage: bench_agent [readings] [--all-cpus]\n");
        return 2;
    }
    // The agent (started below, it inherits this) and the baseline share one
    // processor: the cores of a virtual machine differ in speed from moment
    // to moment, which otherwise shows up in the ratios.
    if (!allCpus) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            std::printf("Agent and baseline run on processor %d (--all-cpus: no pinning)\n", sched_getcpu());
    }
    std::printf("Generating %d readings...\n", n);
    const std::vector<Row> rows = makeRows(n);

    AgentProcess agent;
    if (!agent.start()) {
        std::fprintf(stderr, "agent did not start\n");
        return 1;
    }
    g_key = agent.key().toStdString();
    if (g_key.empty()) {
        std::fprintf(stderr, "the agent published no key\n");
        return 1;
    }
    TempSettings settings(TempSettings::externalAgent(agent.url().toString()));
    SLObject::setTransferTimeout(600000);
    const QString owner = agent.command("addOwnerinfo", { { "owner_name", "Bench" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    QTemporaryDir dir;
    sqlite3 *base = openBaseline(dir.filePath("baseline.sqlite"));
    auto newPet = [&] {
        return agent
            .command("addPetinfo", { { "owner_idx", owner }, { "pet_name", "Bench" }, { "pet_species", "Dog" } })
            .value("pet")
            .toObject()
            .value("pet_idx")
            .toString();
    };

    // Each run stores the readings for a pet of its own; the queries read the first.
    QString pet;
    Runs agentUpload, baseUpload, appUpload;
    QElapsedTimer clock;
    Post r;
    httplib::Client client("127.0.0.1", agent.port());
    client.set_read_timeout(600, 0);
    client.set_write_timeout(600, 0);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (int run = 0; run < kRepeats; ++run) {
        const QString runPet = newPet();
        if (pet.isEmpty())
            pet = runPet;
        const QByteArray upload = uploadBody(rows, runPet);
        if (run == 0)
            std::printf("uploadData body: %.1f MiB; %d runs of uploads, %d of queries\n\n", upload.size() / 1048576.0,
                kRepeats, kQueryRepeats);
        std::string text = upload.toStdString();
        clock.restart();
        post(client, std::move(text), r);
        agentUpload.add(clock.nsecsElapsed() / 1e6);
        const QJsonObject counts
            = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("upload").toObject();
        if (!r.ok || counts.value("added").toString().toInt() != n) {
            std::fprintf(stderr, "upload failed (HTTP %d): stored %s of %d: %s\n", r.status,
                counts.contains("added") ? qPrintable(counts.value("added").toString()) : "none", n,
                r.body.substr(0, 200).c_str());
            return 1;
        }
        baseUpload.add(baselineInsert(base, rows, run + 1));
        // The same download as the application sends it, for a pet of its own.
        const QJsonObject command = QJsonDocument::fromJson(uploadBody(rows, newPet())).object();
        QString code;
        appUpload.add(appRequest(command, &code));
        if (!code.isEmpty()) {
            std::fprintf(stderr, "application upload answered %s\n", qPrintable(code));
            return 1;
        }
    }
    report("uploadData", agentUpload, baseUpload, "(HTTP + JSON parse + insert)");
    reportApp(appUpload, agentUpload);

    // Readings typed by hand: each a save of its own, in the file and synced
    // before it is confirmed.
    Runs agentHand, baseHand;
    const QString handPet = newPet();
    for (int run = 0; run < kRepeats; ++run) {
        clock.restart();
        for (int i = 0; i < kHandReadings; ++i) {
            post(client, handBody(handPet, handRow(run, i)), r);
            if (!r.ok || r.body.find("\"code\":\"\"") == std::string::npos) {
                std::fprintf(stderr, "hand reading failed (HTTP %d): %s\n", r.status, r.body.substr(0, 200).c_str());
                return 1;
            }
        }
        agentHand.add(clock.nsecsElapsed() / 1e6);
        baseHand.add(baselineHandReadings(base, run, 1));
    }
    report("200 hand saves", agentHand, baseHand, "(one save each, in the file and synced before it is confirmed)");
    std::printf("    agent peak memory so far: %.1f MB\n", peakKiB(agent.process()->processId()) / 1024.0);

    struct Query {
        const char *cmd;
        const char *order;
        std::string body;
        QJsonObject command;
        Runs agent, base, app, figures;
    };
    Query queries[] = { { "getLogbook1", "des", {}, {}, {}, {}, {}, {} },
        { "getLogbook2", "des", {}, {}, {}, {}, {}, {} }, { "getDailyglucose", "asc", {}, {}, {}, {}, {}, {} } };
    const bool statistics[] = { false, true, false };
    for (Query &q : queries) {
        const QByteArray body = queryBody(q.cmd, pet, q.order);
        q.body = body.toStdString();
        q.command = QJsonDocument::fromJson(body).object();
        post(client, q.body, r); // warm the page cache on both sides
        if (!r.ok) {
            std::fprintf(stderr, "%s failed (HTTP %d)\n", q.cmd, r.status);
            return 1;
        }
        baselineSelect(base, q.order[0] == 'd');
    }
    // Rounds over all queries, each agent run next to its baselines and the
    // application's client: a slow spell of the machine then spoils a few
    // runs of each, not all of one.
    for (int run = 0; run < kQueryRepeats; ++run) {
        for (size_t i = 0; i < 3; ++i) {
            Query &q = queries[i];
            clock.restart();
            post(client, q.body, r);
            q.agent.add(clock.nsecsElapsed() / 1e6);
            if (!r.ok) {
                std::fprintf(stderr, "%s failed (HTTP %d)\n", q.cmd, r.status);
                return 1;
            }
            q.base.add(baselineSelect(base, q.order[0] == 'd'));
            if (statistics[i])
                q.figures.add(baselineFigures(base));
            QString code;
            q.app.add(appRequest(q.command, &code));
            if (!code.isEmpty()) {
                std::fprintf(stderr, "%s through the application answered %s\n", q.cmd, qPrintable(code));
                return 1;
            }
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        const Query &q = queries[i];
        post(client, q.body, r);
        const QByteArray note = QStringLiteral("(reply %1 MiB)").arg(r.body.size() / 1048576.0, 0, 'f', 1).toUtf8();
        report(q.cmd, q.agent, q.base, note.constData());
        if (statistics[i])
            report("  vs figures", q.agent, q.figures, "(baseline reads only the statistics' columns)");
        reportApp(q.app, q.agent);
    }
    sqlite3_close(base);

    const long peak = peakKiB(agent.process()->processId());
    std::printf("\nagent peak memory (VmHWM): %.1f MB %s\n", peak / 1024.0,
        peak >= 0 && peak < 300 * 1024 ? "(under 300 MB)" : "(OVER 300 MB)");

    // The first request after a start opens and checks the database file.
    agent.stop();
    const QString db = agent.dbPath();
    Runs first, second;
    for (int run = 0; run < 3; ++run) {
        if (!agent.start(db)) {
            std::fprintf(stderr, "agent did not start again\n");
            return 1;
        }
        g_key = agent.key().toStdString();
        httplib::Client fresh("127.0.0.1", agent.port());
        fresh.set_read_timeout(600, 0);
        fresh.set_keep_alive(true);
        fresh.set_tcp_nodelay(true);
        clock.restart();
        post(fresh, queries[0].body, r);
        first.add(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const bool firstOk = r.ok;
        post(fresh, queries[0].body, r);
        second.add(clock.nsecsElapsed() / 1e6);
        if (!firstOk || !r.ok) {
            std::fprintf(stderr, "getLogbook1 after start failed (HTTP %d)\n", r.status);
            return 1;
        }
        agent.stop();
    }
    std::printf(
        "first getLogbook1 after start (%.1f MB database): median %.1f ms (runs %.1f-%.1f); the next one %.1f ms\n",
        QFileInfo(db).size() / 1048576.0, first.median(), first.best(), first.worst(), second.median());
    return 0;
}
