// The embedded resources every program of ours carries.

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QTranslator>
#include <QtTest>

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void applicationIcon()
    {
        QImage icon(QStringLiteral(":/images/kanoro_icon.png"));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(256, 256));
    }

    void embeddedFont_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("regular") << ":/fonts/NANUMGOTHIC.TTF";
        QTest::newRow("bold") << ":/fonts/NANUMGOTHICBOLD.TTF";
    }
    void embeddedFont()
    {
        QFETCH(QString, path);
        const int id = QFontDatabase::addApplicationFont(path);
        QVERIFY(id >= 0);
        QVERIFY(QFontDatabase::applicationFontFamilies(id).join(' ').contains(QLatin1String("NanumGothic")));
    }

    void translationTables_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("English") << ":/linguist_en_US.qm";
        QTest::newRow("Korean") << ":/linguist_ko_KR.qm";
    }
    void translationTables()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(path));
    }
};

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
