// Every text of manual entry has its English and Korean entry, and both views
// fit their Korean texts (pictures for people to look at).
#include "ManualEntryFixture.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// context -> key -> text of one translation file.
using Table = QHash<QString, QHash<QString, QString>>;

Table readTable(const QString &path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            table[context][source] = xml.readElementText();
    }
    return table;
}

// The keys a class shows: tr("...") and marked keys in its source, the texts of its form.
QSet<QString> usedKeys(const QString &className)
{
    QSet<QString> keys;
    QFile source(TestPaths::source("manualentry/" + className + ".cpp"));
    if (source.open(QIODevice::ReadOnly)) {
        static const QRegularExpression tr(
            QStringLiteral("(?:tr|QT_TRANSLATE_NOOP\\(\"\\w+\",)\\s*\\(?\"([A-Z][A-Z0-9_/ ]*)\"\\)"));
        auto it = tr.globalMatch(QString::fromUtf8(source.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    QFile form(TestPaths::source("forms/" + className + ".ui"));
    if (form.open(QIODevice::ReadOnly)) {
        static const QRegularExpression text(QStringLiteral("<string>([A-Z][A-Z0-9_/ ]*)</string>"));
        auto it = text.globalMatch(QString::fromUtf8(form.readAll()));
        while (it.hasNext())
            keys.insert(it.next().captured(1));
    }
    return keys;
}

} // namespace

class TestManualEntryTexts : public QObject {
    Q_OBJECT

private slots:
    void bothLanguages_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("dialog") << "ManualinputDialog" << 18;
        QTest::newRow("page") << "Manuallnput" << 14;
    }

    void bothLanguages()
    {
        QFETCH(QString, className);
        QFETCH(int, atLeast);
        const Table english = readTable(TestPaths::source("translations/manualentry_en_US.ts"));
        const Table korean = readTable(TestPaths::source("translations/manualentry_ko_KR.ts"));
        const QSet<QString> keys = usedKeys(className);
        QVERIFY2(keys.size() >= atLeast, qPrintable(QStringList(keys.values()).join(", ")));
        for (const QString &key : keys) {
            // The insulin unit reads the same in every language.
            if (key == QLatin1String("U"))
                continue;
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
        QCoreApplication::removeTranslator(&f.translator);
        QCoreApplication::installTranslator(&korean);
        Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("ko_KR"));

        auto *page = new Manuallnput(nullptr);
        page->resize(940, 569);
        page->show();
        f.settle();
        QCOMPARE(page->findChild<QLabel *>("label_12")->text(), QStringLiteral("수동 입력"));
        page->grab().save(TestPaths::artifactDir() + QStringLiteral("/manuallnput_ko.png"));
        delete page;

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
