// The text layer of every report as a person searches and copies it, in
// Korean and in English: what pdftotext reads from the PDF file of an export,
// of a mail, of a print job (through a print system of the test's own) and
// of a print to a file holds every text the pages drew, blanks included, and
// no character they did not draw. The fonts are set up as the program sets
// them up at start. The test runs again in a Korean locale, where the system
// names its fonts otherwise.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "BalloonLog.h"
#include "PrintServer.h"
#include "ProgramOutput.h"
#include "SystemPrintAnswer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "exchange/DataSendView.h"
#include "reports/MailDialogView.h"
#include "reports/PDFPageRenderViewSmall.h"
#include "reports/PrintDialogView.h"
#include "uikit/ElidingLabel.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTextDocument>
#include <QtTest>
#include <ctime>
#include <memory>

namespace {
// Picks the helper that makes the PDF of a row. Print and PrintToFile share printPdf(), which
// tells them apart by whether it is given a file name.
enum Output { Export, Mail, Print, PrintToFile };

// Whether the widget is drawn as part of a report page: under one, or
// inside a graphics view under one.
bool onReportPage(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const PDFPageRenderViewSmall *>(w))
            return true;
        // A widget embedded in a graphics scene is a window without a parent, so the climb would
        // end here. It goes on through the proxy and the first view of its scene, and from there
        // up that view's own parents.
        if (w->isWindow()) {
            const QGraphicsProxyWidget *proxy = w->graphicsProxyWidget();
            const QList<QGraphicsView *> views
                = proxy && proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView *>();
            return !views.isEmpty() && onReportPage(views.first());
        }
    }
    return false;
}

// The text a label draws.
QString drawnText(const QLabel *label)
{
    // An eliding label is asked for the text it shows, because the PDF can hold no more than what
    // was painted.
    if (auto *eliding = qobject_cast<const ElidingLabel *>(label))
        return eliding->shownText();
    // Follows QLabel's own rule for AutoText. Markup is never drawn, so a label set to "<b>7</b>"
    // has to be recorded as "7".
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Blanks and line breaks as one blank: pdftotext breaks a wrapped label
// where the page does.
QString oneBlank(const QString &text)
{
    return text.simplified();
}

// Records the text of every label a report page paints, whatever it is
// painted on, and of every text item of the charts on a page as it is laid
// out to be drawn.
class DrawnText : public QObject {
public:
    // A filter on the application sees the events of widgets that do not exist yet, such as the
    // pages an output builds later. The object has to live for as long as the output runs.
    DrawnText() { qApp->installEventFilter(this); }
    ~DrawnText() override { qApp->removeEventFilter(this); }
    QStringList texts() const { return m_texts.values(); }

private:
    // Chart texts are graphics items, not widgets, so no paint event of their own reaches the
    // filter. They are read from the scenes instead.
    void addChartTexts(const QWidget *page)
    {
        for (const QGraphicsView *view : page->findChildren<QGraphicsView *>()) {
            // Visibility is asked relative to the page, so it does not depend on whether the
            // page's own parents are shown.
            if (!view->isVisibleTo(page) || !view->scene())
                continue;
            for (const QGraphicsItem *item : view->scene()->items()) {
                if (!item->isVisible())
                    continue;
                QString text;
                if (auto *rich = qgraphicsitem_cast<const QGraphicsTextItem *>(item))
                    text = rich->toPlainText();
                else if (auto *simple = qgraphicsitem_cast<const QGraphicsSimpleTextItem *>(item))
                    text = simple->text();
                if (!oneBlank(text).isEmpty())
                    m_texts.insert(oneBlank(text));
            }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application filter runs before the widget handles the event, so this reads the charts
        // as they stand before the page's own show handling.
        if (event->type() == QEvent::Show && qobject_cast<PDFPageRenderViewSmall *>(watched))
            addChartTexts(static_cast<QWidget *>(watched));
        if (event->type() != QEvent::Paint)
            return false;
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && onReportPage(label)) {
            const QString text = oneBlank(drawnText(label));
            if (!text.isEmpty())
                m_texts.insert(text);
        }
        // Nothing is swallowed: the widgets still get their events and paint as usual.
        return false;
    }

private:
    // A set, because a label may be painted many times. Its order is undefined, which does no harm
    // as the texts are only searched and counted.
    QSet<QString> m_texts;
};
} // namespace
// Lets the test table carry the enum as a column. It has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Output)

