// The embedded resources every program of ours carries, and the wording of
// the Korean tables they are made from.

#include "TestPaths.h"
#include "TranslationTables.h"

#include <QDir>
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

    void koreanWording_data()
    {
        QTest::addColumn<QString>("path");
        const QDir folder(TestPaths::source(QStringLiteral("translations")));
        const QStringList tables = folder.entryList({ QStringLiteral("*_ko_KR.ts") }, QDir::Files);
        QVERIFY(tables.size() > 5);
        for (const QString &table : tables)
            QTest::newRow(qPrintable(table)) << folder.filePath(table);
    }
    // Every message says "애완동물" for a pet and "주인" for its owner, as
    // the screens do, and asks with "-세요" as the screens' requests do.
    void koreanWording()
    {
        QFETCH(QString, path);
        const TranslationTables::Table table = TranslationTables::readTable(path);
        QVERIFY(!table.isEmpty());
        const QStringList otherWords { QStringLiteral("반려동물"), QStringLiteral("보호자"), QStringLiteral("십시오") };
        for (auto context = table.constBegin(); context != table.constEnd(); ++context) {
            for (auto message = context->constBegin(); message != context->constEnd(); ++message) {
                for (const QString &word : otherWords)
                    QVERIFY2(
                        !message->contains(word), qPrintable(context.key() + ' ' + message.key() + ": " + *message));
            }
        }
    }
};

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
