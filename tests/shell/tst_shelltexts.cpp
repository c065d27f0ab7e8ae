// Every text the shell shows has its English and Korean entry, and the
// embedded tables carry them.

#include "TestPaths.h"
#include "TranslationTables.h"

#include <QTranslator>
#include <QtTest>

using namespace TranslationTables;

// Looks for gaps in the shell's translations from two sides. The first test collects the keys a
// class uses and looks each one up in the English and Korean source tables; the second loads the
// embedded binary tables and compares a few known entries. Text missing from the sources fails the
// first, while tables that were not embedded or rebuilt fail the second.
class tst_ShellTexts : public QObject {
    Q_OBJECT

private slots:
    void bothLanguages_data()
    {
        QTest::addColumn<QString>("className");
        for (const char *name : { "MainView", "ExitConfirmDialog", "MainDoctorRelationTabbarView", "MainContentView",
                 "SettingView", "DialogForQXAuth" })
            QTest::newRow(name) << QString(name);
    }
    void bothLanguages()
    {
        QFETCH(QString, className);
        // Both tables are read anew for each class, so a row can be run alone.
        const Table english = readTable(TestPaths::source("translations/shell_en_US.ts"));
        const Table korean = readTable(TestPaths::source("translations/shell_ko_KR.ts"));
        const QSet<QString> keys = usedKeys(QStringLiteral("shell"), className);
        // Without this check a mistyped or renamed class would give no keys, and the loop would
        // pass without testing anything.
        QVERIFY(!keys.isEmpty());
        for (const QString &key : keys) {
            // A missing class or key comes back as empty text, so one check covers absent and
            // blank entries. It stands before the exception below, so the title still needs its
            // English text.
            QVERIFY2(!english.value(className).value(key).isEmpty(), qPrintable("no English text for " + key));
            // The authorisation title names an outside service and has no Korean text.
            if (key == "DATA_QX_TITLE")
                continue;
            QVERIFY2(!korean.value(className).value(key).isEmpty(), qPrintable("no Korean text for " + key));
        }
    }

    void embeddedTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("English menu") << ":/linguist_en_US.qm"
                                      << "MainView"
                                      << "MAIN_DATA"
                                      << "Download / \nData";
        QTest::newRow("Korean menu") << ":/linguist_ko_KR.qm"
                                     << "MainView"
                                     << "MAIN_HOME"
                                     << "처음으로";
        // The space at the end belongs to the key; without it the lookup would find nothing.
        QTest::newRow("Korean settings") << ":/linguist_ko_KR.qm"
                                         << "SettingView"
                                         << "SETTINGS_HYPOGLYCEMIA "
                                         << "저혈당";
        QTest::newRow("Korean home") << ":/linguist_ko_KR.qm"
                                     << "MainContentView"
                                     << "HOME_INTERNET_DISCONNECTED"
                                     << "네트워크에 연결되어 있지 않습니다.";
    }
    void embeddedTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, context);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QTranslator translator;
        // The translator is loaded but not installed, so the lookup below tests this table alone.
        QVERIFY(translator.load(table));
        QCOMPARE(translator.translate(context.toLatin1(), key.toUtf8()), text);
    }
};

QTEST_GUILESS_MAIN(tst_ShellTexts)
#include "tst_shelltexts.moc"