class TestReportsText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsAsDrawn_data();
    void readsAsDrawn();

private:
    QString exportPdf(const QString &folder);
    QString mailPdf(const QString &folder);
    QString printPdf(const QString &file);
    void useLanguage(const QString &code);

    PrintServer m_server;
    // Why no print system can run here; empty when one can. The print rows skip with this text.
    QString m_noPrinting;
    AgentProcess m_agent;
    // Created once the agent runs, since it needs the agent's address. Declared after m_agent, so
    // it is destroyed before it.
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_out;
    QTemporaryDir m_desk;
    QHash<QString, QString> m_pets; // pet_idx by name
    const QDate m_from { 2024, 5, 1 };
    const QDate m_to { 2024, 5, 14 };
};

void TestReportsText::initTestCase()
{
    // The readings below carry the offset +02:00, which is Berlin's in May, so 07:26 is also 07:26
    // in local time whatever machine runs the test. tzset() makes the C library take up the
    // change.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    m_noPrinting = PrintServer::unavailable();
    if (m_noPrinting.isEmpty()) {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_server.useInThisProcess();
    }
    // No mailto handler: the mail's PDF stays in its folder.
    QVERIFY(m_desk.isValid());
    qputenv("XDG_CONFIG_HOME", m_desk.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_desk.filePath("sysconfig").toUtf8());
    qputenv("XDG_DATA_DIRS", m_desk.filePath("sysdata").toUtf8());
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    SLObject::setTransferTimeout(20000);
    // Needed for the signal spy in mailPdf() to store the result the mail dialog reports.
    qRegisterMetaType<SendMail::SendMailResult>();
    DataSendView::setOpensFolder(false);
    Startup::ensureNanumFont();

    // Names, memos and an insulin with blanks; memos with characters that
    // shared a glyph with another in the shipped font.
    const QString owner = seed::addOwner(m_agent, QStringLiteral("\uAE40\uBBFC\uC9C0"));
    const struct {
        QString name;
        QStringList memos;
    } pets[] = {
        { QStringLiteral("\uCD08\uCF54 \uC6B0\uC720"),
            { QStringLiteral("\uC0B0\uCC45 \uD6C4 \uC798 \uBA39\uC74C"),
                QStringLiteral("2\uFF5E3\uD68C \u2013 \u4E00\u65E5"),
                QStringLiteral("\uAC77\uAE30 \u22EF \uD734\uC2DD") } },
        { QStringLiteral("Rex Junior"), { QStringLiteral("after breakfast walk"), QStringLiteral("slept well") } },
    };
    QJsonArray readings;
    for (const auto &pet : pets) {
        const QString idx = seed::addPet(m_agent, owner, pet.name);
        m_pets.insert(pet.name, idx);
        // Counts the readings of one pet: 14 days with 3 each make 42.
        int k = 0;
        for (QDate d = m_from; d <= m_to; d = d.addDays(1)) {
            for (const char *t : { "07:26", "12:30", "18:52" }) {
                // The values run from 60 to 319 without repeating within a pet: k = 0 gives 60, k
                // = 1 gives 97, k = 7 gives 319, and k = 8 wraps round to 96. Memos take turns,
                // and the insulin is set on every fourth reading, from the first one on.
                readings << seed::reading(idx, QString::number(60 + (k * 37) % 260),
                    d.toString(Qt::ISODate) + 'T' + t + QStringLiteral(":00+02:00"),
                    { { "memo", pet.memos.at(k % pet.memos.size()) },
                        { "insulin_type", k % 4 ? QString() : QStringLiteral("Humulin 70/30") } });
                ++k;
            }
        }
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    VetData::instance()->getOwnersList();
    // The list arrives while the event loop runs. The rows pick their pet by its index, so both
    // pets have to be there first.
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petsList().size() >= 2, 20000);
}

