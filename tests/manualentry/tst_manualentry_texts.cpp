// Every text of manual entry has its English and Korean entry, and both views
// fit their Korean texts (pictures for people to look at).
#include "ManualEntryFixture.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "TranslationTables.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>

namespace {

// The keys shown through QT_TRANSLATE_NOOP, which the shared reader does not look for.
QSet<QString> markedKeys(const QString &className)
{
    // A source that cannot be opened gives an empty set and no error here; the least count in
    // bothLanguages is there to notice lost keys.
    QSet<QString> keys;
    QFile source(TestPaths::source("manualentry/" + className + ".cpp"));
    if (source.open(QIODevice::ReadOnly)) {
        // The first literal is the context and is passed over, the second is captured as the key.
        // The pattern needs both on one line, with a comma and a single space between them.
        static const QRegularExpression marked(QStringLiteral("QT_TRANSLATE_NOOP\\(\"\\w+\", \"([^\"]+)\"\\)"));
        auto it = marked.globalMatch(QString::fromUtf8(source.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    return keys;
}

} // namespace

// One test compares the keys in the sources with the translation tables, without starting
// anything. The other starts the whole fixture and builds both views in Korean.
class TestManualEntryTexts : public QObject {
    Q_OBJECT

private slots:
    void bothLanguages_data()
    {
        QTest::addColumn<QString>("className");
        // Without a least count, a reader that found no keys would leave the loop empty and the
        // test would pass. Lower the number when texts are really taken out of a class.
        QTest::addColumn<int>("atLeast");
        QTest::newRow("dialog") << "ManualinputDialog" << 18;
        QTest::newRow("page") << "Manuallnput" << 14;
    }

    void bothLanguages()
    {
        QFETCH(QString, className);
        QFETCH(int, atLeast);
        using namespace TranslationTables;
        const Table english = readTable(TestPaths::source("translations/manualentry_en_US.ts"));
        const Table korean = readTable(TestPaths::source("translations/manualentry_ko_KR.ts"));
        const QSet<QString> keys = usedKeys(QStringLiteral("manualentry"), className) + markedKeys(className);
        QVERIFY2(keys.size() >= atLeast, qPrintable(QStringList(keys.values()).join(", ")));
        for (const QString &key : keys) {
            // The insulin unit reads the same in every language.
            if (key == QLatin1String("U"))
                continue;
            // A class or key that is absent from the table reads as an empty text, so a missing
            // entry and an untranslated one fail alike, with the key in the message.
            QVERIFY2(!english.value(className).value(key).isEmpty(), qPrintable("no English text for " + key));
            QVERIFY2(!korean.value(className).value(key).isEmpty(), qPrintable("no Korean text for " + key));
        }
    }

    void koreanViews()
    {
        ManualEntryFixture f;
        QVERIFY(f.start());
        QTranslator korean;
        QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
        // English has to go first: Qt falls back to translators installed earlier, so a text
        // missing in Korean would otherwise show in English. Both steps come before the views are
        // built.
        QCoreApplication::removeTranslator(&f.translator);
        QCoreApplication::installTranslator(&korean);
        Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("ko_KR"));

        auto *page = new Manuallnput(nullptr);
        page->resize(940, 569);
        page->show();
        f.settle();
        // Proves that the Korean table is in use before the picture is taken.
        QCOMPARE(page->findChild<QLabel *>("label_12")->text(), QStringLiteral("수동 입력"));
        page->grab().save(TestPaths::artifactDir() + QStringLiteral("/manuallnput_ko.png"));
        // The page has no parent that would delete it.
        delete page;

        // This reading is only built in memory and not stored with the agent; the dialog is opened
        // for its looks and nothing is saved.
        auto *dialog = new ManualinputDialog(
            seed::reading(f.pet, QStringLiteral("120"), QStringLiteral("2024-03-05T07:05:00+09:00")), nullptr);
        dialog->show();
        f.settle();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("수동 입력"));
        dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/manualinputdialog_ko.png"));
        dialog->close();
        f.settle();
        QCoreApplication::removeTranslator(&korean);
    }
};

QTEST_MAIN(TestManualEntryTexts)
#include "tst_manualentry_texts.moc"
