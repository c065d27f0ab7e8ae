// The embedded resources every program of ours carries, and the wording of
// the Korean tables they are made from.

#include "TestPaths.h"
#include "TranslationTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        QTest::newRow("information page") << TestPaths::source(QStringLiteral("shell/info/info_ko_KR.html"));
    }
    // Every message, and the home page's information, names a thing with the
    // word the screens use for it ("애완동물" for a pet, "주인" for its owner,
    // "혈당기" for the meter, "내 계정" for the user's account, "복원" for
    // putting a backup back...) and asks with "-세요" as the screens' requests do.
    void koreanWording()
    {
        QFETCH(QString, path);
        // Where each text stands, and the text.
        QList<QPair<QString, QString>> texts;
        if (path.endsWith(QLatin1String(".ts"))) {
            const TranslationTables::Table table = TranslationTables::readTable(path);
            for (auto context = table.constBegin(); context != table.constEnd(); ++context) {
                for (auto message = context->constBegin(); message != context->constEnd(); ++message)
                    texts.append({ context.key() + ' ' + message.key(), *message });
            }
        } else {
            QFile page(path);
            QVERIFY(page.open(QIODevice::ReadOnly));
            texts.append({ QFileInfo(path).fileName(), QString::fromUtf8(page.readAll()) });
        }
        QVERIFY(!texts.isEmpty());
        for (const auto &text : qAsConst(texts)) {
            const QStringList retired = TranslationTables::retiredKoreanWords(text.second);
            QVERIFY2(retired.isEmpty(), qPrintable(text.first + ": " + retired.join(", ") + " in " + text.second));
        }
    }
};

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
