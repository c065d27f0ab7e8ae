// Long Latin and Korean pet names through the export and the import, against
// the real agent, offscreen: the export's file is written under a name the
// file system takes, and the import's question and table show each name's
// start with "…" where it is cut, never a text cut at both edges.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "shell/ExitConfirmDialog.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCommonCells.h"
#include "uikit/UiHIconTextButton.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>
#include <memory>

namespace {

// The mark the tests look for where a text was cut; it counts as one character in a QString, so
// removing one character removes the whole mark.
const QChar kEllipsis(0x2026);

// n Hangul syllables, no two neighbours alike and no blank to wrap at.
QString korean(int n)
{
    // Each step moves 589 places through the 11172 syllables that start at U+AC00, wrapping by the
    // remainder: i = 18 gives offset 10602, and i = 19 gives 11191 - 11172 = 19. The result stays
    // inside the Hangul block, and a shorter text is always the start of a longer one.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(0xAC00 + (i * 589) % 11172);
    return s;
}

QString latin(int n)
{
    // Runs through a to z and starts again, so i = 26 is "a" once more. With no blank in it, the
    // whole text is a single word to a word-wrapping label.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('a' + i % 26);
    return s;
}

// A file name as the file system holds it: the bytes Qt writes for it, and
// whether they were whole UTF-8 (Qt reads a broken sequence as U+FFFD).
QByteArray fileNameBytes(const QString &name, bool *whole)
{
    *whole = !name.contains(QChar::ReplacementCharacter);
    return QFile::encodeName(name);
}

// The lines a word-wrapping label of that width and font makes of the text,
// each with its natural width.
QList<qreal> wrappedLineWidths(const QString &text, const QFont &font, int width)
{
    // WordWrap never splits a word. One that is too long keeps its full natural width on its line,
    // which is how a caller sees that it would run past the label.
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<qreal> widths;
    layout.beginLayout();
    // Each line must get its width before the next is created, because that width decides where
    // the next one starts. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widths << line.naturalTextWidth();
    }
    layout.endLayout();
    return widths;
}

} // namespace

// Qt Test finds the private slots by name: initTestCase runs once, init before each data row, and
// a slot ending in _data fills the table for the test of the same name. The owner and pets seeded
// once are shared by all rows.
class TestExchangeNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void exportWritesLongNames_data();
    void exportWritesLongNames();
    void importQuestionShowsNameStarts_data();
    void importQuestionShowsNameStarts();
    void importTableShowsWholeSex_data();
    void importTableShowsWholeSex();

private:
    void useLanguage(const QString &code);
    void selectPet(const QString &petIdx);
    QString writeFile(const QString &name, const QByteArray &bytes);
    bool readFile(DataLoadView &dialog, const QString &path);
    static ExitConfirmDialog *shownQuestion();

    // Declared before the settings that hold its address, so it is destroyed after them.
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_folder;
    QTranslator m_translator;
    QHash<QString, QString> m_pets; // by row tag
    // The pet that init selects before each row, so that a row does not inherit the choice an
    // earlier one made.
    QString m_current;
    // Numbers the export folders, giving each row an empty one of its own.
    int m_exports = 0;
};

void TestExchangeNames::initTestCase()
{
    QVERIFY(m_agent.start());
    // Needs the agent's address, so the agent has to be running first.
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    DataSendView::setOpensFolder(false);
    const QString owner = seed::addOwner(m_agent, QStringLiteral("Ann"));
    // The longest names the agent keeps: 100 characters.
    const QHash<QString, QString> names { { "30 Korean", korean(30) }, { "74 Korean", korean(74) },
        { "100 Korean", korean(100) }, { "100 Latin", latin(100) } };
    // One reading per pet, so every export row has something to write.
    QJsonArray readings;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const QString pet = seed::addPet(m_agent, owner, it.value());
        QVERIFY2(!pet.isEmpty(), qPrintable(it.key()));
        m_pets.insert(it.key(), pet);
        readings << seed::reading(pet, QStringLiteral("120"), QStringLiteral("2024-05-01T08:00:00+09:00"));
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    m_current = m_pets.value(QStringLiteral("74 Korean"));
    VetData *vet = VetData::instance();
    // The lists arrive after the call returns, hence the waiting checks. The owners must be there
    // before index 0 is chosen, and that choice is what brings in the pets the tests select from.
    vet->getOwnersList();
    QTRY_COMPARE(vet->ownerCount(), 1);
    vet->setCurrentOwnerIndex(0);
    QTRY_COMPARE(vet->petCount(), names.size());
}