void TestReportsText::cleanupTestCase()
{
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestReportsText::useLanguage(const QString &code)
{
    // loadTranslator() takes no argument; the language reaches it through this setting, which is
    // therefore written first.
    Settings::instance()->setValue(QStringLiteral("language_type"), code);
    loadTranslator();
}

void TestReportsText::readsAsDrawn_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QString>("pet");
    const QString korean = QStringLiteral("\uCD08\uCF54 \uC6B0\uC720"), english = QStringLiteral("Rex Junior");
    for (const QString &language : { QStringLiteral("ko_KR"), QStringLiteral("en_US") }) {
        const QString pet = language == QLatin1String("ko_KR") ? korean : english;
        QTest::addRow("%s, export", qPrintable(language)) << language << Export << pet;
        QTest::addRow("%s, mail", qPrintable(language)) << language << Mail << pet;
        QTest::addRow("%s, print", qPrintable(language)) << language << Print << pet;
        QTest::addRow("%s, print to file", qPrintable(language)) << language << PrintToFile << pet;
    }
    // The one row that crosses the languages: Korean names and memos on pages with English labels.
    QTest::newRow("en_US, export, Korean memos") << "en_US" << Export << korean;
}

void TestReportsText::readsAsDrawn()
{
    QFETCH(QString, language);
    QFETCH(Output, output);
    QFETCH(QString, pet);
    if ((output == Print || output == PrintToFile) && !m_noPrinting.isEmpty())
        QSKIP(qPrintable(m_noPrinting));
    // Language and pet are set before any dialog is built, so that its pages come up with both.
    useLanguage(language);
    VetData::instance()->presetCurrentPetIdx(m_pets.value(pet));
    // printPdf() takes a balloon as a sign that printing has ended, so one left from an earlier
    // row would end its wait too soon.
    qDeleteAll(UIBalloonAlertView::balloons());
    // Makes a folder name of the row's name: "ko_KR, print to file" becomes "ko_KR_print_to_file".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,]+"), "_");
    const QString folder = m_out.filePath(tag);
    QVERIFY(QDir().mkpath(folder));

    // Has to exist before the output starts, or the first pages would be painted unrecorded.
    DrawnText drawn;
    const QString printed = output == PrintToFile ? folder + QStringLiteral("/printed.pdf") : QString();
    const QString pdf = output == Export ? exportPdf(folder) : output == Mail ? mailPdf(folder) : printPdf(printed);
    QVERIFY(!pdf.isEmpty());
    // The locale is part of the name, so the run in the Korean locale does not replace the files
    // of the other one.
    const QString kept = TestPaths::artifactDir()
        + QStringLiteral("/reports_text_%1_locale_%2.pdf").arg(tag, QLocale::system().name());
    // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(pdf, kept);

    // With -raw the text comes in the order it was drawn, which keeps the lines of a wrapped label
    // together instead of mixing them with what stands beside them.
    const QString text = programOutput(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), pdf, "-" });
    QVERIFY(pdfPageCount(pdf) >= 5);
    // Line feeds and the form feed that ends each page come from pdftotext itself. Other control
    // or format characters would be invisible in copied text and spoil a search.
    for (const QChar c : text) {
        // The page is one more than the form feeds before the first such character: two before it
        // mean page 3.
        QVERIFY2(
            c == '\n' || c == '\f' || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format),
            qPrintable(QStringLiteral("U+%1 on page %2 of %3")
                           .arg(c.unicode(), 4, 16, QChar('0'))
                           .arg(text.left(text.indexOf(c)).count('\f') + 1)
                           .arg(kept)));
    }
    const QString read = oneBlank(text);
    const QStringList texts = drawn.texts();
    // Guards the two loops below: had the recorder caught next to nothing, the search for missing
    // texts would pass without testing much.
    QVERIFY(texts.size() > 20);
    QVERIFY(texts.contains(pet));
    QString missing;
    for (const QString &t : texts) {
        if (!read.contains(t))
            missing += QStringLiteral("\"%1\" ").arg(t);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Every character read was drawn by some text of the pages.
    const QString all = texts.join(QString());
    QString strays;
    // Compares single characters, not words, and names each stray once. Blanks are left out
    // because pdftotext adds its own between texts.
    for (const QChar c : read) {
        if (!c.isSpace() && !all.contains(c) && !strays.contains(c))
            strays += c;
    }
    QVERIFY2(strays.isEmpty(), qPrintable(strays));
}

