// The agent client against a small HTTP server on a free loopback port.

#include "BalloonLog.h"
#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"
#include "uikit/UIAlertView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Collects what executeCmd delivers; the pointer is copied during delivery.
class ReplySink : public QObject {
    Q_OBJECT

public:
    int calls = 0;
    bool wasNull = false;
    QJsonObject reply;
    SLObject::Failure failure = SLObject::Failure::None;

public slots:
    // A null answer means the request ended without a usable reply. A reply that holds no JSON
    // object arrives as an empty object instead, so wasNull and an empty reply tell two cases
    // apart.
    void finished(QJsonObject *answer)
    {
        ++calls;
        wasNull = answer == nullptr;
        // Read inside the slot because the kind holds only during delivery; failureKinds() checks
        // that it is None again afterwards. A queued connection would read it too late.
        failure = SLObject::failureBeingDelivered();
        if (answer)
            reply = *answer;
    }
};

// The agent address, the transfer bound and the count of unanswered requests are shared by all
// clients, so what one test leaves behind meets the next. Tests that send commands therefore set
// their address first.
class tst_SLObject : public QObject {
    Q_OBJECT

    TempSettings m_temp { TempSettings::externalAgent("http://127.0.0.1:1/") };

    // Nothing puts the old address back, so the value stays until the next call.
    void pointAt(const QString &url) { Settings::instance()->setValue("database_url_0", url); }

    static QJsonObject command(const QString &name)
    {
        // Has no "snd" key: the client adds it on sending, and envelopeAndHeaders() builds its
        // expected body on that.
        QJsonObject cmd { { "ver", "1.0" }, { "cmd", name },
            { "data", QJsonArray { QJsonObject { { "owner_idx", "3" } } } } };
        return cmd;
    }