void TestExchangeNames::init()
{
    useLanguage(QStringLiteral("en_US"));
    selectPet(m_current);
}

void TestExchangeNames::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestExchangeNames::useLanguage(const QString &code)
{
    // The same translator object is loaded again for each language, so it is taken out before its
    // contents change. The setting is written too, to keep it in step with the installed texts.
    // Call this before creating a dialog, so that the dialog is built in the new language.
    QCoreApplication::removeTranslator(&m_translator);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_%1.qm").arg(code)));
    QCoreApplication::installTranslator(&m_translator);
    Settings::instance()->setValue(QStringLiteral("language_type"), code);
}

void TestExchangeNames::selectPet(const QString &petIdx)
{
    VetData *vet = VetData::instance();
    // Looks rows up by built key rather than by walking the object, because QJsonObject sorts its
    // keys as text and would put "pet10" before "pet2". The number in the key is the index that
    // gets selected.
    const QJsonObject pets = vet->petsList();
    for (int row = 0; row < pets.size(); ++row) {
        if (pets.value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == petIdx) {
            vet->setCurrentPetIndex(row);
            return;
        }
    }
    QFAIL("no such pet");
}

QString TestExchangeNames::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    // Opening for writing empties an existing file, so rows can reuse one name. The file is closed
    // on return, which puts the bytes on disk before a dialog reads them. An empty path means it
    // could not be opened.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

bool TestExchangeNames::readFile(DataLoadView &dialog, const QString &path)
{
    dialog.importFile(path);
    // Waits at most 1500 x 20 ms, about 30 seconds, with events still being handled. True says
    // only that reading has ended, not that the file was accepted.
    for (int i = 0; i < 1500 && dialog.isReading(); ++i)
        QTest::qWait(20);
    return !dialog.isReading();
}

ExitConfirmDialog *TestExchangeNames::shownQuestion()
{
    // Gives null while no question is visible, so callers can poll it. The dialog is not handed
    // over to the caller.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

void TestExchangeNames::exportWritesLongNames_data()
{
    QTest::addColumn<QString>("pet");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    // The Korean names take 90, 222 and 300 bytes in UTF-8, the Latin one 100. Only the 300 bytes
    // exceed a 255 byte file name on their own.
    for (const char *pet : { "30 Korean", "74 Korean", "100 Korean", "100 Latin" }) {
        QTest::addRow("%s, CSV", pet) << pet << 2 << ".csv";
        QTest::addRow("%s, XLS", pet) << pet << 1 << ".xls";
    }
}

// The file is written, under a name of at most 255 bytes of whole UTF-8
// characters that starts with the pet's name.
void TestExchangeNames::exportWritesLongNames()
{
    QFETCH(QString, pet);
    QFETCH(int, type);
    QFETCH(QString, suffix);
    selectPet(m_pets.value(pet));
    // Takes the name as the pet list now holds it, not as the test built it, so the checks compare
    // with what the export has to work from.
    const QString name = VetData::instance()
                             ->petsList()
                             .value(QStringLiteral("pet%1").arg(VetData::instance()->currentPetIndex()))
                             .toObject()
                             .value("pet_name")
                             .toString();
    // Makes sure the 30 character start compared below really has 30 characters.
    QVERIFY(name.size() >= 30);
    const QString folder = m_folder.filePath(QStringLiteral("export%1").arg(++m_exports));
    QVERIFY(QDir().mkpath(folder));
    Settings::instance()->setRecentExportPath(folder);
    // The pointer turns null when the dialog deletes itself, and that is the sign of success the
    // loop waits for.
    QPointer<DataSendView> dialog = new DataSendView(type, nullptr, nullptr, -1);
    dialog->show();
    // The whole period takes in the seeded reading whatever today's date is.
    dialog->on_click_period_all();
    dialog->on_click_export();
    // A success closes the dialog (and so deletes it); a failure keeps it.
    for (int i = 0; i < 500 && dialog; ++i)
        QTest::qWait(20);
    // Set up before the check that may leave the function, so a dialog that stayed open is still
    // deleted. After a success the pointer is null and the delete does nothing.
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    QVERIFY2(!dialog, "the export did not end as written");

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString fileName = files.first();
    bool whole = false;
    const QByteArray bytes = fileNameBytes(fileName, &whole);
    // "_Glucose Report" and the suffix take 15 + 4 = 19 bytes, leaving at most 236 for the rest,
    // or 78 Hangul syllables of 3 bytes. The 100 syllable name therefore has to be cut.
    QVERIFY2(bytes.size() <= 255, bytes.constData());
    QVERIFY(whole);
    QVERIFY2(fileName.endsWith(QStringLiteral("_Glucose Report") + suffix), qPrintable(fileName));
    QVERIFY2(fileName.startsWith(name.left(30)), qPrintable(fileName));
    QFile written(QDir(folder).filePath(fileName));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Only the file name may be shortened; the content must hold the full name, as UTF-8 bytes in
    // both file types.
    QVERIFY(written.readAll().contains(name.toUtf8()));
}

void TestExchangeNames::importQuestionShowsNameStarts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("species");
    // Two of these are longer than the 100 characters the agent keeps, since a name read from a
    // file need not respect that limit.
    const QHash<QString, QString> names { { "short", QStringLiteral("Rex") }, { "30 Korean", korean(30) },
        { "74 Korean", korean(74) }, { "120 Korean", korean(120) }, { "200 Latin", latin(200) } };
    for (const char *language : { "en_US", "ko_KR" }) {
        for (const char *name : { "short", "30 Korean", "74 Korean", "120 Korean", "200 Latin" })
            QTest::addRow("%s, %s", name, language) << language << names.value(name) << "Dog";
        // Here the file's name, its species and the current pet's name are all long, and the test
        // expects exactly three cuts.
        QTest::addRow("long species, %s", language) << language << korean(74) << korean(40);
    }
}