QString TestReportsText::exportPdf(const QString &folder)
{
    // The pointer turns null if the dialog deletes itself on closing. The guard then deletes
    // nothing, and otherwise frees the dialog on every return.
    QPointer<DataSendView> dialog = new DataSendView(0, &m_from, &m_to, 8, nullptr);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    dialog->fileTypeWidget()->setChecked(4);
    dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 120000))
        return QString();
    // The folder belongs to this row alone, so anything but exactly one PDF counts as a failed
    // export.
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

QString TestReportsText::mailPdf(const QString &folder)
{
    MailDialogView::setMailFolder(folder);
    // The folder is a static setting that outlives the dialog, so it is reset on the early return
    // as well.
    const auto reset = qScopeGuard([] { MailDialogView::setMailFolder(QString()); });
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 0, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->selectAllBox()->setChecked(true);
    // No mouse click takes place, so the handler of the box is called directly.
    dialog->onClickedCheckBoxAll();
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    // NoMailClient is the result wanted here: without a mail program the finished PDF stays where
    // pdfPath() says.
    if (!done.wait(120000) || done.at(0).at(0).toInt() != SendMail::NoMailClient)
        return QString();
    return dialog->pdfPath();
}

// The job the print system wrote, or the file the print dialog was told to
// print to.
QString TestReportsText::printPdf(const QString &file)
{
    // Removes the job of an earlier row, so that a file found below can only come from this one.
    QFile::remove(m_server.jobFile());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 0, 8);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->selectAllBox()->setChecked(true);
    dialog->onClickedCheckBoxAll();
    dialog->show();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // The dialog's last printer is its print to a PDF file.
    const SystemPrintAnswer answer([&file](QPrintDialog *system) {
        auto *printers = system->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = system->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!file.isEmpty() && printers && name) {
            printers->setCurrentIndex(printers->count() - 1);
            name->setText(file);
        }
    });
    emit dialog->actionButton()->onClickedButton();
    // A balloon ends the wait as well as the dialog's finish, so a refused print fails at once and
    // not after two minutes. Without the finish it still counts as failed.
    if (!QTest::qWaitFor(
            [&] { return answer.answered() && (finished.size() > 0 || !lastBalloonText().isEmpty()); }, 120000)
        || finished.isEmpty())
        return QString();
    if (!file.isEmpty())
        return QFileInfo(file).size() > 0 ? file : QString();
    // The dialog may finish while the print system is still at work. Size alone could be that of a
    // half-written file, so the queue has to be empty too.
    if (!QTest::qWaitFor(
            [&] { return QFileInfo(m_server.jobFile()).size() > 0 && m_server.pendingJobs() == 0; }, 60000))
        return QString();
    return m_server.jobFile();
}

QTEST_MAIN(TestReportsText)
#include "tst_reports_text.moc"