    // Sends one command and waits for its answer; the client is gone after.
    // The request counts as unanswered until then, whatever ends it.
    void send(ReplySink &sink, const QJsonObject &cmd)
    {
        // Made on the heap without a parent because the client deletes itself once it has
        // delivered. The guarded pointer turns null then, which is how the end of its life is
        // seen.
        auto *client = new SLObject(nullptr);
        QPointer<SLObject> guard(client);
        connect(client, &SLObject::executeCmd, &sink, &ReplySink::finished);
        client->sendJsonCmd(cmd);
        // Checked before the event loop runs again, so the client may not deliver from within
        // sendJsonCmd(), not even for an empty address. The count covers all clients, so a request
        // left over from an earlier test would make it 2.
        QCOMPARE(SLObject::unansweredCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(sink.calls, 1, 10000);
        // A plain compare: the count must already have dropped when the wait sees the answer. The
        // client itself may go a little later, so the next line waits for it.
        QCOMPARE(SLObject::unansweredCount(), 0);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
    }

private slots:
    // QtTest runs this after each test function and data row, failed ones too, so a shortened
    // bound does not reach the next test.
    void cleanup() { SLObject::setTransferTimeout(30000); }

    void envelopeAndHeaders()
    {
        TinyHttpServer server;
        server.answer = R"({"return":{"code":""},"owner":{"count":"1"},"owner0":{"owner_idx":"5"}})";
        pointAt(server.url());
        QJsonObject cmd = command("getPetslist");
        // The client must replace this value, not keep it or add a second key; the expected body
        // below holds only the real addresses.
        cmd.insert("snd", "caller's value");
        ReplySink sink;
        send(sink, cmd);

        QCOMPARE(server.requests.size(), 1);
        const TinyHttpServer::Request &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Kanoro v1.0"));
        QCOMPARE(request.header("X-Custom-User-Agent"), QByteArray("Kanoro v1.0"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Counted apart from the value, since a length sent twice would be wrong even if both
        // agreed.
        QCOMPARE(request.headerCount("Content-Length"), 1);
        QCOMPARE(request.header("Content-Length").toInt(), request.body.size());

        QJsonObject expected = command("getPetslist");
        expected.insert("snd", SLObject::senderAddresses());
        // A byte-for-byte compare works because QJsonObject keeps its keys sorted: both sides are
        // written as cmd, data, snd, ver, whatever the order of insertion.
        QCOMPARE(request.body, QJsonDocument(expected).toJson(QJsonDocument::Compact));
        QVERIFY(!request.body.contains('\n'));

        QVERIFY(!sink.wasNull);
        QCOMPARE(sink.reply.value("owner0").toObject().value("owner_idx").toString(), QString("5"));
    }

    // A command written as text goes out as written, with "snd" as its last key.
    void commandAsText()
    {
        TinyHttpServer server;
        server.answer = R"({"return":{"code":""}})";
        pointAt(server.url());
        ReplySink sink;
        auto *client = new SLObject(nullptr);
        connect(client, &SLObject::executeCmd, &sink, &ReplySink::finished);
        // Chosen to trip a careless insertion: the keys are not in sorted order, and the memo
        // holds escaped quotes and a closing brace inside a string.
        const QByteArray text = "{\"ver\":\"1.0\",\"cmd\":\"uploadData\",\"data\":[{\"memo\":\"a \\\"b\\\" }\"}]}";
        client->sendJsonText(text, QStringLiteral("uploadData"));
        QTRY_COMPARE_WITH_TIMEOUT(sink.calls, 1, 10000);
        QCOMPARE(server.requests.size(), 1);
        const QByteArray body = server.requests.first().body;
        // All but the final brace must match, since "snd" goes in just before it. Parsing the text
        // and writing it anew would fail here, because QJsonObject would put "cmd" ahead of "ver".
        QCOMPARE(body.left(text.size() - 1), text.left(text.size() - 1));
        QJsonParseError error;
        const QJsonObject sent = QJsonDocument::fromJson(body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(sent.value("snd").toString(), SLObject::senderAddresses());
        QCOMPARE(sent.value("data").toArray().at(0).toObject().value("memo").toString(), QString("a \"b\" }"));
        QCOMPARE(server.requests.first().header("Content-Length").toInt(), body.size());
    }

    void senderAddressesAreIpv4WithoutLoopback()
    {
        const QString snd = SLObject::senderAddresses();
        // Empty parts are skipped so that a machine with no address but loopback, whose list is
        // empty, passes without entering the loop.
        for (const QString &address : snd.split('|', Qt::SkipEmptyParts)) {
            QVERIFY2(!address.contains(':'), qPrintable(address));
            QVERIFY(!address.startsWith("127."));
            // Text that is no address at all fails here too, as QHostAddress then reports an
            // unknown protocol.
            QCOMPARE(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol);
        }
        // The split above drops empty parts and so would hide a stray separator at either end.
        QVERIFY(!snd.startsWith('|') && !snd.endsWith('|'));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("object") << 200 << QByteArray(R"({"return":{"code":"uif60"}})") << false
                                << QJsonObject { { "return", QJsonObject { { "code", "uif60" } } } };
        // The length is given because the constructor would otherwise stop at the NUL itself: 9
        // bytes of object, 1 NUL and 7 bytes of a second object make 17. Only the first 9 may be
        // parsed.
        QTest::newRow("cut at NUL") << 200 << QByteArray("{\"a\":\"b\"}\0{\"c\":1}", 17) << false
                                    << QJsonObject { { "a", "b" } };
        // Valid JSON, but not an object: the receiver gets an empty object, not null, as it does
        // for the two rows that follow.
        QTest::newRow("array body") << 200 << QByteArray("[1,2]") << false << QJsonObject();
        QTest::newRow("not JSON") << 200 << QByteArray("hello") << false << QJsonObject();
        QTest::newRow("empty body") << 200 << QByteArray() << false << QJsonObject();
        // The body alone would parse well; the status decides. The expected object is empty
        // because the sink leaves its reply untouched on null.
        QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"return":{"code":""}})") << true << QJsonObject();
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, null);
        QFETCH(QJsonObject, expected);
        TinyHttpServer server;
        server.status = status;
        server.answer = body;
        pointAt(server.url());
        ReplySink sink;
        send(sink, command("getOwnerslist"));
        QCOMPARE(sink.wasNull, null);
        QCOMPARE(sink.reply, expected);
    }

    void refusedConnectionGivesNull()
    {
        quint16 port;
        {
            QTcpServer closed;
            // Port 0 lets the system pick a free port. The server closes at the end of this block,
            // so the number is then known but nobody listens on it.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        pointAt(QString("http://127.0.0.1:%1/").arg(port));
        ReplySink sink;
        send(sink, command("getOwnerslist"));
        QVERIFY(sink.wasNull);
    }

    void emptyAddressGivesNull()
    {
        pointAt("");
        ReplySink sink;
        send(sink, command("getOwnerslist"));
        QVERIFY(sink.wasNull);
    }

    // A hand-edited address is read as it stands: without a scheme it is no
    // agent address, and nothing is sent anywhere.
    void addressWithoutSchemeGivesNull()
    {
        TinyHttpServer server;
        pointAt(server.url().mid(QStringLiteral("http://").size()));
        ReplySink sink;
        send(sink, command("getOwnerslist"));
        QVERIFY(sink.wasNull);
        QVERIFY(server.requests.isEmpty());
    }

    // Past the bound the user is told and let go, but the request is not
    // given up: the answer still reaches its receiver when it comes. Of a
    // change, the user hears it may still be stored; of a load, that it has
    // not loaded yet.
    void silentAgentIsToldAtTheBoundAndStillAnswered_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("message");
        QTest::newRow("a change") << "setOwnerinfo"
                                  << "AGENT_NOT_ANSWERED_MAY_BE_STORED";
        QTest::newRow("a load") << "getLogbook1"
                                << "AGENT_NOT_ANSWERED_NOT_LOADED";
    }
    void silentAgentIsToldAtTheBoundAndStillAnswered()
    {
        QFETCH(QString, cmd);
        QFETCH(QString, message);
        // Checks the normal bound, and with it that cleanup() restored the value after the row
        // before.
        QCOMPARE(SLObject::transferTimeout(), 30000);
        SLObject::setTransferTimeout(300);
        TinyHttpServer server;
        // A holding server records requests but leaves them open until respond() is called.
        server.holding = true;
        pointAt(server.url());
        BalloonLog log;
        ReplySink sink;
        auto *client = new SLObject(nullptr);
        QPointer<SLObject> guard(client);
        QSignalSpy told(client, &SLObject::notAnsweredInTime);
        connect(client, &SLObject::executeCmd, &sink, &ReplySink::finished);
        QElapsedTimer clock;
        clock.start();
        client->sendJsonCmd(command(cmd));
        QTRY_COMPARE(told.size(), 1);
        // Far below the normal 30 seconds, so the notice came from the shortened bound.
        QVERIFY(clock.elapsed() < 5000);
        // The overlay goes at the bound although the request is still open; this is what lets the
        // user work on.
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
        QCOMPARE(log.messages(), QStringList { message });
        // Waits for as long as the bound once more: still no delivery, no second request sent, and
        // the client alive and counted.
        QTest::qWait(300);
        QCOMPARE(sink.calls, 0);
        QVERIFY(guard);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(SLObject::unansweredCount(), 1);

        server.respond(server.requests.first(), 200, R"({"return":{"code":""},"owner":{"owner_idx":"3"}})");
        QTRY_COMPARE(sink.calls, 1);
        QVERIFY(!sink.wasNull);
        QCOMPARE(sink.reply.value("owner").toObject().value("owner_idx").toString(), QString("3"));
        QCOMPARE(SLObject::unansweredCount(), 0);
        QTRY_VERIFY(guard.isNull());
        // The late answer brings no second notice, neither as a signal nor as a balloon.
        QCOMPARE(told.size(), 1);
        QCOMPARE(log.messages().size(), 1);
    }

    // A caller that cannot wait ends at the bound, as a request nobody answered.
    void readThatEndsAtTheBound()
    {
        SLObject::setTransferTimeout(300);
        TinyHttpServer server;
        server.holding = true;
        pointAt(server.url());
        BalloonLog log;
        ReplySink sink;
        auto *client = new SLObject(nullptr);
        QPointer<SLObject> guard(client);
        // Set before sending. At the bound the client now delivers null and goes away, where the
        // test above keeps it waiting; it also shows no balloon, leaving the report to the caller.
        client->setEndsAtBound(true);
        connect(client, &SLObject::executeCmd, &sink, &ReplySink::finished);
        client->sendJsonCmd(command("getLogbook1"));
        QTRY_COMPARE(sink.calls, 1);
        QVERIFY(sink.wasNull);
        QCOMPARE(sink.failure, SLObject::Failure::NoAnswer);
        QCOMPARE(SLObject::unansweredCount(), 0);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
        QVERIFY(log.messages().isEmpty());
    }

    // Why a null answer came: only a request nobody took is called lost, and
    // only a change that may have arrived may be stored.
    void failureKinds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cmd");
        // The kind is carried as an int, which QtTest can store and print without a registered
        // type.
        QTest::addColumn<int>("failure");
        QTest::newRow("refused") << "refused"
                                 << "addGlucose" << int(SLObject::Failure::NoAnswer);
        // The agent did reply, though with an error, so even a change counts as not stored rather
        // than as uncertain.
        QTest::newRow("HTTP 500") << "500"
                                  << "addGlucose" << int(SLObject::Failure::NoAnswer);
        QTest::newRow("taken, then the line broke") << "dropped"
                                                    << "addGlucose" << int(SLObject::Failure::MayHaveArrived);
        QTest::newRow("taken, then nobody listens") << "dropped, gone"
                                                    << "addGlucose" << int(SLObject::Failure::MayHaveArrived);
        // The same break as for the change above, but a load stores nothing, so there is no doubt
        // to report.
        QTest::newRow("a load taken, then the line broke") << "dropped"
                                                           << "getLogbook1" << int(SLObject::Failure::NoAnswer);
    }
    void failureKinds()
    {
        QFETCH(QString, how);
        QFETCH(QString, cmd);
        QFETCH(int, failure);
        TinyHttpServer server;
        if (how == QLatin1String("refused"))
            server.stopListening();
        if (how == QLatin1String("500"))
            server.status = 500;
        if (how.startsWith(QLatin1String("dropped"))) {
            const bool gone = how.endsWith(QLatin1String("gone"));
            // The server calls this later, when the request has arrived. By then the block that
            // declares "gone" has ended, so it is captured by value, while the server outlives the
            // call and is taken by reference.
            server.dropIf = [&server, gone](const QJsonObject &) {
                if (gone)
                    server.stopListening();
                return true;
            };
        }
        pointAt(server.url());
        ReplySink sink;
        send(sink, command(cmd));
        QVERIFY(sink.wasNull);
        QCOMPARE(int(sink.failure), failure);
        QCOMPARE(SLObject::failureBeingDelivered(), SLObject::Failure::None);
    }