// The question before readings go to another pet quotes the file's pet and
// the current one: each shows its start, whole or followed by "…", and no
// line of the question is wider than the dialog, nor the question taller.
void TestExchangeNames::importQuestionShowsNameStarts()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, species);
    useLanguage(language);
    // No data row uses this 100 syllable name, so the file's pet always differs from the current
    // one and the question has a reason to appear.
    selectPet(m_pets.value(QStringLiteral("100 Korean")));
    const QString path = writeFile(QStringLiteral("question.csv"),
        "name,species,birthday,sex,\n" + name.toUtf8() + "," + species.toUtf8()
            + ",2019-03-04,Male\n"
              "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,"
              "insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,\n"
              "2024-06-07 08:00:00 ,99,99,N,,,\n");
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    // An enabled button shows that the file was accepted, which the end of reading alone does not
    // tell.
    QVERIFY(dialog.uploadButton()->isEnabled());
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ExitConfirmDialog *asked = nullptr;
    QTRY_VERIFY((asked = shownQuestion()));
    // Cancels the question on every way out, before the import dialog declared above it is
    // destroyed.
    const auto close = qScopeGuard([&] { asked->on_cancelButton_clicked(); });
    const QString question = asked->text();
    const QString current = korean(100);

    for (const QString &quoted : { name, current }) {
        if (question.contains(quoted))
            continue;
        // A name that is not there in full must at least show its first five characters, with a
        // cut mark somewhere in the question.
        QVERIFY2(question.contains(quoted.left(5)), qPrintable(question));
        QVERIFY2(question.contains(kEllipsis), qPrintable(question));
    }
    // A species no export writes stands as the file has it, as far as it fits.
    if (species != QLatin1String("Dog"))
        QVERIFY2(question.contains(species.left(2)) && question.count(kEllipsis) == 3, qPrintable(question));

    auto *label = asked->findChild<QLabel *>(QStringLiteral("textLabel"));
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    const int width = label->contentsRect().width();
    // Lays the question out again with the label's own font and inner width, to get line widths
    // the label does not report.
    const QList<qreal> lines = wrappedLineWidths(question, label->font(), width);
    for (qreal line : lines)
        QVERIFY2(line <= width,
            qPrintable(QStringLiteral("a line of %1 px in %2 px: %3").arg(line).arg(width).arg(question)));
    // A label shorter than its wrapped text needs would clip some of the lines.
    QVERIFY2(label->heightForWidth(width) <= label->height(),
        qPrintable(QStringLiteral("%1 lines in %2 px").arg(lines.size()).arg(label->height())));

    if (QByteArray(QTest::currentDataTag()) == "120 Korean, ko_KR")
        asked->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_question_long_name_ko.png"));
    if (QByteArray(QTest::currentDataTag()) == "200 Latin, en_US")
        asked->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_question_long_name_en.png"));
}

