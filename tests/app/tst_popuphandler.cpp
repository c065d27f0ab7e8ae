// Reply codes to balloon messages and results.

#include "app/PopupHandler.h"
#include "uikit/UIBalloonAlertView.h"

#include <QTranslator>
#include <QtTest>

class tst_PopupHandler : public QObject {
    Q_OBJECT

    QTranslator m_english;

    static QJsonObject withCode(const QJsonValue &code)
    {
        return QJsonObject { { "return", QJsonObject { { "code", code } } } };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&m_english);
    }

    void cleanup()
    {
        PopupHandler::instance()->suppressed = false;
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    void replyCodes_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("result");
        const QString noData = "There is no glucose data \nin the selected period.";
        QTest::newRow("success") << withCode("") << ""
                                 << "" << 0 << true;
        QTest::newRow("empty return") << QJsonObject { { "return", QJsonObject() } } << ""
                                      << "" << 0 << true;
        QTest::newRow("code not text") << withCode(60) << ""
                                       << "" << 0 << true;
        QTest::newRow("return not an object") << QJsonObject { { "return", "db001" } } << ""
                                              << "" << 0 << true;
        QTest::newRow("no return") << QJsonObject() << ""
                                   << "No response from server." << 0 << true;
        QTest::newRow("null return") << QJsonObject { { "return", QJsonValue::Null } } << ""
                                     << "No response from server." << 0 << true;
        QTest::newRow("db001 inside") << withCode("xxdb001yy") << ""
                                      << "db001 - Error opening database file" << 1 << false;
        QTest::newRow("capitals match nothing") << withCode("DB001") << ""
                                                << "" << 0 << true;
        QTest::newRow("first row wins") << withCode("uif70 db001") << ""
                                        << "db001 - Error opening database file" << 1 << false;
        QTest::newRow("re003") << withCode("re003") << ""
                               << "re003 - invalid input" << 1 << false;
        QTest::newRow("dlo60") << withCode("dlo60") << ""
                               << "Invalid ID or incorrect password entered." << 0 << false;
        QTest::newRow("dlo61 keeps its blank") << withCode("dlo61") << ""
                                               << "dlo61 - dr_id or dr_idx is invalind " << 0 << false;
        QTest::newRow("uif60 stops") << withCode("uif60") << ""
                                     << "No user info." << 0 << false;
        QTest::newRow("uif70 stops") << withCode("uif70") << ""
                                     << "Failed to save user info." << 0 << false;
        QTest::newRow("uif80") << withCode("uif80") << ""
                               << "Failed to save new user." << 0 << false;
        QTest::newRow("uhi71") << withCode("uhi71") << ""
                               << "Failed to save a healthinfo." << 0 << false;
        QTest::newRow("uts60") << withCode("uts60") << ""
                               << "There is no test schedule." << 0 << false;
        QTest::newRow("udl60") << withCode("udl60") << ""
                               << "Failed to delete user." << 0 << false;
        QTest::newRow("gtg60") << withCode("gtg60") << "" << noData << 0 << false;
        QTest::newRow("glb80") << withCode("glb80") << "" << noData << 0 << false;
        QTest::newRow("glu60") << withCode("glu60") << ""
                               << "There is no glucose data." << 0 << false;
        QTest::newRow("agl20 without command") << withCode("agl20") << ""
                                               << "" << 0 << true;
        QTest::newRow("agl20 on upload") << withCode("agl20") << "uploadData"
                                         << "New glucose data added successfully." << 2 << false;
        QTest::newRow("agl70 without command") << withCode("agl70") << ""
                                               << "This glucose data already saved." << 0 << false;
        QTest::newRow("agl70 on upload") << withCode("agl70") << "uploadData"
                                         << "" << 0 << true;
        QTest::newRow("upload is case-exact") << withCode("agl20") << "UploadData"
                                              << "" << 0 << true;
        QTest::newRow("sgc60") << withCode("sgc60") << ""
                               << "sgc60 setGlucosecloud fail" << 0 << false;
        QTest::newRow("unknown code") << withCode("zzz99") << ""
                                      << "" << 0 << true;
    }
    void replyCodes()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(int, type);
        QFETCH(bool, result);
        const QJsonObject before = reply;
        QCOMPARE(PopupHandler::instance()->checkReply(&reply, command), result);
        QCOMPARE(reply, before);
        const QList<UIBalloonAlertView *> shown = UIBalloonAlertView::balloons();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), message);
        QCOMPARE(shown.first()->type(), type);
        QCOMPARE(shown.first()->durationMs(), 2000);
    }

    void nullReplyStops()
    {
        QVERIFY(!PopupHandler::instance()->checkReply(nullptr, ""));
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QCOMPARE(UIBalloonAlertView::balloons().first()->text(), QString("No response from server."));
    }

    void suppressedShowsNothing()
    {
        PopupHandler::instance()->suppressed = true;
        QJsonObject success = withCode("");
        QVERIFY(!PopupHandler::instance()->checkReply(nullptr, ""));
        QVERIFY(!PopupHandler::instance()->checkReply(&success, ""));
        QVERIFY(UIBalloonAlertView::balloons().isEmpty());
    }
};

QTEST_MAIN(tst_PopupHandler)
#include "tst_popuphandler.moc"