    // The program's own agent, found gone: a request nobody took is held
    // while the agent is started again; one that may have reached the agent
    // before it went is never sent again. Here nothing can be started.
    void localAgentGone_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("failure");
        QTest::newRow("nobody listens") << false << int(SLObject::Failure::ServiceStopped);
        QTest::newRow("taken, then nobody listens") << true << int(SLObject::Failure::MayHaveArrived);
    }
    void localAgentGone()
    {
        QFETCH(bool, taken);
        QFETCH(int, failure);
        TinyHttpServer server;
        const QByteArray savedPort = qgetenv("KANORO_AGENT_PORT");
        // Set before the location changes to "local", so that the local agent's address leads to
        // this test's server.
        qputenv("KANORO_AGENT_PORT", QByteArray::number(QUrl(server.url()).port()));
        Settings::instance()->setValue("database_location", "local");
        QCOMPARE(Settings::instance()->getAgentUrl(), AgentLauncher::localUrl());
        if (taken)
            server.dropIf = [&server](const QJsonObject &) {
                // Stopping from within the handler gives the order needed: the request is taken
                // first, and only then is nobody listening.
                server.stopListening();
                return true;
            };
        else
            server.stopListening();
        ReplySink sink;
        send(sink, command("addOwnerinfo"));
        // Settings and environment are put back before the final checks, because a failed check
        // returns at once and would leave later tests on the local agent. A failure inside send()
        // returns only from send(), so this still runs.
        Settings::instance()->setValue("database_location", "external");
        if (savedPort.isEmpty())
            qunsetenv("KANORO_AGENT_PORT");
        else
            qputenv("KANORO_AGENT_PORT", savedPort);
        QVERIFY(sink.wasNull);
        QCOMPARE(int(sink.failure), failure);
        // A request that was taken appears exactly once, which shows it was not repeated.
        QCOMPARE(server.requests.size(), taken ? 1 : 0);
    }

    void answersInReverseOrderReachTheirOwnReceivers()
    {
        TinyHttpServer server;
        server.holding = true;
        pointAt(server.url());
        ReplySink first, second;
        auto *a = new SLObject(nullptr);
        auto *b = new SLObject(nullptr);
        connect(a, &SLObject::executeCmd, &first, &ReplySink::finished);
        connect(b, &SLObject::executeCmd, &second, &ReplySink::finished);
        a->sendJsonCmd(command("first"));
        b->sendJsonCmd(command("second"));
        QTRY_COMPARE(server.requests.size(), 2);
        // One overlay for each waiting client, not one shared by both.
        QCOMPARE(UIAlertView::liveOverlays().size(), 2);
        // The two requests may arrive in either order, so each answer carries the command name
        // read from its own request rather than one guessed from the index.
        for (int i = 1; i >= 0; --i) {
            const TinyHttpServer::Request &request = server.requests[i];
            const QString name = request.command().value("cmd").toString();
            server.respond(request, 200, QJsonDocument(QJsonObject { { "answerTo", name } }).toJson());
        }
        // The sum alone would also accept two answers at one sink; the names checked next rule
        // that out, as the other sink's reply would be empty.
        QTRY_COMPARE(first.calls + second.calls, 2);
        QCOMPARE(first.reply.value("answerTo").toString(), QString("first"));
        QCOMPARE(second.reply.value("answerTo").toString(), QString("second"));
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    }

    void receiverGoneBeforeAnswer()
    {
        TinyHttpServer server;
        server.holding = true;
        pointAt(server.url());
        auto *sink = new ReplySink;
        auto *client = new SLObject(nullptr);
        QPointer<SLObject> guard(client);
        connect(client, &SLObject::executeCmd, sink, &ReplySink::finished);
        client->sendJsonCmd(command("getOwnerslist"));
        QTRY_COMPARE(server.requests.size(), 1);
        // Qt cuts the connection when the receiver is destroyed, so the later signal reaches
        // nobody. The request itself goes on and stays counted.
        delete sink;
        QCOMPARE(SLObject::unansweredCount(), 1);
        server.respond(server.requests.first(), 200, "{}");
        // The client must clean up after the answer by itself; its end, the count and the overlay
        // may not depend on a receiver.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(SLObject::unansweredCount(), 0);
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    }
};

// The application object is created before the test object, so the settings member is built with
// it in place and the waits have an event loop to run.
QTEST_MAIN(tst_SLObject)
#include "tst_slobject.moc"