void TestExchangeNames::importTableShowsWholeSex_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("sex");
    QTest::addColumn<QString>("name");
    for (const char *language : { "en_US", "ko_KR" }) {
        // Each sex code is paired with a short and a long name, so a wide name column gets its
        // chance to squeeze the sex column.
        for (const char *sex : { "M", "F", "MN", "FS" }) {
            QTest::addRow("%s, %s, short", sex, language) << language << QByteArray(sex) << QStringLiteral("Rex");
            QTest::addRow("%s, %s, 74 Korean", sex, language) << language << QByteArray(sex) << korean(74);
        }
        QTest::addRow("200 Latin, %s", language) << language << QByteArray("FS") << latin(200);
    }
}

// The found pet's row: every column lies under its heading, the sex shows
// whole, neutered mark and all, and the name shows its start.
void TestExchangeNames::importTableShowsWholeSex()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, sex);
    QFETCH(QString, name);
    useLanguage(language);
    const QString path = writeFile(QStringLiteral("table.csv"),
        "name,species,birthday,sex,\n" + name.toUtf8() + ",Cat,2019-03-04," + sex
            + "\n"
              "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,"
              "insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,\n"
              "2024-06-07 08:00:00 ,99,99,N,,,\n");
    DataLoadView dialog;
    dialog.show();
    // Positions and widths are compared below, so the window has to be on show and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(readFile(dialog, path));
    UITableView *table = dialog.findChild<UITableView *>();
    QVERIFY(table);
    QTRY_VERIFY(table->cellAtRow(0));
    // Row and header are cast to the same column class, so one column number addresses a cell and
    // its heading alike.
    auto *row = qobject_cast<UITableViewCommonColumns *>(table->cellAtRow(0));
    auto *header = qobject_cast<UITableViewCommonColumns *>(table->headerView());
    QVERIFY(row && header);
    QTRY_VERIFY(row->isVisible() && row->width() > 0);
    for (int c = 0; c < 4; ++c) {
        const QLabel *cell = row->columnLabel(c);
        const QLabel *heading = header->columnLabel(c);
        // The two labels have different parents, so both positions are converted to the dialog's
        // coordinates before they are compared.
        QCOMPARE(cell->mapTo(&dialog, QPoint()).x(), heading->mapTo(&dialog, QPoint()).x());
        QCOMPARE(cell->width(), heading->width());
    }
    const QLabel *sexLabel = row->columnLabel(3);
    const QString sexText = sexLabel->text();
    QVERIFY(!sexText.isEmpty());
    QVERIFY2(!sexText.contains(kEllipsis), qPrintable(sexText));
    if (sex == "MN" || sex == "FS")
        QVERIFY2(sexText.contains(language == QLatin1String("ko_KR") ? QString::fromUtf8("(중성화)") : "(N.)"),
            qPrintable(sexText));
    // The margin is taken off on both sides: a label 60 px wide inside with a margin of 2 has 56
    // px for its text.
    QVERIFY2(
        sexLabel->fontMetrics().horizontalAdvance(sexText) <= sexLabel->contentsRect().width() - 2 * sexLabel->margin(),
        qPrintable(QStringLiteral("%1 in %2 px").arg(sexText).arg(sexLabel->width())));

    const QLabel *nameLabel = row->columnLabel(0);
    // The label's text stays the full name even when it is drawn cut; shownText gives the part
    // that is visible.
    QCOMPARE(nameLabel->text(), name);
    const QString shown = row->shownText(0);
    QVERIFY2(nameLabel->fontMetrics().horizontalAdvance(shown)
            <= nameLabel->contentsRect().width() - 2 * nameLabel->margin(),
        qPrintable(shown));
    // Either the whole name, or its start followed by the mark: "abcd…" without its last character
    // is "abcd", which must begin the name. More than 3 characters means at least three of the
    // name before the mark, while "Rex" passes by being whole.
    QVERIFY(shown == name || (shown.endsWith(kEllipsis) && name.startsWith(shown.chopped(1)) && shown.size() > 3));

    // The tag must match the one built in the data function, or no picture is saved. This point is
    // reached only when every check above has passed.
    if (QByteArray(QTest::currentDataTag()) == "FS, ko_KR, 74 Korean")
        dialog.grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_long_name_ko.png"));
}

// Creates the application object and runs the slots. The moc file is included after it because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestExchangeNames)
#include "tst_exchange_names.moc"
