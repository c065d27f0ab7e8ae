// Export and import as a user meets them, against the real agent (temporary
// database, reached through a proxy that can hold or alter replies),
// offscreen: files written from a seeded pet, read back into another pet,
// and the failures each gives a message for.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "InterfaceLanguage.h"
#include "LockHolder.h"
#include "LongNames.h"
#include "PastedExports.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "exchange/ImportReaders.h"
#include "exchange/ImportSpool.h"
#include "exchange/ImportUpload.h"
#include "exchange/dataimportcompleteview.h"
#include "shell/ExitConfirmDialog.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCommonCells.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <memory>

// The reading headings of the older layout, without the UTC offset column.
#define OLDER_HEADINGS                                                                                                 \
    "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,"     \
    "flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,\n"

// Today's reading headings, with the UTC offset column.
#define TODAY_HEADINGS                                                                                                 \
    "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,"     \
    "flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,utc_offset,\n"

namespace {

// What the export dialog says when its file could not be written in a folder.
QString notWrittenIn(const QString &folder)
{
    // Holds the English wording of the message, so that a test can compare it literally and does
    // not just repeat the lookup the dialog makes.
    return QStringLiteral("The file could not be written in %1. Choose another folder with Browse, then export again.")
        .arg(folder);
}

} // namespace

// Takes the folders handed to the file browser.
class FolderCatcher : public QObject {
    Q_OBJECT

public:
    // From here on QDesktopServices::openUrl() calls open() for file addresses and no file manager
    // starts. Qt finds the method by its name, so it has to stay a slot. The destructor takes the
    // handler out again, because Qt would otherwise go on calling a deleted object.
    FolderCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestExchangeFlows : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order they are declared, and they share one agent database.
    // Some depend on what an earlier one has left alone, so a new test that stores readings for
    // Coco or Mimi cannot go just anywhere in the list.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void exportThenImportIntoEmptyPet_data();
    void exportThenImportIntoEmptyPet();
    void libreOfficeFilesReadBack_data();
    void libreOfficeFilesReadBack();
    void readingRunsBehindProgressOverlay();
    void fileBelongsToPetExportWasStartedFor();
    void folderOpensOnlyAfterSuccess();
    void otherPetQuestionCanBeDeclined();
    void diaryPetAskedAsTheFileNamesIt_data();
    void diaryPetAskedAsTheFileNamesIt();
    void onePetExportedInTwoLanguages_data();
    void onePetExportedInTwoLanguages();
    void importShowsPetInInterfaceLanguage_data();
    void importShowsPetInInterfaceLanguage();
    void exportWritesLongNames_data();
    void exportWritesLongNames();
    void importQuestionShowsNameStarts_data();
    void importQuestionShowsNameStarts();
    void importTableShowsWholeSex_data();
    void importTableShowsWholeSex();
    void noReplyEndsTheExport_data();
    void noReplyEndsTheExport();
    void unwritableFileIsAFailedExport_data();
    void unwritableFileIsAFailedExport();
    void failedExportClosesItsOwnOverlay_data();
    void failedExportClosesItsOwnOverlay();
    void emptyPeriodSaysNoData();
    void reportExportWritesPages();
    void reportFromNoDataWritesNothing_data();
    void reportFromNoDataWritesNothing();
    void allDataShowsThePeriodItExports_data();
    void allDataShowsThePeriodItExports();
    void lateSpanLeavesALaterChoice();
    void exportRequestCarriesPeriod_data();
    void exportRequestCarriesPeriod();
    // Stores one more reading for Coco. The tests that export her readings and compare the result
    // with m_seeded stand above it for that reason; below it they would find one reading too many.
    void importShowsRefusedReadings();
    void importWithoutPetCannotUpload();
    void importMessages_data();
    void importMessages();
    void cutLinesStoreNothing();
    void changedFilesRefused_data();
    void changedFilesRefused();
    void longRefusalsStayClearOfBrowse_data();
    void longRefusalsStayClearOfBrowse();
    void pastedIntoDiaryStoresNothing_data();
    void pastedIntoDiaryStoresNothing();
    void memoQuotesStoreEveryReading_data();
    void memoQuotesStoreEveryReading();
    void refusedReadingsShownRefused_data();
    void refusedReadingsShownRefused();
    void skippedLinesNoticeLeavesImportInReach_data();
    void skippedLinesNoticeLeavesImportInReach();
    void shortLinesStored_data();
    void shortLinesStored();
    void spreadsheetTimesStoredOrNamed_data();
    void spreadsheetTimesStoredOrNamed();
    void refusedReadingsNamed_data();
    void refusedReadingsNamed();
    void firstExportOnFreshHome_data();
    void firstExportOnFreshHome();
    void largeImportGoesUpInBatches();
    void stoppedImportNamesWhy_data();
    void stoppedImportNamesWhy();
    void repeatedHourGoesUpInOneBatch();
    void clockTimeNeverPartedByBatches_data();
    void clockTimeNeverPartedByBatches();
    void importMetAStoppingAgent_data();
    void importMetAStoppingAgent();
    void resultViewTakesList_data();
    void resultViewTakesList();
    void pathTipsShowPathsAsText();
    void pictures();

private:
    // Removes the balloons still on screen, so that a later lastBalloonText() can only find
    // something said after this call.
    static void clearBalloons() { qDeleteAll(UIBalloonAlertView::balloons()); }
    // The confirmation dialog on screen, or null.
    static ExitConfirmDialog *shownQuestion()
    {
        // Searches the visible top-level widgets, because the dialog is opened inside the import
        // view and no test gets a pointer to it. A closed question that still exists is passed
        // over.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }
    void click(QWidget *button);
    void selectPet(const QString &petIdx);
    // What went through the proxy since init() cleared its record. Commands the tests give
    // straight to m_agent are not among them, so a size of 0 means that the application sent
    // nothing.
    QList<QJsonObject> sent(const QString &cmd) const { return m_proxy.commandsNamed(cmd); }
    // Holds every request but the export dialog's read of the pet's span,
    // which shows the period "All Data" covers.
    void holdAllButSpan()
    {
        // Without this exception the dialog's own look at the pet's span would be held as well,
        // and a test waiting for one held request could not tell it from the export's.
        m_proxy.holdIf = [](const QJsonObject &command) { return !isSpanRead(command); };
    }
    static bool isSpanRead(const QJsonObject &command)
    {
        return command.value("cmd").toString() == QLatin1String("getLogbook2");
    }
    int heldCount() const
    {
        // Skips the span reads here too. A span read that was held while another rule was set
        // would otherwise spoil the count.
        return int(std::count_if(m_proxy.requests.cbegin(), m_proxy.requests.cend(),
            [](const TinyHttpServer::Request &r) { return !isSpanRead(r.command()); }));
    }
    // The newest request held, taken from the proxy's list.
    TinyHttpServer::Request takeLastHeld()
    {
        // Goes backwards to find the newest one and removes it from the list, so that heldCount()
        // returns to 0 and the next request shows as 1 again. Gives an empty request when nothing
        // fits.
        for (int i = m_proxy.requests.size() - 1; i >= 0; --i) {
            if (!isSpanRead(m_proxy.requests.at(i).command()))
                return m_proxy.requests.takeAt(i);
        }
        return TinyHttpServer::Request();
    }
    QJsonObject readingsOf(const QString &petIdx);
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString exportFile(int type);
    bool confirmOpenQuestion();
    bool readFile(DataLoadView &dialog, const QString &path);
    DataLoadView *importInto(const QString &petIdx, const QString &path, bool expectQuestion);
    QString addPet(const QString &name);
    // A pet of that name with one reading, added at its first use.
    QString longNamedPet(const QString &name);
    void compareReadings(const QString &fromPet, const QString &toPet, bool lineBreaksLost);
    // The newest balloon on the dialog stays long enough to be read and comes
    // to rest whole within it, clear of the file row, whose Browse takes the
    // click; the picture is saved under the name given.
    void checkReadableClearOfBrowse(DataLoadView *dialog, const QString &picture);
    // Every line of the result text is in sight or scrolls into it, and the
    // readings' table lies below it.
    void checkWholeResult(dataimportcompleteview *view);
    // The same once the result view is shown and its layout has placed the
    // text above the list.
    void checkSettledResult(dataimportcompleteview *view);

    // Declared before the proxy, which is built on a reference to it. Members are destroyed in
    // reverse order, so the proxy goes before the agent it talks to.
    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    // Runs before a command is answered; may change the command's answer.
    std::function<void(const QJsonObject &, QJsonObject &)> m_tamper;
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_folder;
    QTranslator m_translator;
    // The pet_idx of the three pets made in initTestCase: Coco with the seeded readings, a pet
    // without any, and a cat.
    QString m_coco, m_empty, m_mimi;
    QHash<QString, QString> m_longNamedPets; // pet_idx by name
    // Number of readings in the golden reply. Most expected counts of the round trips are this
    // number or twice it.
    int m_seeded = 0;
    // Gives each exported file a folder of its own, see exportFile().
    int m_exports = 0;
};

void TestExchangeFlows::initTestCase()
{
    // Takes up the zone the test was started with. Expected times below have the offset +09:00
    // written out, so the run has to be set to such a zone.
    tzset();
    QVERIFY(m_agent.start());
    // With no m_tamper set, the empty answer leaves the command to the proxy. Otherwise the agent
    // is asked here first and its reply is then handed to m_tamper. At that moment the agent has
    // done its work, but the application has not yet seen the reply; some tests use just this gap.
    m_proxy.replyOverride = [this](const QJsonObject &command) {
        if (!m_tamper)
            return QByteArray();
        QJsonObject reply = m_agent.command(command, AgentProxy::kAgentWaitMs);
        m_tamper(command, reply);
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    };
    QVERIFY(m_proxy.isListening());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    m_settings->write({ { QStringLiteral("recent export path"), m_folder.path() } });
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    // Keeps successful exports from opening a folder on the desktop. folderOpensOnlyAfterSuccess
    // turns it on for its own length only.
    DataSendView::setOpensFolder(false);

    // The owner and the pets are added straight at the agent, not through the application. The
    // proxy records nothing of it, and VetData learns of them only when it loads its lists further
    // down.
    const QString owner = m_agent
                              .command(QStringLiteral("addOwnerinfo"),
                                  { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    auto addPet = [&](const char *name, const char *species, const char *sex) {
        return m_agent
            .command(QStringLiteral("addPetinfo"),
                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", species },
                    { "pet_sex", sex }, { "pet_birthday", "2019-03-04" } })
            .value("pet")
            .toObject()
            .value("pet_idx")
            .toString();
    };
    m_coco = addPet("Coco", "Dog", "FS");
    m_empty = addPet("Empty", "Dog", "M");
    m_mimi = addPet("Mimi", "Cat", "F");
    QVERIFY(!m_coco.isEmpty() && !m_empty.isEmpty() && !m_mimi.isEmpty());

    // The golden reply's readings: names with commas and slashes, memos with
    // quotes, line breaks, Korean and a leading "=", Hi, Lo, ketone and
    // control readings, the breed code and both hours of an autumn night.
    QFile golden(TestPaths::source(QStringLiteral("tests/exchange/data/golden_reply.json")));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QJsonObject reply = QJsonDocument::fromJson(golden.readAll()).object();
    QJsonArray seeded;
    // The reply has no array: it gives the count as text and the readings under glucose0, glucose1
    // and so on. The loop turns them into the list that uploadData takes.
    for (int i = 0; i < reply.value("glucose").toObject().value("count").toString().toInt(); ++i) {
        QJsonObject o = reply.value(QStringLiteral("glucose%1").arg(i)).toObject();
        // Drops the number the reading had in the database it came from; the agent here gives its
        // own. An empty time is dropped as well, so the reading goes up as one without that field.
        o.remove(QStringLiteral("idx"));
        if (o.value("time").toString().isEmpty())
            o.remove(QStringLiteral("time"));
        o.insert(QStringLiteral("pet_idx"), m_coco);
        o.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        seeded.append(o);
    }
    m_seeded = seeded.size();
    // All readings go up in one request. The set holds both passes of an hour the clock repeats,
    // and the agent keeps both only when a single request brings them.
    const QJsonObject stored
        = m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", seeded } });
    // If a seeded reading were refused or taken for a duplicate, every later comparison with
    // m_seeded would be off, so the run stops here.
    QCOMPARE(stored.value("upload").toObject().value("added").toString(), QString::number(m_seeded));

    VetData *vet = VetData::instance();
    // The lists arrive by way of the event loop, hence the waiting checks. An owner has to be
    // current before there is a pet list, and the list has to be there before selectPet() can find
    // a row in it.
    vet->getOwnersList();
    QTRY_COMPARE(vet->ownerCount(), 1);
    vet->setCurrentOwnerIndex(0);
    QTRY_COMPARE(vet->petCount(), 3);
    selectPet(m_coco);
}

// Runs before every data row, not just before each test function. It undoes what a row that failed
// halfway may have left behind: a changed reply, held requests, a record of commands, balloons and
// another pet.
void TestExchangeFlows::init()
{
    m_tamper = nullptr;
    m_proxy.holding = false;
    m_proxy.holdIf = nullptr;
    m_proxy.requests.clear();
    m_proxy.commands.clear();
    clearBalloons();
    selectPet(m_coco);
}

void TestExchangeFlows::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

// A failed check in here ends only this helper, although it marks the test as failed; the caller
// goes on. The point is near the button's corner, so this does not show whether something covers
// its middle.
void TestExchangeFlows::click(QWidget *button)
{
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Looks the pet up by its number and sets its row, because a row says nothing lasting: adding pets
// may change the order. The rows are the keys pet0, pet1 and so on. VetData's list has to be
// loaded already.
void TestExchangeFlows::selectPet(const QString &petIdx)
{
    VetData *vet = VetData::instance();
    const QJsonObject pets = vet->petsList();
    for (int row = 0; row < pets.size(); ++row) {
        if (pets.value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == petIdx) {
            vet->setCurrentPetIndex(row);
            return;
        }
    }
    QFAIL("no such pet");
}

// Asks the agent itself, past the proxy and the application, so it shows what is really stored and
// adds nothing to sent(). With ascending order glucose0 is the oldest reading. The value -1 for
// days asks for all of them.
QJsonObject TestExchangeFlows::readingsOf(const QString &petIdx)
{
    return m_agent.command(QStringLiteral("getGlucosedata"),
        { { "pet_idx", petIdx }, { "days", "-1" }, { "order", "asc" }, { "glucose_unit", "mg/dL" } });
}

// A name used before is overwritten, so data rows can share one name. The bytes are on disk for
// sure once the function has returned, as the file object closes on leaving. A null string means
// the file could not be opened.
QString TestExchangeFlows::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Exports all of the current pet's readings as type 1 (XLS) or 2 (CSV); the path of the file.
QString TestExchangeFlows::exportFile(int type)
{
    // A folder of its own inside the test's folder, so that only this export lands in it.
    const QString folder = m_folder.filePath(QStringLiteral("export%1").arg(++m_exports));
    // Points the dialog at this folder through the same setting a user's last choice is kept in.
    // The setting has to be there before the dialog is made.
    QDir().mkpath(folder);
    Settings::instance()->setRecentExportPath(folder);
    // A QPointer turns null when the dialog deletes itself. That is the only sign of success the
    // waiting loop below goes by, for up to ten seconds.
    QPointer<DataSendView> dialog = new DataSendView(type, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    // A success closes the dialog (and so deletes it).
    for (int i = 0; i < 500 && dialog; ++i)
        QTest::qWait(20);
    Settings::instance()->setRecentExportPath(m_folder.path());
    // Still there after the wait means that the export failed or hung. The dialog is removed so
    // that it cannot disturb later tests, and callers get a null string.
    if (dialog) {
        delete dialog.data();
        return QString();
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Anything but one single file counts as a failure, so callers need to check just for an empty
    // path.
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

// Waits up to two seconds, because the question appears only after the click has been handled.
// False means none came; the caller decides whether that is a failure.
bool TestExchangeFlows::confirmOpenQuestion()
{
    ExitConfirmDialog *dialog = nullptr;
    for (int i = 0; i < 100 && !(dialog = shownQuestion()); ++i)
        QTest::qWait(20);
    if (!dialog)
        return false;
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    return true;
}

// Starts the reading and lets events run for up to 30 seconds until it ends. True says only that
// the reading is over: a refused file gives true as well, so look at readingCount() or the balloon
// for the outcome.
bool TestExchangeFlows::readFile(DataLoadView &dialog, const QString &path)
{
    dialog.importFile(path);
    for (int i = 0; i < 1500 && dialog.isReading(); ++i)
        QTest::qWait(20);
    return !dialog.isReading();
}

void TestExchangeFlows::checkReadableClearOfBrowse(DataLoadView *dialog, const QString &picture)
{
    QVERIFY(!UIBalloonAlertView::balloons().isEmpty());
    // The newest balloon is the one about the file. It is held in a QPointer because a balloon
    // goes away by itself, and a plain pointer would then be left hanging.
    QPointer<UIBalloonAlertView> balloon = UIBalloonAlertView::balloons().last();
    QCOMPARE(balloon->window(), dialog);
    QCOMPARE(balloon->durationMs(), 12000);
    QWidget *row = dialog->findChild<QWidget *>(QStringLiteral("pathEditWidget"));
    QVERIFY(row);
    // Brings the row into the dialog's coordinates, the same ones the balloon's geometry is given
    // in. Without mapTo() the two rectangles could not be compared.
    const QRect rowArea(row->mapTo(dialog, QPoint()), row->size());
    // Once it has slid in from above the dialog.
    QTRY_VERIFY2_WITH_TIMEOUT(
        balloon && balloon->y() >= 0 && !balloon->geometry().intersects(rowArea), qPrintable(placeOf(balloon)), 3000);
    // The balloon may pass the free place while still moving. After this pause its place is
    // checked once more, so that it is known to rest there.
    QTest::qWait(600);
    QVERIFY(balloon);
    dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/%1.png").arg(picture));
    QVERIFY(!balloon->geometry().intersects(rowArea));
    QVERIFY2(dialog->rect().contains(balloon->geometry()), qPrintable(balloon->text()));
    QWidget *browse = dialog->filePathButton();
    // childAt() returns the topmost child at Browse's centre, which is the one a click would
    // reach. A balloon lying over the button would be found here in its place.
    QWidget *hit = dialog->childAt(browse->mapTo(dialog, browse->rect().center()));
    QVERIFY(hit && (hit == browse || browse->isAncestorOf(hit)));
    auto *text = balloon->findChild<QLabel *>();
    // A wrapped text needs heightForWidth() pixels at the width it has; a label lower than that
    // would cut off its last lines.
    QVERIFY(text && text->height() >= text->heightForWidth(text->width()));
}

// Has to be called when the layout is settled, or the text may still have a passing size;
// checkSettledResult() waits for that first. Its checks end only this helper, so a caller that
// goes on should ask currentTestFailed().
void TestExchangeFlows::checkWholeResult(dataimportcompleteview *view)
{
    auto *text = view->findChild<QLabel *>(QStringLiteral("resultLabel"));
    QVERIFY(text && text->isVisible());
    QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(text->text()));
    // What its frame leaves out of sight, a scroll bar brings into it.
    QWidget *frame = text->parentWidget() ? text->parentWidget()->parentWidget() : nullptr;
    auto *area = qobject_cast<QScrollArea *>(frame);
    if (text->visibleRegion().boundingRect().height() < text->height()) {
        QVERIFY(area);
        QVERIFY(area->verticalScrollBar()->isVisible());
        // The bar must travel exactly the part that does not fit. Less would leave the last line
        // out of reach, more would show empty space under it.
        QCOMPARE(area->verticalScrollBar()->maximum(), text->height() - area->viewport()->height());
    }
    // The table has to start below what is really on screen: the area if there is one, since the
    // label inside may be taller than the area shows.
    const QWidget *shown = area ? static_cast<QWidget *>(area) : text;
    const int textBottom = shown->mapTo(view, QPoint(0, shown->height())).y();
    QVERIFY(view->tableView()->mapTo(view, QPoint()).y() >= textBottom);
}

void TestExchangeFlows::checkSettledResult(dataimportcompleteview *view)
{
    auto *area = view->findChild<QScrollArea *>(QStringLiteral("resultArea"));
    QVERIFY(area);
    // The view is shown and laid out only when events run, so the table's place is waited for
    // before the exact checks begin.
    QTRY_VERIFY(view->isVisible() && view->tableView()->mapTo(view, QPoint()).y() >= area->geometry().bottom());
    checkWholeResult(view);
}

// Plays a whole import: choose the pet, read the file, press Import, say yes if asked. The dialog
// belongs to the caller on every path, the early returns included, so callers wrap it in a
// unique_ptr and must check isUploaded() themselves. Pass true for expectQuestion when the file
// names another pet than the chosen one.
DataLoadView *TestExchangeFlows::importInto(const QString &petIdx, const QString &path, bool expectQuestion)
{
    selectPet(petIdx);
    auto *dialog = new DataLoadView();
    dialog->show();
    // A refused file leaves the button disabled. The dialog is returned as it stands, so a test
    // can still look at what it shows.
    if (!readFile(*dialog, path) || !dialog->uploadButton()->isEnabled())
        return dialog;
    QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    if (expectQuestion && !confirmOpenQuestion())
        return dialog;
    // Until the last batch is answered, which a loaded machine may hold back
    // for the application's whole wait, batch by batch.
    QDeadlineTimer answered(3 * AgentProcess::appAnswerMs());
    while (!dialog->isUploaded() && !answered.hasExpired())
        QTest::qWait(20);
    return dialog;
}

// Adds the pet at the agent, makes VetData load its list again and waits up to five seconds until
// the list has grown. The new pet is not made the current one. A name may be used again: the rows
// that add another "Bori" each get a fresh pet without readings.
QString TestExchangeFlows::addPet(const QString &name)
{
    VetData *vet = VetData::instance();
    const int before = vet->petCount();
    const QString pet = m_agent
                            .command(QStringLiteral("addPetinfo"),
                                { { "pet_idx", "" }, { "owner_idx", vet->currentOwnerIdx() }, { "pet_name", name },
                                    { "pet_species", "Dog" }, { "pet_sex", "M" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    vet->reloadPetsList();
    for (int i = 0; i < 250 && vet->petCount() == before; ++i)
        QTest::qWait(20);
    return pet;
}

// Every key the agent answers for a reading but its number matches, reading by reading.
void TestExchangeFlows::compareReadings(const QString &fromPet, const QString &toPet, bool lineBreaksLost)
{
    // Both lists come oldest first, so the same index should be the same reading on both sides.
    // The count is checked first, as an extra reading would shift all that follow.
    const QJsonObject from = readingsOf(fromPet), to = readingsOf(toPet);
    QCOMPARE(to.value("glucose").toObject().value("count").toString(), QString::number(m_seeded));
    for (int i = 0; i < m_seeded; ++i) {
        const QJsonObject a = from.value(QStringLiteral("glucose%1").arg(i)).toObject();
        const QJsonObject b = to.value(QStringLiteral("glucose%1").arg(i)).toObject();
        // Comparing the keys first catches a field that one side lacks altogether; the loop over
        // values would see it only from one side.
        QCOMPARE(QStringList(b.keys()), QStringList(a.keys()));
        for (const QString &key : a.keys()) {
            // The number is given anew for each stored reading and therefore differs between the
            // two pets.
            if (key == QLatin1String("idx"))
                continue;
            QString expected = a.value(key).toString();
            if (lineBreaksLost && key == QLatin1String("memo"))
                expected.remove(QLatin1Char('\n'));
            QVERIFY2(b.value(key).toString() == expected,
                qPrintable(QStringLiteral("%1 %2: %3 / %4").arg(i).arg(key, expected, b.value(key).toString())));
        }
    }
}

void TestExchangeFlows::exportThenImportIntoEmptyPet_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    // The type numbers used throughout these tests are 1 for XLS, 2 for CSV, 3 for JPG and 4 for
    // PDF.
    QTest::newRow("CSV") << 2 << ".csv";
    QTest::newRow("XLS") << 1 << ".xls";
}

// A file written today reads back identical, field by field, through the agent.
void TestExchangeFlows::exportThenImportIntoEmptyPet()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    // Named after the suffix so that the CSV and the XLS row each import into a pet of their own
    // that is still empty.
    const QString target = addPet("Target" + suffix);
    selectPet(m_coco);

    const QString path = exportFile(type);
    QVERIFY2(path.endsWith("_Glucose Report" + suffix), qPrintable(path));
    QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("Coco_")));
    QVERIFY(QFile::exists(path));
    // The whole export takes one request for readings. Its days of -1 show that "All Data" asks
    // without a limit and does not pass the dates shown in the calendar.
    QCOMPARE(sent("getGlucosedata").size(), 1);
    QCOMPARE(sent("getGlucosedata").first().value("data").toArray().at(0).toObject().value("days").toString(),
        QStringLiteral("-1"));

    // The file names Coco and the chosen pet is the new one, so the question has to come and is
    // answered with yes.
    std::unique_ptr<DataLoadView> dialog(importInto(target, path, true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->pets().size(), 1);
    QCOMPARE(dialog->pets().at(0).toObject().value("user_name").toString(), QStringLiteral("Coco"));
    QCOMPARE(dialog->skippedLines(), 0);
    QCOMPARE(dialog->uploadCounts().added, m_seeded);
    QCOMPARE(dialog->uploadCounts().refused, 0);
    QVERIFY(dialog->resultView());
    QCOMPARE(dialog->resultView()->countText(), QStringLiteral("Number of Data : %1").arg(m_seeded));
    QVERIFY(dialog->resultView()->resultText().contains(QStringLiteral("Added: %1").arg(m_seeded)));
    compareReadings(m_coco, target, false);

    // A second import adds nothing.
    std::unique_ptr<DataLoadView> again(importInto(target, path, true));
    QVERIFY(again->isUploaded());
    // The same readings are now counted as present and not as refused, and the stored number stays
    // the same. This is what makes it harmless to import a file again after a stop.
    QCOMPARE(again->uploadCounts().added, 0);
    QCOMPARE(again->uploadCounts().present, m_seeded);
    QCOMPARE(readingsOf(target).value("glucose").toObject().value("count").toString(), QString::number(m_seeded));
}

void TestExchangeFlows::libreOfficeFilesReadBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("lineBreaksLost");
    QTest::addColumn<int>("copies"); // of the export, one below the other
    QTest::newRow("CSV, every text cell quoted") << "golden_mgdl_libreoffice.csv" << false << 1;
    // LibreOffice's Excel 2003 XML export drops the line breaks inside a cell.
    QTest::newRow("Excel 2003 XML") << "golden_mgdl_libreoffice.xml" << true << 1;
    // The time column shown on a 12-hour clock, or with the year last.
    QTest::newRow("CSV, 12-hour clock") << "golden_mgdl_libreoffice_12_hour.csv" << false << 1;
    QTest::newRow("CSV, Korean 12-hour clock") << "golden_mgdl_libreoffice_12_hour_ko.csv" << false << 1;
    QTest::newRow("Excel 2003 XML, Korean 12-hour clock") << "golden_mgdl_libreoffice_12_hour_ko.xml" << true << 1;
    QTest::newRow("CSV, Brazilian dates") << "golden_mgdl_libreoffice_day_first_pt_BR.csv" << false << 1;
    QTest::newRow("CSV, German dates with dots") << "golden_mgdl_libreoffice_dots_de_DE.csv" << false << 1;
    // The export pasted below itself: each reading is stored once, the
    // second of each said to be there already.
    QTest::newRow("CSV, the export twice") << "golden_mgdl_libreoffice_twice.csv" << false << 2;
    QTest::newRow("Excel 2003 XML, the export twice") << "golden_mgdl_libreoffice_twice.xml" << true << 2;
}

// The export of the same readings after LibreOffice opened and saved it.
void TestExchangeFlows::libreOfficeFilesReadBack()
{
    QFETCH(QString, file);
    QFETCH(bool, lineBreaksLost);
    QFETCH(int, copies);
    const QString target = addPet("Saved again " + file);
    std::unique_ptr<DataLoadView> dialog(
        importInto(target, TestPaths::source(QStringLiteral("tests/exchange/data/") + file), true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->skippedLines(), 0);
    QCOMPARE(dialog->uploadCounts().added, m_seeded);
    // One copy gives 0 readings already present, two copies give m_seeded: the second copy meets
    // what the first has just stored.
    QCOMPARE(dialog->uploadCounts().present, (copies - 1) * m_seeded);
    compareReadings(m_coco, target, lineBreaksLost);
}

void TestExchangeFlows::fileBelongsToPetExportWasStartedFor()
{
    QTemporaryDir folder;
    Settings::instance()->setRecentExportPath(folder.path());
    holdAllButSpan();
    QPointer<DataSendView> dialog = new DataSendView(2, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    // The export's request is now out but not yet answered, and the dialog waits. This is the
    // moment at which the user may choose another pet.
    QTRY_COMPARE(heldCount(), 1);
    const TinyHttpServer::Request request = takeLastHeld();
    QCOMPARE(request.command().value("cmd").toString(), QStringLiteral("getGlucosedata"));
    // The file has to go by the pet the export was started for. Taking the current pet when the
    // reply arrives would write Coco's readings under Mimi's name.
    selectPet(m_mimi);
    m_proxy.forward(request);
    // A success closes the dialog.
    QTRY_VERIFY(!dialog);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QLatin1String("Coco_")), qPrintable(files.first()));
    QFile file(folder.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Skips the heading line. The line after it holds the pet, and its sex code FS is written out
    // as "Female(N.)".
    file.readLine();
    QCOMPARE(file.readLine(), QByteArray("Coco,Dog,2019-03-04,Female(N.)\n"));
    Settings::instance()->setRecentExportPath(m_folder.path());
}

void TestExchangeFlows::folderOpensOnlyAfterSuccess()
{
    FolderCatcher catcher;
    DataSendView::setOpensFolder(true);
    // A day without readings makes the export fail in an ordinary way, through the message that
    // there is no data.
    const QDate empty(2020, 1, 1);
    QPointer<DataSendView> failed = new DataSendView(2, &empty, &empty, 8);
    failed->show();
    failed->on_click_export();
    QTRY_COMPARE(lastBalloonText(), QStringLiteral("There is no glucose data."));
    delete failed.data();
    QVERIFY(catcher.opened.isEmpty());
    const QString path = exportFile(1);
    // Turned off again before the last checks, so that a failure there cannot leave folders
    // opening during the tests that follow.
    DataSendView::setOpensFolder(false);
    QVERIFY(!path.isEmpty());
    // One address, and it is that of the folder, not of the file written.
    QCOMPARE(catcher.opened, QList<QUrl> { QUrl::fromLocalFile(QFileInfo(path).absolutePath()) });
}

void TestExchangeFlows::otherPetQuestionCanBeDeclined()
{
    const QString path = writeFile(QStringLiteral("other.csv"),
        "name,species,birthday,sex,\nRex,Dog,2019-03-04,Male\n" OLDER_HEADINGS "2024-06-07 08:00:00 ,99,99,N,,,\n");
    selectPet(m_mimi);
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ExitConfirmDialog *question = nullptr;
    QTRY_VERIFY((question = shownQuestion()));
    // Both pets are named with their species, so that two pets of the same name can still be told
    // apart.
    QVERIFY(question->text().contains(QLatin1String("Rex (Dog)")));
    QVERIFY(question->text().contains(QLatin1String("Mimi (Cat)")));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Nothing tells when something does not happen, so the test gives a stray request a tenth of a
    // second to turn up before it checks that none was sent.
    QTest::qWait(100);
    QCOMPARE(sent("uploadData").size(), 0);
    QVERIFY(!dialog.isUploaded());
    // Saying no leaves the file loaded; the user can choose to import after all without reading it
    // again.
    QVERIFY(dialog.uploadButton()->isEnabled());
}

void TestExchangeFlows::diaryPetAskedAsTheFileNamesIt_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("petLine");
    QTest::addColumn<QString>("name"); // in the found pet's row
    QTest::addColumn<QString>("question");
    QTest::newRow("English") << "en_US" << QByteArray("\"Bori\",2020-01-02,M") << "Bori"
                             << "This file holds the readings of Bori. Store them for Mimi (Cat)?";
    QTest::newRow("Korean") << "ko_KR" << QByteArray("\"Bori\",2020-01-02,M") << "Bori"
                            << QString::fromUtf8("이 파일은 Bori의 데이터입니다. Mimi(고양이)에 저장할까요?");
    // A name with a comma is one name, shown whole.
    QTest::newRow("a comma in the name, English")
        << "en_US" << QByteArray("\"Mimi, Jr\",2020-01-02,F") << "Mimi, Jr"
        << "This file holds the readings of Mimi, Jr. Store them for Mimi (Cat)?";
    QTest::newRow("a comma in the name, Korean")
        << "ko_KR" << QByteArray("\"Mimi, Jr\",2020-01-02,F") << "Mimi, Jr"
        << QString::fromUtf8("이 파일은 Mimi, Jr의 데이터입니다. Mimi(고양이)에 저장할까요?");
}

// A diary names its pet without a species: the found pet's row and the
// question before its readings go to another pet name the file's pet as the
// file does, with no empty brackets after it.
void TestExchangeFlows::diaryPetAskedAsTheFileNamesIt()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, petLine);
    QFETCH(QString, name);
    QFETCH(QString, question);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    // The layout of a diary: a title line, the pet's line with name, birthday and sex, an empty
    // line, then its own headings and the readings. Nowhere does it give a species.
    const QString path = writeFile(QStringLiteral("diary.csv"),
        "Pelko Diary export\n" + petLine
            + "\n\ndevice_id,glucose(mg/dL),date,time,manual\nSN123,95,2024/05/01,08:30:00,N\n");
    selectPet(m_mimi);
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QCOMPARE(dialog.readingCount(), 1);
    UITableView *list = dialog.findChild<UITableView *>();
    QVERIFY(list);
    QTRY_VERIFY(list->cellAtRow(0));
    auto *row = qobject_cast<UITableViewCommonColumns *>(list->cellAtRow(0));
    QVERIFY(row);
    // The row on screen is checked, not only the parsed data: column 0 is the name and column 2
    // the date of birth.
    QCOMPARE(row->columnLabel(0)->text(), name);
    QCOMPARE(row->columnLabel(2)->text(), QStringLiteral("2020-01-02"));
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ExitConfirmDialog *asked = nullptr;
    QTRY_VERIFY((asked = shownQuestion()));
    QCOMPARE(asked->text(), question);
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(100);
    QCOMPARE(sent("uploadData").size(), 0);
}

void TestExchangeFlows::onePetExportedInTwoLanguages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("CSV") << 2 << ".csv";
    QTest::newRow("XLS") << 1 << ".xls";
}

// One pet's export written in English and its export written in Korean, the
// second pasted below the first, are one pet's: each reading is stored once,
// under the pet chosen.
void TestExchangeFlows::onePetExportedInTwoLanguages()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    const QString target = addPet("Two languages" + suffix);
    selectPet(m_coco);
    QByteArray written[2];
    const char *languages[] = { "en_US", "ko_KR" };
    // The language holds as long as the object of this turn lives, so each pass writes its file
    // completely in one language and the next starts fresh.
    for (int i = 0; i < 2; ++i) {
        const Language inLanguage(QLatin1String(languages[i]));
        QVERIFY(inLanguage.loaded());
        QFile file(exportFile(type));
        QVERIFY(file.open(QIODevice::ReadOnly));
        written[i] = file.readAll();
    }
    // Each names the pet's sex in its own language.
    QVERIFY(written[0].contains("Female(N.)"));
    QVERIFY(written[1].contains("암컷(중성화)"));
    using namespace PastedExports;
    // For CSV the second file's text is put behind the first. A workbook cannot be joined that
    // way, since it would then hold two XML documents, so its rows are moved into the first one's
    // table.
    const QByteArray both
        = type == 2 ? written[0] + fromLine(written[1], 1) : withRows(written[0], rowsOf(written[1], 1));

    std::unique_ptr<DataLoadView> dialog(importInto(target, writeFile("two_languages" + suffix, both), true));
    QVERIFY2(dialog->isUploaded(), qPrintable(lastBalloonText()));
    QCOMPARE(dialog->pets().size(), 1);
    // The two words for the sex differ in the file. The import must see that they mean the same,
    // or it would take the second part for another pet; the first one's wording is what is kept.
    QCOMPARE(dialog->pets().at(0).toObject().value("sex").toString(), QStringLiteral("Female(N.)"));
    QCOMPARE(dialog->skippedLines(), 0);
    // All lines of both halves are read, but half of them are already there when they go up, so
    // just m_seeded are added.
    QCOMPARE(dialog->readingCount(), 2 * m_seeded);
    QCOMPARE(dialog->uploadCounts().added, m_seeded);
    QCOMPARE(dialog->uploadCounts().refused, 0);
    compareReadings(m_coco, target, false);
}

void TestExchangeFlows::importShowsPetInInterfaceLanguage_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("species");
    QTest::addColumn<QByteArray>("sex");
    QTest::addColumn<QString>("speciesShown");
    QTest::addColumn<QString>("sexShown");
    QTest::addColumn<QString>("question");
    // An English export read in Korean, a Korean export read in English, and
    // what no export writes, which stands as the file has it.
    QTest::newRow("English file, Korean screen")
        << ":/linguist_ko_KR.qm" << QByteArray("Dog") << QByteArray("Male(N.)") << QString::fromUtf8("개")
        << QString::fromUtf8("수컷(중성화)")
        << QString::fromUtf8("이 파일은 Rex(개)의 데이터입니다. Mimi(고양이)에 저장할까요?");
    QTest::newRow("Korean file, Korean screen")
        << ":/linguist_ko_KR.qm" << QByteArray("Dog") << QByteArray("암컷") << QString::fromUtf8("개")
        << QString::fromUtf8("암컷")
        << QString::fromUtf8("이 파일은 Rex(개)의 데이터입니다. Mimi(고양이)에 저장할까요?");
    QTest::newRow("Korean file, English screen")
        << ":/linguist_en_US.qm" << QByteArray("Dog") << QByteArray("수컷(중성화)") << "Dog"
        << "Male(N.)"
        << "This file holds the readings of Rex (Dog). Store them for Mimi (Cat)?";
    QTest::newRow("stored code, Korean screen")
        << ":/linguist_ko_KR.qm" << QByteArray("Dog") << QByteArray("FS") << QString::fromUtf8("개")
        << QString::fromUtf8("암컷(중성화)")
        << QString::fromUtf8("이 파일은 Rex(개)의 데이터입니다. Mimi(고양이)에 저장할까요?");
    // "Hamster" and "Unknown" are not among the words an export writes. They are shown as they
    // are, not left blank and not replaced by a guess.
    QTest::newRow("unknown words stand") << ":/linguist_ko_KR.qm" << QByteArray("Hamster") << QByteArray("Unknown")
                                         << "Hamster"
                                         << "Unknown"
                                         << QString::fromUtf8(
                                                "이 파일은 Rex(Hamster)의 데이터입니다. Mimi(고양이)에 저장할까요?");
}

// Species and sex are stored and written in English (sex as the export's
// language had it); the import's table and question show them in the
// interface's language.
void TestExchangeFlows::importShowsPetInInterfaceLanguage()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, species);
    QFETCH(QByteArray, sex);
    QFETCH(QString, speciesShown);
    QFETCH(QString, sexShown);
    QFETCH(QString, question);
    QTranslator language;
    QVERIFY(language.load(table));
    QCoreApplication::installTranslator(&language);
    // Takes the language out again on every way out. A failed check returns in the middle of the
    // function, and later tests compare English texts.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&language); });
    const QString path = writeFile(QStringLiteral("language.csv"),
        "name,species,birthday,sex,\nRex," + species + ",2019-03-04," + sex
            + "\n" OLDER_HEADINGS "2024-06-07 08:00:00 ,99,99,N,,,\n");
    selectPet(m_mimi);
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    // The caller owns the cell made by cellForRowAtIndex(), so the unique_ptr deletes it.
    std::unique_ptr<QWidget> row(dialog.cellForRowAtIndex(0));
    auto *cell = qobject_cast<UITableViewCellCommon4Column *>(row.get());
    QVERIFY(cell);
    QCOMPARE(cell->text(1), speciesShown);
    QCOMPARE(cell->text(3), sexShown);
    // The file itself is taken as it stands.
    QCOMPARE(dialog.pets().at(0).toObject().value("species").toString(), QString::fromUtf8(species));
    // The translation is made for showing only. The data keep the file's words.
    QCOMPARE(dialog.pets().at(0).toObject().value("sex").toString(), QString::fromUtf8(sex));

    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ExitConfirmDialog *asked = nullptr;
    QTRY_VERIFY((asked = shownQuestion()));
    QCOMPARE(asked->text(), question);
    if (QByteArray(QTest::currentDataTag()) == "English file, Korean screen") {
        dialog.grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_pet_ko.png"));
        asked->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_question_ko.png"));
    }
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(100);
    QCOMPARE(sent("uploadData").size(), 0);
}

// Several data rows share the same long names, so a pet is made once and remembered. It gets one
// reading, since an export without any would write no file. If either step fails nothing is
// remembered and the result is empty, which the tests check for.
QString TestExchangeFlows::longNamedPet(const QString &name)
{
    if (!m_longNamedPets.contains(name)) {
        const QString pet = addPet(name);
        const QJsonObject reply = seed::upload(
            m_agent, { seed::reading(pet, QStringLiteral("120"), QStringLiteral("2024-05-01T08:00:00+09:00")) });
        if (!pet.isEmpty() && AgentProcess::code(reply).isEmpty())
            m_longNamedPets.insert(name, pet);
    }
    return m_longNamedPets.value(name);
}

void TestExchangeFlows::exportWritesLongNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    // The longest names the agent keeps have 100 characters.
    const QList<QPair<const char *, QString>> names { { "30 Korean", LongNames::korean(30) },
        { "74 Korean", LongNames::korean(74) }, { "100 Korean", LongNames::korean(100) },
        { "100 Latin", LongNames::latin(100) } };
    for (const auto &name : names) {
        QTest::addRow("%s, CSV", name.first) << name.second << 2 << ".csv";
        QTest::addRow("%s, XLS", name.first) << name.second << 1 << ".xls";
    }
}

// The file is written, under a name of at most 255 bytes of whole UTF-8
// characters that starts with the pet's name.
void TestExchangeFlows::exportWritesLongNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, suffix);
    const QString pet = longNamedPet(name);
    QVERIFY(!pet.isEmpty());
    selectPet(pet);
    const QString path = exportFile(type);
    QVERIFY2(!path.isEmpty(), "the export did not end as written");
    const QString fileName = QFileInfo(path).fileName();
    // Qt reads a broken UTF-8 sequence in a name as U+FFFD.
    QVERIFY(!fileName.contains(QChar::ReplacementCharacter));
    // The limit is on bytes, not on characters, so the name is measured in the form it has on
    // disk.
    QVERIFY2(QFile::encodeName(fileName).size() <= 255, qPrintable(fileName));
    QVERIFY2(fileName.endsWith(QStringLiteral("_Glucose Report") + suffix), qPrintable(fileName));
    QVERIFY2(fileName.startsWith(name.left(30)), qPrintable(fileName));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Only the file's name may be shortened. Inside the file the pet's name stands in full.
    QVERIFY(written.readAll().contains(name.toUtf8()));
}

void TestExchangeFlows::importQuestionShowsNameStarts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("species");
    // Goes beyond the 100 characters the agent keeps, because the name comes from a file, and a
    // file can hold a name of any length.
    const QList<QPair<const char *, QString>> names { { "short", QStringLiteral("Rex") },
        { "30 Korean", LongNames::korean(30) }, { "74 Korean", LongNames::korean(74) },
        { "120 Korean", LongNames::korean(120) }, { "200 Latin", LongNames::latin(200) } };
    for (const char *language : { "en_US", "ko_KR" }) {
        for (const auto &name : names)
            QTest::addRow("%s, %s", name.first, language) << language << name.second << "Dog";
        QTest::addRow("long species, %s", language) << language << LongNames::korean(74) << LongNames::korean(40);
    }
}

// The question before readings go to another pet quotes the file's pet and
// the current one: each shows its start, whole or followed by "…", and no
// line of the question is wider than the dialog, nor the question taller.
void TestExchangeFlows::importQuestionShowsNameStarts()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, species);
    const QChar ellipsis(0x2026);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    const QString current = LongNames::korean(100);
    selectPet(longNamedPet(current));
    const QString path = writeFile(QStringLiteral("question.csv"),
        "name,species,birthday,sex,\n" + name.toUtf8() + "," + species.toUtf8()
            + ",2019-03-04,Male\n" OLDER_HEADINGS "2024-06-07 08:00:00 ,99,99,N,,,\n");
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ExitConfirmDialog *asked = nullptr;
    QTRY_VERIFY((asked = shownQuestion()));
    // Closes the question even when one of the checks below fails. It would otherwise stay on
    // screen, and the next test's search for a visible question would find this one.
    const auto close = qScopeGuard([&] { asked->on_cancelButton_clicked(); });
    const QString question = asked->text();
    // A name that fits must appear whole; of a longer one at least the first five characters have
    // to be there, followed somewhere by an ellipsis.
    for (const QString &quoted : { name, current }) {
        if (question.contains(quoted))
            continue;
        QVERIFY2(question.contains(quoted.left(5)), qPrintable(question));
        QVERIFY2(question.contains(ellipsis), qPrintable(question));
    }
    // A species no export writes stands as the file has it, as far as it fits.
    if (species != QLatin1String("Dog"))
        QVERIFY2(question.contains(species.left(2)) && question.count(ellipsis) == 3, qPrintable(question));

    // Laid out as the dialog's label wraps it, word by word.
    auto *label = asked->findChild<QLabel *>(QStringLiteral("textLabel"));
    QVERIFY(label && label->wordWrap());
    const int width = label->contentsRect().width();
    // The layout is done a second time here, with the label's font, width and word wrap, because a
    // label does not tell how wide its lines turned out.
    QTextLayout layout(question, label->font());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
        line.setLineWidth(width);
        // Word wrap breaks only between words. One long word without a space makes a line wider
        // than the label, which would then be cut at both ends.
        QVERIFY2(line.naturalTextWidth() <= width,
            qPrintable(
                QStringLiteral("a line of %1 px in %2 px: %3").arg(line.naturalTextWidth()).arg(width).arg(question)));
    }
    layout.endLayout();
    QVERIFY2(label->heightForWidth(width) <= label->height(),
        qPrintable(QStringLiteral("%1 lines in %2 px").arg(lines).arg(label->height())));

    if (QByteArray(QTest::currentDataTag()) == "120 Korean, ko_KR")
        asked->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_question_long_name_ko.png"));
    if (QByteArray(QTest::currentDataTag()) == "200 Latin, en_US")
        asked->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_question_long_name_en.png"));
}

void TestExchangeFlows::importTableShowsWholeSex_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("sex");
    QTest::addColumn<QString>("name");
    for (const char *language : { "en_US", "ko_KR" }) {
        // Takes each sex plain and neutered. The neutered forms carry a mark behind the word and
        // are the longest texts the column has to hold.
        for (const char *sex : { "M", "F", "MN", "FS" }) {
            QTest::addRow("%s, %s, short", sex, language) << language << QByteArray(sex) << QStringLiteral("Rex");
            QTest::addRow("%s, %s, 74 Korean", sex, language) << language << QByteArray(sex) << LongNames::korean(74);
        }
        QTest::addRow("200 Latin, %s", language) << language << QByteArray("FS") << LongNames::latin(200);
    }
}

// The found pet's row: every column lies under its heading, the sex shows
// whole, neutered mark and all, and the name shows its start. The headings,
// the species and the date of birth show whole and clear of the grid lines
// beside them, and the period's two boxes show their whole border.
void TestExchangeFlows::importTableShowsWholeSex()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, sex);
    QFETCH(QString, name);
    const QChar ellipsis(0x2026);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    // The species is Cat and the sex is the stored code, so what the column shows is the
    // translated word and not the file's text.
    const QString path = writeFile(QStringLiteral("table.csv"),
        "name,species,birthday,sex,\n" + name.toUtf8() + ",Cat,2019-03-04," + sex
            + "\n" OLDER_HEADINGS "2024-06-07 08:00:00 ,99,99,N,,,\n");
    DataLoadView dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(readFile(dialog, path));
    UITableView *list = dialog.findChild<UITableView *>();
    QVERIFY(list);
    QTRY_VERIFY(list->cellAtRow(0));
    auto *row = qobject_cast<UITableViewCommonColumns *>(list->cellAtRow(0));
    auto *header = qobject_cast<UITableViewCommonColumns *>(list->headerView());
    QVERIFY(row && header);
    QTRY_VERIFY(row->isVisible() && row->width() > 0);
    // Whole, with a blank of at least two pixels on either side.
    const auto clearRoom = [](const QLabel *label) { return label->contentsRect().width() - 2 * label->margin() - 4; };
    for (int c = 0; c < 4; ++c) {
        const QLabel *cell = row->columnLabel(c);
        const QLabel *heading = header->columnLabel(c);
        // Cell and heading are in different parent widgets, so their left edges can be compared
        // only after both are mapped to the dialog.
        QCOMPARE(cell->mapTo(&dialog, QPoint()).x(), heading->mapTo(&dialog, QPoint()).x());
        QCOMPARE(cell->width(), heading->width());
        const int needed = heading->fontMetrics().horizontalAdvance(heading->text());
        QVERIFY2(!heading->text().isEmpty() && header->shownText(c) == heading->text() && needed <= clearRoom(heading),
            qPrintable(QStringLiteral("heading \"%1\" shown as \"%2\" needs %3 px, has %4")
                           .arg(heading->text(), header->shownText(c))
                           .arg(needed)
                           .arg(clearRoom(heading))));
        // Species and date of birth have to show whole like the headings. The name may be
        // shortened and is treated below, and the sex needs no blank beside it.
        if (c == 1 || c == 2)
            QVERIFY2(row->shownText(c) == cell->text()
                    && cell->fontMetrics().horizontalAdvance(cell->text()) <= clearRoom(cell),
                qPrintable(QStringLiteral("\"%1\" shown as \"%2\"").arg(cell->text(), row->shownText(c))));
    }
    const QLabel *sexLabel = row->columnLabel(3);
    const QString sexText = sexLabel->text();
    QVERIFY2(!sexText.isEmpty() && !row->shownText(3).contains(ellipsis), qPrintable(row->shownText(3)));
    if (sex == "MN" || sex == "FS")
        QVERIFY2(sexText.contains(language == QLatin1String("ko_KR") ? QString::fromUtf8("(중성화)") : "(N.)"),
            qPrintable(sexText));
    QVERIFY2(
        sexLabel->fontMetrics().horizontalAdvance(sexText) <= sexLabel->contentsRect().width() - 2 * sexLabel->margin(),
        qPrintable(QStringLiteral("%1 in %2 px").arg(sexText).arg(sexLabel->width())));

    const QLabel *nameLabel = row->columnLabel(0);
    QCOMPARE(nameLabel->text(), name);
    const QString shown = row->shownText(0);
    QVERIFY2(nameLabel->fontMetrics().horizontalAdvance(shown)
            <= nameLabel->contentsRect().width() - 2 * nameLabel->margin(),
        qPrintable(shown));
    // Either the whole name, or a beginning of it with the ellipsis as last character. More than
    // three characters means that at least three letters of the name are left, enough to recognise
    // it.
    QVERIFY(shown == name || (shown.endsWith(ellipsis) && name.startsWith(shown.chopped(1)) && shown.size() > 3));

    for (const char *boxName : { "startdate", "enddate" }) {
        auto *box = dialog.findChild<QLineEdit *>(QLatin1String(boxName));
        QVERIFY(box && box->isVisible() && !box->text().isEmpty());
        // The form caps its height: what the style draws must fit under the
        // cap, as under a window that lays the dialog out to it.
        const int needed = box->sizeHint().height();
        QVERIFY2(needed <= box->height() && needed <= box->maximumHeight(),
            qPrintable(QStringLiteral("%1 drawn %2 px high in %3 px, at most %4")
                           .arg(QLatin1String(boxName))
                           .arg(needed)
                           .arg(box->height())
                           .arg(box->maximumHeight())));
    }

    const QByteArray tag = QTest::currentDataTag();
    if (tag == "FS, ko_KR, 74 Korean")
        dialog.grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_long_name_ko.png"));
    if (tag == "200 Latin, en_US")
        dialog.grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_long_name_en.png"));
}

void TestExchangeFlows::noReplyEndsTheExport_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("CSV") << 2;
    QTest::newRow("XLS") << 1;
    // For the report types the dialog also asks for the readings before it draws anything, so a
    // lost reply ends them in the same way.
    QTest::newRow("PDF data check") << 4;
}

void TestExchangeFlows::noReplyEndsTheExport()
{
    QFETCH(int, type);
    holdAllButSpan();
    QPointer<DataSendView> dialog = new DataSendView(type, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    QTRY_COMPARE(heldCount(), 1);
    // An error status without a body is how the application sees an agent that gave no answer.
    m_proxy.respond(takeLastHeld(), 500, QByteArray());
    QTRY_COMPARE(lastBalloonText(), QStringLiteral("No response from server."));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // After a failure the user must be able to try again at once: no overlay over the dialog and
    // the button enabled.
    QVERIFY(dialog->exportButtonWidget()->isEnabled());
    m_proxy.holdIf = nullptr;
    delete dialog.data();
}

void TestExchangeFlows::unwritableFileIsAFailedExport_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("ko_KR") << "ko_KR";
}

// The folder goes while the file is written: the dialog stays and says to
// choose another folder with Browse. Its balloon comes to rest clear of the
// folder row and the format choices, so Browse takes the click at once.
void TestExchangeFlows::unwritableFileIsAFailedExport()
{
    QFETCH(QString, language);
    const Language shown(language);
    QVERIFY(shown.loaded());
    clearBalloons();
    QTemporaryDir folder;
    Settings::instance()->setRecentExportPath(folder.path());
    const QString doomed = folder.path();
    // Deletes the folder when the agent has answered, which is after the dialog has accepted the
    // folder and before it writes the file. Deleting it earlier would meet the check for a folder
    // that does not exist instead.
    m_tamper = [doomed](const QJsonObject &command, QJsonObject &) {
        if (command.value("cmd").toString() == QLatin1String("getGlucosedata"))
            QDir(doomed).removeRecursively();
    };
    QPointer<DataSendView> dialog = new DataSendView(1, nullptr, nullptr, -1);
    // Removes the dialog and points the setting back at the shared folder, also when a check
    // fails. The deleted folder would otherwise remain the place for the next export.
    const auto done = qScopeGuard([this, &dialog] {
        delete dialog.data();
        Settings::instance()->setRecentExportPath(m_folder.path());
    });
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    // Looks the message up in the language of the row, with the folder written as the platform
    // writes paths. For English the result is compared with the literal wording as well.
    const QString said = QCoreApplication::translate("DataSendView", "DATA_EXPORT_FILE_WRITE_FAIL_FOLDER_POPUP")
                             .arg(QDir::toNativeSeparators(doomed));
    if (language == QLatin1String("en_US"))
        QCOMPARE(said, notWrittenIn(doomed));
    QTRY_COMPARE(lastBalloonText(), said);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!QDir(doomed).exists());

    UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
    QCOMPARE(balloon->window(), dialog.data());
    QWidget *row = dialog->findChild<QWidget *>(QStringLiteral("filePathWidget"));
    QWidget *formats = dialog->findChild<QWidget *>(QStringLiteral("fileFormatWidget"));
    QVERIFY(row && formats);
    const auto areaOf = [&dialog](const QWidget *w) { return QRect(w->mapTo(dialog.data(), QPoint()), w->size()); };
    // True when the topmost widget at the middle of w is w itself or a part of it, which means
    // that a click there arrives.
    const auto reaches = [&dialog, &areaOf](QWidget *w) {
        QWidget *hit = dialog->childAt(areaOf(w).center());
        return hit && (hit == w || w->isAncestorOf(hit));
    };
    // Once it has slid in from above the dialog.
    QTRY_VERIFY2(balloon->y() >= 0 && !balloon->geometry().intersects(areaOf(row))
            && !balloon->geometry().intersects(areaOf(formats)) && reaches(dialog->folderButtonWidget())
            && reaches(dialog->fileTypeWidget()),
        qPrintable(placeOf(balloon)));
    QVERIFY(balloon->isVisible());
    QVERIFY(balloon->geometry().bottom() <= dialog->height());
    dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/export_write_failed_") + language + ".png");
}

void TestExchangeFlows::failedExportClosesItsOwnOverlay_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("CSV") << 2;
    QTest::newRow("XLS") << 1;
}

void TestExchangeFlows::failedExportClosesItsOwnOverlay()
{
    QFETCH(int, type);
    QTemporaryDir folder;
    Settings::instance()->setRecentExportPath(folder.path());
    const auto reset = qScopeGuard([this] { Settings::instance()->setRecentExportPath(m_folder.path()); });
    holdAllButSpan();
    QPointer<DataSendView> dialog = new DataSendView(type, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    QTRY_COMPARE(heldCount(), 1);
    // Taking the export's request out of the list makes room: when the count is 1 again, the held
    // request is the other operation's.
    const TinyHttpServer::Request readings = takeLastHeld();
    // Another operation's request goes out while the export runs and is
    // still out when the export fails.
    auto *other = new SLObject();
    other->sendJsonCmd(QJsonObject { { "ver", "1.0" }, { "cmd", "getOwnerslist" }, { "data", QJsonArray() } });
    QTRY_COMPARE(heldCount(), 1);
    const TinyHttpServer::Request later = takeLastHeld();
    // The overlay opened last belongs to the second request. It is of another style than the
    // export's progress ring, and that is how the two are told apart below.
    QPointer<UIAlertView> otherOverlay = UIAlertView::liveOverlays().last();
    QVERIFY(otherOverlay && otherOverlay->style() != UIAlertView::ProgressRing);
    // The folder has to be gone before the readings are let through, as the file is written right
    // after they arrive.
    QVERIFY(QDir(folder.path()).removeRecursively());
    m_proxy.forward(readings);
    QTRY_COMPARE(lastBalloonText(), notWrittenIn(folder.path()));
    QVERIFY(dialog && dialog->isVisible());
    // The export's progress overlay is gone; the other request's stays up
    // until its own reply.
    for (UIAlertView *overlay : UIAlertView::liveOverlays())
        QVERIFY(overlay->style() != UIAlertView::ProgressRing);
    // Closing whatever overlay is on top would have closed this one, and the window would take
    // clicks while a request is still out.
    QVERIFY(otherOverlay && UIAlertView::liveOverlays().contains(otherOverlay.data()));
    m_proxy.holdIf = nullptr;
    // Only the reply to the second request may end the second overlay.
    m_proxy.forward(later);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    delete dialog.data();
}

void TestExchangeFlows::emptyPeriodSaysNoData()
{
    const QDate from(2020, 1, 1), to(2020, 1, 3);
    // One file of readings and one report with pictures, as the two kinds find out in different
    // ways that there is nothing to write.
    for (int type : { 2, 3 }) {
        clearBalloons();
        QPointer<DataSendView> dialog = new DataSendView(type, &from, &to, 8);
        dialog->show();
        dialog->on_click_export();
        QTRY_COMPARE(lastBalloonText(), QStringLiteral("There is no glucose data."));
        QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->exportButtonWidget()->isEnabled());
        delete dialog.data();
    }
}

void TestExchangeFlows::reportExportWritesPages()
{
    for (int type : { 3, 4 }) {
        clearBalloons();
        QTemporaryDir folder;
        Settings::instance()->setRecentExportPath(folder.path());
        QPointer<DataSendView> dialog = new DataSendView(type, nullptr, nullptr, -1);
        dialog->show();
        dialog->on_click_period_all();
        dialog->on_click_export();
        // A minute, because a report draws its views and saves them page by page, which takes long
        // on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 60000);
        QCOMPARE(lastBalloonText(), QString());
        const QStringList files
            = QDir(folder.path())
                  .entryList({ type == 3 ? QStringLiteral("*.jpg") : QStringLiteral("*.pdf") }, QDir::Files);
        // As pictures a report gives a file for each page, at least five of them here; as PDF it
        // is a single file.
        QVERIFY(type == 3 ? files.size() >= 5 : files.size() == 1);
        for (const QString &name : files)
            QVERIFY(QFileInfo(folder.filePath(name)).size() > 0);
        delete dialog.data();
    }
    Settings::instance()->setRecentExportPath(m_folder.path());
}

void TestExchangeFlows::reportFromNoDataWritesNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("another program's JSON") << QByteArray(R"({"status":"ok"})");
    QTest::newRow("the agent cannot open its database") << QByteArray(R"({"return":{"code":"db001"}})");
}

// A report view whose load brought no data (an answer that is no agent's, or
// the agent's own failure) ends the export: no file passes for a report of a
// pet without readings.
void TestExchangeFlows::reportFromNoDataWritesNothing()
{
    QFETCH(QByteArray, answer);
    clearBalloons();
    QTemporaryDir folder;
    Settings::instance()->setRecentExportPath(folder.path());
    const auto reset = qScopeGuard([this] {
        m_tamper = nullptr;
        Settings::instance()->setRecentExportPath(m_folder.path());
    });
    const QJsonObject replaced = QJsonDocument::fromJson(answer).object();
    // Replaces just the answer to getTrendgraph. The other commands are answered as usual, so the
    // export gets past its first look at the readings and fails only while a report view loads.
    m_tamper = [replaced](const QJsonObject &command, QJsonObject &reply) {
        if (command.value("cmd").toString() == QLatin1String("getTrendgraph"))
            reply = replaced;
    };
    QPointer<DataSendView> dialog = new DataSendView(4, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    dialog->on_click_export();
    QTRY_VERIFY_WITH_TIMEOUT(!lastBalloonText().isEmpty(), 60000);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(QDir(folder.path()).entryList({ QStringLiteral("*.pdf") }, QDir::Files), QStringList());
    delete dialog.data();
}

void TestExchangeFlows::allDataShowsThePeriodItExports_data()
{
    QTest::addColumn<bool>("fromReport");
    QTest::newRow("from the data page") << false;
    // The report screen hands over its own dates, today's when it has shown nothing.
    QTest::newRow("from the report screen") << true;
}

// After an export of all data, another owner and pet: the dialog opens on
// "All Data" again, its period reads the span of that pet's readings, and
// the file holds exactly the readings of that period.
void TestExchangeFlows::allDataShowsThePeriodItExports()
{
    QFETCH(bool, fromReport);
    VetData *vet = VetData::instance();
    // Finds an owner's row by name, because a row number is no lasting key. The result of -1 means
    // that the list has not got that owner yet, which the waiting check below uses.
    const auto ownerRow = [vet](const QString &name) {
        for (int row = 0; row < vet->ownerCount(); ++row) {
            if (vet->ownersList().value(QStringLiteral("owner%1").arg(row)).toObject().value("owner_name").toString()
                == name)
                return row;
        }
        return -1;
    };
    // Static, so that the second data row finds the owner and pet of the first. Adding them again
    // would make a second Bo.
    static QString toby;
    if (toby.isEmpty()) {
        const QString owner = seed::addOwner(m_agent, QStringLiteral("Bo"));
        toby = seed::addPet(m_agent, owner, QStringLiteral("Toby"), QStringLiteral("Dog"));
        for (const char *time :
            { "2023-02-10T12:00:00+09:00", "2023-05-20T09:30:00+09:00", "2023-08-01T18:00:00+09:00" }) {
            const QJsonObject reply = m_agent.command(QStringLiteral("addGlucose"),
                { { "pet_idx", toby }, { "glucose_data", "120" }, { "glucose_unit", "mg/dL" }, { "time", time },
                    { "manual", "Y" } });
            QVERIFY2(AgentProcess::code(reply).isEmpty(), qPrintable(AgentProcess::code(reply)));
        }
        vet->getOwnersList();
        QTRY_VERIFY(ownerRow(QStringLiteral("Bo")) >= 0);
    }
    // Puts the owner Ann and the pet Coco back whatever happens in between. The pet list of the
    // new owner arrives later than the choice, so it waits until Coco is listed; selectPet() would
    // fail on the old list.
    const auto backToAnn = qScopeGuard([&] {
        vet->setCurrentOwnerIndex(ownerRow(QStringLiteral("Ann")));
        const auto listsCoco = [&] {
            for (const QJsonValue &pet : vet->petsList()) {
                if (pet.toObject().value("pet_idx").toString() == m_coco)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(listsCoco());
        selectPet(m_coco);
    });

    // An export of all data leaves its period behind in the settings. The dialog opened next
    // starts from that, but must not take over the dates that belonged to Coco.
    QVERIFY(!exportFile(2).isEmpty());
    QCOMPARE(Settings::instance()->getRecentExportDuration(), 20000);
    vet->setCurrentOwnerIndex(ownerRow(QStringLiteral("Bo")));
    QTRY_COMPARE(vet->petCount(), 1);
    selectPet(toby);

    QTemporaryDir folder;
    Settings::instance()->setRecentExportPath(folder.path());
    const auto resetPath = qScopeGuard([this] { Settings::instance()->setRecentExportPath(m_folder.path()); });
    const QDate today = QDate::currentDate();
    // Today's dates stand for what the report screen passes on. They must not narrow the period,
    // since "All Data" is the choice that counts.
    QPointer<DataSendView> dialog
        = fromReport ? new DataSendView(2, &today, &today, 7) : new DataSendView(2, nullptr, nullptr, -1);
    dialog->show();
    QList<UiHIconTextButton *> periods = dialog->periodButtons();
    // The last button is "All Data", and it has to be the only one selected.
    QVERIFY(periods.last()->isSelected());
    for (int i = 0; i + 1 < periods.size(); ++i)
        QVERIFY(!periods.at(i)->isSelected());
    // The dates appear only when the agent has answered the span read, so the first is waited for.
    // They are the days of the pet's first and last reading.
    QTRY_COMPARE(dialog->calendarWidget()->fromDate(), QDate(2023, 2, 10));
    QCOMPARE(dialog->calendarWidget()->toDate(), QDate(2023, 8, 1));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    if (fromReport)
        dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_export_all_data.png"));

    dialog->on_click_export();
    QTRY_VERIFY(!dialog);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(folder.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList days;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Recognises a reading's line by the dashes of its date, at positions 4 and 7. The
        // headings and the pet's line have no dashes there.
        if (line.size() > 10 && line.at(4) == '-' && line.at(7) == '-')
            days << QString::fromLatin1(line.left(10));
    }
    // All three readings are in the file, newest first, both ends of the period included.
    QCOMPARE(days, QStringList({ "2023-08-01", "2023-05-20", "2023-02-10" }));
}

// The span of "All Data" answered after the user chose another period
// leaves that period as it is.
void TestExchangeFlows::lateSpanLeavesALaterChoice()
{
    // The reverse of holdAllButSpan(): only the span read is kept waiting, the rest passes.
    m_proxy.holdIf = [](const QJsonObject &command) { return isSpanRead(command); };
    QPointer<DataSendView> dialog = new DataSendView(2, nullptr, nullptr, -1);
    dialog->show();
    dialog->on_click_period_all();
    QTRY_VERIFY(!m_proxy.requests.isEmpty());
    dialog->on_click_period_7();
    const QDate from = dialog->calendarWidget()->fromDate(), to = dialog->calendarWidget()->toDate();
    // Six days between the first and the last make seven days with both ends counted.
    QCOMPARE(from.daysTo(to), 6);
    m_proxy.holdIf = nullptr;
    // Works on a copy and empties the list first, because forwarding lets events run and the proxy
    // may add to its list meanwhile.
    const QList<TinyHttpServer::Request> held = m_proxy.requests;
    m_proxy.requests.clear();
    for (const TinyHttpServer::Request &request : held)
        m_proxy.forward(request);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    // The late answer has arrived by now. If the dialog applied it without asking which period is
    // chosen, these dates would have jumped to the pet's whole span.
    QCOMPARE(dialog->calendarWidget()->fromDate(), from);
    QCOMPARE(dialog->calendarWidget()->toDate(), to);
    QVERIFY(dialog->periodButtons().at(2)->isSelected());
    delete dialog.data();
}

void TestExchangeFlows::exportRequestCarriesPeriod_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("command");
    QTest::newRow("CSV") << 2 << "getGlucosedata";
    QTest::newRow("PDF") << 4 << "getLogbook1";
}

// 1 to 3 January: the agent is asked up to the start of 4 January.
void TestExchangeFlows::exportRequestCarriesPeriod()
{
    QFETCH(int, type);
    QFETCH(QString, command);
    const QDate from(2024, 1, 1), to(2024, 1, 3);
    QPointer<DataSendView> dialog = new DataSendView(type, &from, &to, 8);
    dialog->show();
    // Dates given from outside with this last argument match none of the fixed periods, so no
    // button may look chosen.
    for (UiHIconTextButton *button : dialog->periodButtons())
        QVERIFY(!button->isSelected());
    dialog->on_click_export();
    QTRY_COMPARE(sent(command).size(), 1);
    const QJsonObject params = sent(command).first().value("data").toArray().at(0).toObject();
    QCOMPARE(params.value("from_date").toString(), QStringLiteral("2024-01-01T00:00:00+09:00"));
    // The end is the first moment that no longer belongs to the period. With the start of 3
    // January the readings of that whole day would be missing.
    QCOMPARE(params.value("to_date").toString(), QStringLiteral("2024-01-04T00:00:00+09:00"));
    QCOMPARE(params.value("pet_idx").toString(), m_coco);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    delete dialog.data();
}

void TestExchangeFlows::importShowsRefusedReadings()
{
    const QString path = writeFile(QStringLiteral("refused.csv"),
        "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Female(N.)\n" OLDER_HEADINGS
        "2024-06-01 08:00:00 ,abc,abc,N,,bad value,\n"
        "2024-06-01 09:00:00 ,130,130,N,,fine,\n");
    std::unique_ptr<DataLoadView> dialog(importInto(m_coco, path, false));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->uploadCounts().added, 1);
    QCOMPARE(dialog->uploadCounts().refused, 1);
    const QString named = QStringLiteral("1 reading was refused: line 4 (value out of range or not a number).");
    QCOMPARE(lastBalloonText(), "Not every reading was stored. " + named);
    QVERIFY(dialog->resultView()->resultText().contains(QLatin1String("Refused: 1")));
    QVERIFY(dialog->resultView()->resultText().contains(named));
    QCOMPARE(sent("uploadData").size(), 1);
    const QJsonArray data = sent("uploadData").first().value("data").toArray();
    // The unreadable value goes up like any other. It is the agent that judges values, and the
    // import names what it refused.
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).toObject().value("pet_idx").toString(), m_coco);
}

void TestExchangeFlows::importWithoutPetCannotUpload()
{
    const QString path = writeFile(QStringLiteral("nopet.csv"),
        "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" OLDER_HEADINGS "2024-06-02 08:00:00 ,99,99,N,,,\n");
    // init() selects Coco again before the next test, so this needs no undoing.
    VetData::instance()->clearCurrentPet();
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QCOMPARE(dialog.readingCount(), 1);
    QVERIFY(!dialog.uploadButton()->isEnabled());
    // Calls the handler directly, past the disabled button. The handler itself must refuse too, or
    // readings would go up without a pet.
    dialog.on_click_uploadGlucoseData();
    QCOMPARE(sent("uploadData").size(), 0);
}

void TestExchangeFlows::importMessages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // the file is made this large (sparse), 0 to leave it
    QTest::addColumn<QString>("balloon");
    QTest::addColumn<int>("readings");
    const QByteArray heading = "name,species,birthday,sex,\nCoco,Dog,x,Male\n" OLDER_HEADINGS;
    const QString failed = QStringLiteral("Failed to import data. ");
    // A reading line with every field of the headings.
    const QByteArray whole = "2024-06-03 08:00:00 ,99,99,N" + QByteArray(15, ',') + '\n';
    QTest::newRow("empty CSV") << "empty.csv" << QByteArray() << qint64(0)
                               << failed + "The file is not a Kanoro export." << 0;
    QTest::newRow("not XML") << "text.xls" << QByteArray("a,b,c\n") << qint64(0)
                             << failed + "The file is not a Kanoro export." << 0;
    QTest::newRow("unknown suffix") << "notes.txt" << QByteArray("x") << qint64(0)
                                    << failed + "The file is not a Kanoro export." << 0;
    // One megabyte over the limit of 256 MB. The file is given this size in the test without
    // writing that much.
    QTest::newRow("too large") << "huge.csv" << heading << qint64(257) * 1024 * 1024
                               << failed + "The file is larger than 256 MB." << 0;
    QTest::newRow("no file") << "" << QByteArray() << qint64(0) << failed + "The file could not be read." << 0;
    QTest::newRow("no readings") << "none.csv" << heading << qint64(0) << failed + "The file holds no readings." << 0;
    QTest::newRow("damaged CSV") << "damaged.csv"
                                 << heading + "2024-06-03 08:00:00 ,99,\nca" + QByteArray(1, '\0') + "\n"
                                 << qint64(0) << failed + "The file is damaged at line 5." << 0;
    // The XML breaks off with a row opened inside a cell. The parser gets as far as the fifth
    // line, and the message names that.
    QTest::newRow("damaged workbook")
        << "damaged.xml"
        << QByteArray("<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<Worksheet><Table><Row><Cell><Data>name</Data></Cell><Cell/><Cell><Data>species</Data>"
                      "</Cell></Row>\n<Row><Cell>\n<Row>")
        << qint64(0) << failed + "The file is damaged at line 5." << 0;
    QTest::newRow("unreadable dates") << "dates.csv" << heading + whole + "yesterday,98,\n20240603 08:00,97,\n"
                                      << qint64(0) << "2 lines were skipped. Lines 5 and 6: the time cannot be read."
                                      << 1;
    QTest::newRow("more lines than the message names")
        << "many.csv" << heading + whole + QByteArray("yesterday,98,\n").repeated(7) << qint64(0)
        << "7 lines were skipped. Lines 5, 6, 7, 8, 9 and 2 more: the time cannot be read." << 1;
    QTest::newRow("a line split by a comma")
        << "split.csv"
        << QByteArray(
               "name,species,birthday,sex,\nCoco,Dog,x,Male\ntime,org_glucose value(mg/dL),glucose "
               "value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,flag_fasting,"
               "flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,\n"
               "2024-06-03 08:00:00 ,99,99,N,,fine,,,,,,,,,,,,D,\n2024-06-04 08:00:00 ,98,98,N,,a, b,,,,,,,,,,,,D,\n")
        << qint64(0)
        << "1 line was skipped. Line 5: more fields than the headings, as a comma in a memo makes; put such a memo in "
           "quotes."
        << 1;
    // The value breaks off at 24 and there is no line end, so it might have been 240 or more. As
    // it is the only line, the file counts as failed.
    QTest::newRow("its only line cut")
        << "onlycut.csv"
        << QByteArray("name,species,birthday,sex,\nCoco,Dog,x,Male\ntime,org_glucose value(mg/dL),glucose "
                      "value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,flag_fasting,"
                      "flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,\n2024-06-03 08:00:00 ,24")
        << qint64(0) << failed + "1 line was skipped. Line 4: cut short, it has fewer fields than the headings." << 0;
    // The suffix is compared without regard to case. No balloon is expected, as nothing is wrong
    // with the file.
    QTest::newRow("capital suffix") << "UPPER.CSV" << heading + "2024-06-03 08:00:00 ,99,\n" << qint64(0) << "" << 1;
}

void TestExchangeFlows::importMessages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, balloon);
    QFETCH(int, readings);
    QString path = name.isEmpty() ? m_folder.filePath(QStringLiteral("missing.csv")) : writeFile(name, bytes);
    // Enlarging the file leaves a hole in it, so it takes hardly any room on the disk.
    if (size > 0)
        QVERIFY(QFile(path).resize(size));
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QCOMPARE(lastBalloonText(), balloon);
    QCOMPARE(dialog.readingCount(), readings);
    // Import can be pressed exactly when at least one reading was read.
    QCOMPARE(dialog.uploadButton()->isEnabled(), readings > 0);
    if (size > 0)
        QFile::remove(path);
}

// A file cut short in a copy: the line broken in the middle and the one cut
// at the end store nothing, and the message says where they are.
void TestExchangeFlows::cutLinesStoreNothing()
{
    const QString target = addPet("Cut copy");
    const QString path = writeFile(QStringLiteral("cut.csv"),
        "\xEF\xBB\xBFname,species,birthday,sex,\nCut copy,Dog,2019-03-04,Male\ntime,org_glucose value(mg/dL),"
        "glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,flag_fasting,"
        "flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,utc_offset,\n"
        "2025-12-14 06:00:00 ,120,120,SN-1234,,fine,,,,,,,,,,,,D,UTC+09:00,\n"
        "2025-12-14 07:01:00 ,24\n"
        "2,242,SN-1234,,,,,,,,,,,,,,D,UTC+09:00,\n"
        "2025-12-14 08:00:00 ,130,130,SN-1234,,,,,,,,,,,,,,D,UTC+09:00,\n"
        "2025-12-14 09:00:00 ,242,242,SN-1234,,\"Ate well, th");
    const QString message
        = QStringLiteral("3 lines were skipped. Lines 5, 6 and 8: cut short, it has fewer fields than the headings.");
    selectPet(target);
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QCOMPARE(lastBalloonText(), message);
    QCOMPARE(dialog.readingCount(), 2);
    // The file names the chosen pet, so the upload starts without a question.
    click(dialog.uploadButton());
    QTRY_VERIFY(dialog.isUploaded());
    QCOMPARE(dialog.uploadCounts().added, 2);
    // The balloon goes away after a while, so the result view repeats which lines are missing.
    QVERIFY2(dialog.resultView()->resultText().contains(message), qPrintable(dialog.resultView()->resultText()));
    const QJsonObject stored = readingsOf(target);
    QCOMPARE(stored.value("glucose").toObject().value("count").toString(), QStringLiteral("2"));
    QCOMPARE(stored.value("glucose0").toObject().value("glucose_data").toString(), QStringLiteral("120"));
    QCOMPARE(stored.value("glucose1").toObject().value("glucose_data").toString(), QStringLiteral("130"));
}

void TestExchangeFlows::changedFilesRefused_data()
{
    QTest::addColumn<QString>("file"); // in tests/exchange/data
    QTest::addColumn<QByteArray>("bytes"); // written when no file is named
    QTest::addColumn<QString>("balloon");
    const QString failed = QStringLiteral("Failed to import data. ");
    const QString order = QStringLiteral(" Keep the columns in the order of the export.");
    const QString resave = QStringLiteral(" Save it as CSV, UTF-8, with commas between fields.");
    QTest::newRow("CSV, memo moved after the offset")
        << "golden_mgdl_libreoffice_memo_moved.csv" << QByteArray()
        << failed + "Line 3 has the column \"exercise\" where \"memo\" belongs." + order;
    QTest::newRow("workbook, memo moved after the offset")
        << "golden_mgdl_libreoffice_memo_moved.xml" << QByteArray()
        << failed + "Line 3 has the column \"exercise\" where \"memo\" belongs." + order;
    QTest::newRow("CSV, a column inserted after the time")
        << "golden_mgdl_libreoffice_column_inserted.csv" << QByteArray()
        << failed + "Line 3 has the column \"note\" where \"org_glucose value(mg/dL)\" belongs." + order;
    QTest::newRow("CSV, the last columns removed")
        << QString()
        << QByteArray("name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\ntime,org_glucose value(mg/dL),"
                      "glucose value(mg/dL),manual,cs,memo\n2024-06-03 08:00:00 ,99,99,N,,walk\n")
        << failed + "Line 3 has no column \"exercise\" in its place." + order;
    QTest::newRow("CSV, \";\" between fields") << "golden_mgdl_libreoffice_semicolons.csv" << QByteArray()
                                               << failed + "The file has \";\" between its fields." + resave;
    QTest::newRow("CSV, tabs between fields") << "golden_mgdl_libreoffice_tabs.csv" << QByteArray()
                                              << failed + "The file has tabs between its fields." + resave;
    QTest::newRow("diary, tabs between fields")
        << "diary_tabs_libreoffice.csv" << QByteArray() << failed + "The file has tabs between its fields." + resave;
    QTest::newRow("CSV, UTF-16") << "golden_mgdl_libreoffice_utf16.csv" << QByteArray()
                                 << failed + "The file is not UTF-8 text (line 1)." + resave;
    QTest::newRow("CSV, Korean code page") << "golden_mgdl_libreoffice_cp949.csv" << QByteArray()
                                           << failed + "The file is not UTF-8 text (line 10)." + resave;
    // Workbooks of the formats that are zip files.
    const QString zipped = failed
        + "The file is a workbook saved as .xlsx or .ods, which Kanoro does not read. Save it as CSV, UTF-8, with "
          "commas between fields, or as XML Spreadsheet 2003 (in LibreOffice: Microsoft Excel 2003 XML).";
    QTest::newRow("saved as .xlsx") << "golden_mgdl_libreoffice.xlsx" << QByteArray() << zipped;
    QTest::newRow("saved as .ods") << "golden_mgdl_libreoffice.ods" << QByteArray() << zipped;
    // The time column shown in the locale's short form (a two-digit year) or as a time of day.
    const QString times = failed
        + "The times in the file are not in the export's form yyyy-mm-dd hh:mm:ss, so their moments cannot be read "
          "for sure. In the spreadsheet, format the time column as yyyy-mm-dd hh:mm:ss (Format Cells), then save the "
          "file again.";
    QTest::newRow("CSV, American short dates") << "golden_mgdl_libreoffice_short_dates.csv" << QByteArray() << times;
    QTest::newRow("CSV, Brazilian short dates")
        << "golden_mgdl_libreoffice_short_dates_pt_BR.csv" << QByteArray() << times;
    QTest::newRow("CSV, Korean short dates") << "golden_mgdl_libreoffice_short_dates_ko.csv" << QByteArray() << times;
    QTest::newRow("workbook, Korean short dates")
        << "golden_mgdl_libreoffice_short_dates_ko.xml" << QByteArray() << times;
    QTest::newRow("CSV, German times of day")
        << "golden_mgdl_libreoffice_time_of_day_de_DE.csv" << QByteArray() << times;
    QFile xlsx(TestPaths::source(QStringLiteral("tests/exchange/data/golden_mgdl_libreoffice.xlsx")));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    // The same bytes under a name ending in .csv: the content shows that it is a zip file, and the
    // advice must be the same as under the right suffix.
    QTest::newRow("saved as .xlsx, named .csv") << QString() << xlsx.readAll() << zipped;
    // Two pets' exports one below the other: none of the second pet's
    // readings goes to the pet chosen, and neither do the first's.
    const QString twoPets = failed
        + "The file holds the readings of more than one pet: those of \"Coco, Jr.\", and from line %1 on those of "
          "\"Nabi\". Import each pet's own export into that pet.";
    QFile ours(TestPaths::source(QStringLiteral("tests/exchange/data/golden_mgdl.csv")));
    QVERIFY(ours.open(QIODevice::ReadOnly));
    const QByteArray first = ours.readAll();
    // The second export is the first with only the pet's line changed, so everything but the name
    // would pass as one file. The %1 is the line at which the second one begins.
    QTest::newRow("CSV, two pets' exports")
        << QString() << first + QByteArray(first).replace("\"Coco, Jr.\",Dog", "Nabi,Cat") << twoPets.arg(15);
    QTest::newRow("workbook, two pets' exports")
        << "golden_mgdl_libreoffice_two_pets.xml" << QByteArray() << twoPets.arg(14);
    // The other pet's export pasted without its first line, or from its
    // reading headings on, where nothing names its pet.
    QTest::newRow("CSV, another pet's export without its first line")
        << "golden_mgdl_libreoffice_two_pets_without_first_line.csv" << QByteArray() << twoPets.arg(15);
    QTest::newRow("workbook, another pet's export without its first row")
        << "golden_mgdl_libreoffice_two_pets_without_first_line.xml" << QByteArray() << twoPets.arg(14);
    const QString notNamed = failed
        + "The file holds the readings of \"Coco, Jr.\", and from line %1 on another export whose pet's name is "
          "missing, so that they may be another pet's. Import each pet's own export, whole, into that pet.";
    // Another pet's diary pasted below the first, saved again by LibreOffice.
    QTest::newRow("diary, another pet's below") << "diary_libreoffice_two_pets.csv" << QByteArray()
                                                << failed
            + "The file holds the readings of more than one pet: those of \"Bori\", and from line 8 on those of "
              "\"Mimi\". Import each pet's diary on its own.";
    // Nothing in the second part names a pet, so the message can say only that the readings may be
    // another's. Such a part is refused all the same.
    QTest::newRow("CSV, another export from its reading headings on")
        << "golden_mgdl_libreoffice_two_pets_from_headings.csv" << QByteArray() << notNamed.arg(15);
    QTest::newRow("workbook, another export from its reading headings on")
        << "golden_mgdl_libreoffice_two_pets_from_headings.xml" << QByteArray() << notNamed.arg(14);
}

// Our export after a spreadsheet moved, inserted or removed columns, or saved
// it with other separators or in another encoding: refused before anything is
// stored, saying what is wrong.
void TestExchangeFlows::changedFilesRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, balloon);
    // A new pet for each row, so that the stored count of 0 at the end belongs to this import and
    // to none before it.
    const QString target = addPet(QString::fromUtf8(QTest::currentDataTag()));
    selectPet(target);
    const QString path = file.isEmpty() ? writeFile(QStringLiteral("changed.csv"), bytes)
                                        : TestPaths::source(QStringLiteral("tests/exchange/data/") + file);
    DataLoadView dialog;
    dialog.show();
    QVERIFY(readFile(dialog, path));
    QCOMPARE(lastBalloonText(), balloon);
    QCOMPARE(dialog.readingCount(), 0);
    QVERIFY(!dialog.uploadButton()->isEnabled());
    // The handler is called in spite of the disabled button, to show that a refused file leaves
    // nothing behind that could be sent.
    dialog.on_click_uploadGlucoseData();
    QTest::qWait(50);
    QCOMPARE(sent("uploadData").size(), 0);
    QCOMPARE(readingsOf(target).value("glucose").toObject().value("count").toString(), QStringLiteral("0"));
}

void TestExchangeFlows::longRefusalsStayClearOfBrowse_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file"); // in tests/exchange/data
    QTest::addColumn<QByteArray>("bytes"); // written when no file is named
    QFile ours(TestPaths::source(QStringLiteral("tests/exchange/data/golden_mgdl.csv")));
    QVERIFY(ours.open(QIODevice::ReadOnly));
    const QByteArray first = ours.readAll();
    // Two exports one below the other, the second under another pet's name, give one of the
    // longest refusals.
    const QByteArray twoPets = first + QByteArray(first).replace("\"Coco, Jr.\",Dog", "Nabi,Cat");
    const QByteArray skipped = "name,species,birthday,sex,\nCoco,Dog,x,Male\n" OLDER_HEADINGS
                               "2024-06-03 08:00:00 ,99,99,N,,,\n"
        + QByteArray("yesterday,98,\n").repeated(7);
    // Each reason with its advice, the lines of each named.
    const QByteArray reasons = "name,species,birthday,sex,\nCoco,Dog,x,Male\n" OLDER_HEADINGS
                               "2024-06-03 08:00:00 ,99,99,N,,,,,,,,,,,,,,D,\n"
        + QByteArray("yesterday,98,\n").repeated(7) + "2024-06-04 08:00:00 ,98,98,N,,ate, then slept,,,,,,,,,,,,D,\n"
        + "2024-06-05 08:00:00 ,98,98,N,,\",\",,,,,,,,,,,D,\n" + "06/12/26 20:05 ,98,98,N,,,,,,,,,,,,,,D,\n"
        + "fed at the vet's\n";
    // The Korean texts break at other places and take other heights, so each notice is measured in
    // both languages.
    for (const char *language : { "en_US", "ko_KR" }) {
        QTest::addRow("%s, two pets' exports", language) << language << QString() << twoPets;
        QTest::addRow("%s, saved as .xlsx", language) << language << "golden_mgdl_libreoffice.xlsx" << QByteArray();
        QTest::addRow("%s, times in another form", language)
            << language << "golden_mgdl_libreoffice_short_dates_ko.csv" << QByteArray();
        QTest::addRow("%s, lines skipped", language) << language << QString() << skipped;
        QTest::addRow("%s, lines skipped for several reasons", language) << language << QString() << reasons;
    }
}

// A refusal that says why and what to do, or which lines were skipped, is
// read for as long as other refusals of that kind, and rests clear of the
// file row, so Browse for another file takes the click while it shows.
void TestExchangeFlows::longRefusalsStayClearOfBrowse()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    const Language shown(language);
    QVERIFY(shown.loaded());
    const QString path = file.isEmpty() ? writeFile(QStringLiteral("long.csv"), bytes)
                                        : TestPaths::source(QStringLiteral("tests/exchange/data/") + file);
    clearBalloons();
    DataLoadView dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(readFile(dialog, path));
    // The data tag becomes part of the picture's file name; whatever is not a letter, digit or
    // underscore is replaced, as the tags hold commas, spaces and dots.
    checkReadableClearOfBrowse(&dialog,
        QStringLiteral("exchange_import_long_refusal_%1")
            .arg(QString::fromUtf8(QTest::currentDataTag()))
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_")));
}

void TestExchangeFlows::pastedIntoDiaryStoresNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file"); // in tests/exchange/data
    QTest::addColumn<QString>("balloon");
    const QString english = QStringLiteral("Failed to import data. ");
    const QString korean = QStringLiteral("데이터를 가져오지 못했습니다. ");
    // Another pet's line and readings below Bori's diary, without a heading
    // line: the line is shown, as it may as well be a note.
    const auto otherPetLine = [&](int line, const char *pet, const char *text) {
        // Fills in the line, the pet's name as read and the line as it stands in the file, so the
        // user can find it and judge whether it is only a note.
        return english
            + QStringLiteral("The file holds the readings of \"Bori\", and line %1 names another pet, \"%2\": \"%3\". "
                             "The readings below it may be that pet's. If the line is a note, delete it; otherwise "
                             "import each pet's diary on its own.")
                  .arg(QString::number(line), QLatin1String(pet), QLatin1String(text));
    };
    QTest::newRow("another pet's line below, en_US")
        << "en_US"
        << "diary_another_pet_male.csv" << otherPetLine(7, "Mimi", "Mimi,2026-12-17,male");
    QTest::newRow("another pet's line below, saved by LibreOffice, ko_KR")
        << "ko_KR"
        << "diary_another_pet_upper_case_libreoffice.csv"
        << korean
            + "파일에 \"Bori\"의 데이터가 있고, 7번째 줄은 다른 애완동물 \"Mimi\"의 정보입니다: "
              "\"\"Mimi\",2026-12-17,\"MALE\",,,,\". 그 아래의 데이터는 그 애완동물의 데이터일 수 있습니다. 메모 "
              "줄이면 지우고, 아니면 애완동물마다 그 다이어리를 따로 가져오세요.";
    // "Vet visit,2026/12/05,checkup" has the shape of a pet's line, name, date and a word. The
    // program cannot tell the two apart, so it refuses and says what to do in either case.
    QTest::newRow("a note line, en_US") << "en_US"
                                        << "diary_note_line.csv"
                                        << otherPetLine(6, "Vet visit", "Vet visit,2026/12/05,checkup");
    const QString missing = QStringLiteral("The file holds the readings of \"Bori\", and from line 9 on another diary "
                                           "whose pet line is missing, so that they may be another pet's. Import each "
                                           "pet's diary on its own.");
    const QString missingKo
        = QStringLiteral("파일에 \"Bori\"의 데이터가 있고, 9번째 줄부터는 애완동물 정보 줄이 빠진 다른 "
                         "다이어리가 있어 다른 애완동물의 데이터일 수 있습니다. 애완동물마다 그 "
                         "다이어리를 따로 가져오세요.");
    QTest::newRow("a second diary without its pet line, en_US") << "en_US"
                                                                << "diary_without_pet_line.csv" << english + missing;
    // Saved again by LibreOffice the same file has other quotes and extra commas. The refusal must
    // be the same for both forms.
    QTest::newRow("a second diary without its pet line, saved by LibreOffice, ko_KR")
        << "ko_KR"
        << "diary_without_pet_line_libreoffice.csv" << korean + missingKo;
    const QString exportBelow
        = QStringLiteral("The file holds the diary of \"Bori\", and from line 7 on part of a "
                         "Kanoro export, which may be another pet's. Import each file on its own.");
    const QString exportBelowKo
        = QStringLiteral("파일에 \"Bori\"의 다이어리가 있고, 7번째 줄부터는 Kanoro에서 내보낸 파일의 일부가 있어 다른 "
                         "애완동물의 데이터일 수 있습니다. 파일을 하나씩 따로 가져오세요.");
    QTest::newRow("an export below a diary, en_US") << "en_US"
                                                    << "diary_export_below.csv" << english + exportBelow;
    QTest::newRow("an export below a diary, saved by LibreOffice, ko_KR")
        << "ko_KR"
        << "diary_export_below_libreoffice.csv" << korean + exportBelowKo;
    const QString diaryBelow = QStringLiteral("The file holds the export of \"Coco\", and from line 7 on part of a "
                                              "diary, which may be another pet's. Import each file on its own.");
    const QString diaryBelowKo
        = QStringLiteral("파일에 \"Coco\"의 내보낸 데이터가 있고, 7번째 줄부터는 다이어리의 일부가 있어 다른 "
                         "애완동물의 데이터일 수 있습니다. 파일을 하나씩 따로 가져오세요.");
    QTest::newRow("a diary below an export, saved by LibreOffice, en_US")
        << "en_US"
        << "diary_below_export_libreoffice.csv" << english + diaryBelow;
    QTest::newRow("a diary below an export, ko_KR") << "ko_KR"
                                                    << "diary_below_export.csv" << korean + diaryBelowKo;
    // Another pet's line in a shape no diary's pet line has, its readings
    // below it without a heading line.
    const QString notReadingEn
        = QStringLiteral("The file holds the readings of \"Bori\", and line %1 holds no reading: \"%2\". The readings "
                         "below it may be another pet's. If the line is a note, delete it; otherwise import each pet's "
                         "diary on its own.");
    const QString notReadingKo
        = QStringLiteral("파일에 \"Bori\"의 데이터가 있고, %1번째 줄은 혈당 데이터가 아닙니다: \"%2\". 그 아래의 "
                         "데이터는 다른 애완동물의 데이터일 수 있습니다. 메모 줄이면 지우고, 아니면 애완동물마다 그 "
                         "다이어리를 따로 가져오세요.");
    // Adds a row whose line cannot be taken for a pet's line. The language decides on both the
    // opening words and the reason; line and text are then filled in one after the other.
    const auto notReading = [&](const char *tag, const char *language, const char *file, int line, const char *text) {
        const QString reason = QByteArray(language) == "ko_KR" ? korean + notReadingKo : english + notReadingEn;
        QTest::newRow(tag) << language << file << reason.arg(line).arg(QString::fromUtf8(text));
    };
    notReading("another pet, sex \"1\", en_US", "en_US", "diary_another_pet_sex_one.csv", 7, "Mimi,2026-12-17,1");
    notReading("another pet, a fourth field, saved by LibreOffice, ko_KR", "ko_KR",
        "diary_another_pet_fourth_field_libreoffice.csv", 7, "\"Mimi\",2026-12-17,\"F\",\"Cat\",,,");
    notReading("another pet, its birthday in words, ko_KR", "ko_KR", "diary_another_pet_birthday_words.csv", 7,
        "Mimi,17 Dec 2026,F");
    notReading("another pet, its name alone, saved by LibreOffice, en_US", "en_US",
        "diary_another_pet_name_only_libreoffice.csv", 7, "\"Mimi\",,,,,,");
    // A second diary with its headings under a pet line of another shape:
    // that line names the other pet.
    const QString boriMimi
        = QStringLiteral("The file holds the readings of more than one pet: those of \"Bori\", and from line 8 on "
                         "those of \"Mimi\". Import each pet's diary on its own.");
    QTest::newRow("a second diary, its pet line of another shape, en_US")
        << "en_US"
        << "diary_headings_under_other_pet_line.csv" << english + boriMimi;
    QTest::newRow("a second diary, its pet line of another shape, saved by LibreOffice, ko_KR")
        << "ko_KR"
        << "diary_headings_under_other_pet_line_libreoffice.csv"
        << korean
            + "파일에 둘 이상의 애완동물의 혈당 데이터가 들어 있습니다: \"Bori\"의 데이터와, 8번째 줄부터 "
              "\"Mimi\"의 데이터. 애완동물마다 그 다이어리를 따로 가져오세요.";
    // Names that hold a comma, shown whole; the sex tells them apart.
    QTest::newRow("the same name with a comma, another sex below, en_US") << "en_US"
                                                                          << "diary_comma_name_other_sex.csv"
                                                                          << english
            + "The file holds the readings of \"Bori, Jr (Male)\", and line 7 names another pet, \"Bori, Jr "
              "(Female)\": \"\"Bori, Jr\",2026-12-17,Female\". The readings below it may be that pet's. If the line "
              "is a note, delete it; otherwise import each pet's diary on its own.";
    // A reading's line that cannot be read, among the readings: what of it.
    QTest::newRow("a time that is none, en_US") << "en_US"
                                                << "diary_time_unread.csv"
                                                << english
            + "The file holds the readings of \"Bori\", and line 6 is a reading whose time \"25:00:00\" cannot be "
              "read: \"SN123,110,2024/05/01,25:00:00,N,1,second\". Write the time as hh:mm:ss or delete the line, "
              "then import the file again.";
    // LibreOffice added quotes, which make the line longer. The message shortens it and puts an
    // ellipsis at its end.
    QTest::newRow("a time that is none, saved by LibreOffice, ko_KR") << "ko_KR"
                                                                      << "diary_time_unread_libreoffice.csv"
                                                                      << korean
            + "파일에 \"Bori\"의 데이터가 있고, 6번째 줄의 시간 \"25:00:00\"을(를) 읽을 수 없습니다: "
              "\"\"SN123\",110,\"2024/05/01\",25:00:00,\"N\",1,…\". 시간을 hh:mm:ss 형식으로 고치거나 줄을 "
              "지운 뒤 파일을 다시 가져오세요.";
    QTest::newRow("an empty date, ko_KR") << "ko_KR"
                                          << "diary_date_empty.csv"
                                          << korean
            + "파일에 \"Bori\"의 데이터가 있고, 6번째 줄은 날짜가 없는 혈당 데이터입니다: "
              "\"SN123,110,,12:00:00,N,1,second\". 그 줄에 날짜(yyyy/mm/dd)를 적거나 줄을 지운 뒤 파일을 다시 "
              "가져오세요.";
    QTest::newRow("an empty date, saved by LibreOffice, en_US") << "en_US"
                                                                << "diary_date_empty_libreoffice.csv"
                                                                << english
            + "The file holds the readings of \"Bori\", and line 6 is a reading without a date: "
              "\"\"SN123\",110,,12:00:00 PM,\"N\",1,\"second\"\". Write its date (yyyy/mm/dd) into the line or "
              "delete the line, then import the file again.";
    // A diary saved by LibreOffice in the Korean code page, or with ";" between fields.
    QTest::newRow("its pet line in code page 949, en_US")
        << "en_US"
        << "diary_cp949_libreoffice.csv"
        << english + "The file is not UTF-8 text (line 2). Save it as CSV, UTF-8, with commas between fields.";
    QTest::newRow("its pet line in code page 949, ko_KR")
        << "ko_KR"
        << "diary_cp949_libreoffice.csv"
        << korean + "파일이 UTF-8 텍스트가 아닙니다(2번째 줄). 쉼표로 구분된 UTF-8 CSV로 다시 저장하세요.";
    QTest::newRow("saved with \";\" between fields, en_US")
        << "en_US"
        << "diary_semicolons_libreoffice.csv"
        << english + "The file has \";\" between its fields. Save it as CSV, UTF-8, with commas between fields.";
    QTest::newRow("saved with \";\" between fields, ko_KR")
        << "ko_KR"
        << "diary_semicolons_libreoffice.csv"
        << korean + "파일의 필드가 \";\"로 구분되어 있습니다. 쉼표로 구분된 UTF-8 CSV로 다시 저장하세요.";
}

// Bori's diary with another pet's part pasted below it (or the other way
// round), imported into Bori, who has readings already: the import is
// refused saying what is there, in a notice that rests whole in the dialog,
// and what the agent holds for Bori afterwards is what it held before.
void TestExchangeFlows::pastedIntoDiaryStoresNothing()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(QString, balloon);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // A new Bori for each row. The diaries name Bori as well, so the name alone gives no reason to
    // ask or to refuse.
    const QString bori = addPet(QStringLiteral("Bori"));
    QVERIFY(!bori.isEmpty());
    const QJsonObject seeded = seed::upload(m_agent,
        { seed::reading(bori, QStringLiteral("88"), QStringLiteral("2024-04-01T08:00:00+09:00")),
            seed::reading(bori, QStringLiteral("99"), QStringLiteral("2024-04-01T12:00:00+09:00")) });
    QCOMPARE(seeded.value("upload").toObject().value("added").toString(), QStringLiteral("2"));
    // Keeps the whole answer, not just the count, so that a changed value or an exchanged reading
    // would show as well as an added one.
    const QJsonValue before = readingsOf(bori).value("glucose");
    QCOMPARE(before.toObject().value("count").toString(), QStringLiteral("2"));
    selectPet(bori);
    clearBalloons();
    DataLoadView dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(readFile(dialog, TestPaths::source(QStringLiteral("tests/exchange/data/") + file)));
    // As a user would: Import where it can be pressed, and yes to the
    // question whether another pet's readings go to Bori.
    if (dialog.uploadButton()->isEnabled()) {
        click(dialog.uploadButton());
        // Two things can follow the click, a question or an upload. The test takes whichever
        // comes, so that a wrongly accepted file would really be stored and be found by the next
        // check.
        QTRY_VERIFY(dialog.isUploaded() || shownQuestion());
        if (ExitConfirmDialog *asked = shownQuestion())
            click(asked->okButton());
        QTRY_VERIFY(dialog.isUploaded());
    }
    // The decisive check comes first: what the agent holds. The wording of the balloon and its
    // place come after it.
    QCOMPARE(readingsOf(bori).value("glucose"), before);
    QCOMPARE(sent("uploadData").size(), 0);
    QCOMPARE(lastBalloonText(), balloon);
    checkReadableClearOfBrowse(&dialog,
        QStringLiteral("exchange_import_pasted_into_diary_%1")
            .arg(QString::fromUtf8(QTest::currentDataTag()))
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_")));
}

void TestExchangeFlows::memoQuotesStoreEveryReading_data()
{
    QTest::addColumn<QString>("file"); // in tests/exchange/data
    QTest::addColumn<QStringList>("memos"); // as stored, in file order
    // A single quote as a whole memo, for "the same as above", occurs twice. A reader that takes
    // the first for an opening quote would go on to the second and swallow the readings in between
    // as one memo.
    const QStringList ditto { "a", "\"", "c", "d", "\"", "f", "g", "h" };
    // Here a memo starts with a quote that is not closed, and a later one ends with the sign for
    // inches. Together they look like one quoted field over several lines.
    const QStringList inches { "a", "\"ate little", "c", "d", "e", "scratch 5\"", "g", "h" };
    QTest::newRow("diary, ditto marks") << "memo_diary_ditto_twice.csv" << ditto;
    QTest::newRow("diary, ditto marks, saved by LibreOffice") << "memo_diary_ditto_twice_libreoffice.csv" << ditto;
    QTest::newRow("export, ditto marks") << "memo_export_ditto_twice.csv" << ditto;
    QTest::newRow("export, a quote closed by inches") << "memo_export_inches.csv" << inches;
    QTest::newRow("export, a quote closed by inches, saved by LibreOffice")
        << "memo_export_inches_libreoffice.csv" << inches;
    // On the last line as on any other.
    const QStringList dittoLast { "a", "b", "c", "d", "e", "f", "g", "\"" };
    // On the last line there is no later quote that could close it, so a reader looking for one
    // would run to the end of the file.
    const QStringList openLast { "a", "b", "c", "d", "e", "f", "g", "\"ate little" };
    QTest::newRow("diary, a ditto mark on the last line") << "memo_diary_ditto_last.csv" << dittoLast;
    QTest::newRow("diary, a quote never closed on the last line, saved by LibreOffice")
        << "memo_diary_quote_unclosed_last_libreoffice.csv" << openLast;
    QTest::newRow("export, a ditto mark on the last line, saved by LibreOffice")
        << "memo_export_ditto_last_libreoffice.csv" << dittoLast;
    QTest::newRow("export, a quote never closed on the last line") << "memo_export_quote_unclosed_last.csv" << openLast;
}

// A file whose memos hold quotes that do not close on their line, imported
// into a pet: every reading line is stored, with its memo as written, and
// the counts shown are the file's.
void TestExchangeFlows::memoQuotesStoreEveryReading()
{
    QFETCH(QString, file);
    QFETCH(QStringList, memos);
    const QString target = addPet(QString::fromUtf8(QTest::currentDataTag()));
    BalloonLog balloons;
    std::unique_ptr<DataLoadView> dialog(
        importInto(target, TestPaths::source(QStringLiteral("tests/exchange/data/") + file), true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->readingCount(), memos.size());
    QCOMPARE(dialog->uploadCounts().added, memos.size());
    // No reading refused and none left without an answer.
    QVERIFY(dialog->uploadCounts().clean());
    QCOMPARE(dialog->resultView()->countText(), QStringLiteral("Number of Data : %1").arg(memos.size()));
    QCOMPARE(dialog->resultView()->resultText(),
        QStringLiteral("Added: %1   Already present: 0   Refused: 0").arg(memos.size()));
    const QJsonObject stored = readingsOf(target);
    QCOMPARE(stored.value("glucose").toObject().value("count").toString(), QString::number(memos.size()));
    for (int i = 0; i < memos.size(); ++i) {
        const QJsonObject reading = stored.value(QStringLiteral("glucose%1").arg(i)).toObject();
        // The files' values rise by one from 111 in the order of time, so the value proves that
        // each memo is still with its own reading.
        QCOMPARE(reading.value("glucose_data").toString(), QString::number(111 + i));
        QCOMPARE(reading.value("memo").toString(), memos.at(i));
    }
    checkSettledResult(dialog->resultView());
    if (file == QLatin1String("memo_diary_ditto_twice.csv"))
        dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_ditto_memos.png"));
}

void TestExchangeFlows::refusedReadingsShownRefused_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refused"); // what a refused reading's row shows for its value
    QTest::newRow("English") << "en_US"
                             << "Refused";
    QTest::newRow("Korean") << "ko_KR" << QString::fromUtf8("거부됨");
}

// Readings the agent refused (an empty value here) are no readings of the
// pet: the result list shows them as refused, not as "Lo".
void TestExchangeFlows::refusedReadingsShownRefused()
{
    QFETCH(QString, language);
    QFETCH(QString, refused);
    const Language inLanguage(language);
    QVERIFY(inLanguage.loaded());
    // Seven lines: one with a value, five without for the hours 9 to 13, and one with a value at
    // the end.
    QByteArray lines = "SN123,95,2024/05/01,08:00:00,N,0,first\n";
    for (int hour = 9; hour < 14; ++hour)
        lines += QStringLiteral("SN123,,2024/05/01,%1:00:00,N,0,empty\n").arg(hour, 2, 10, QLatin1Char('0')).toUtf8();
    lines += "SN123,110,2024/05/01,14:00:00,N,0,last\n";
    const QString path = writeFile(QStringLiteral("empty_values.csv"),
        "Pelko Diary export\n\"Bori\",2020-01-02,M\n\ndevice_id,glucose(mg/dL),date,time,manual,cs,memo\n" + lines);
    const QString target = addPet(QStringLiteral("Refused rows ") + language);
    std::unique_ptr<DataLoadView> dialog(importInto(target, path, true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->uploadCounts().added, 2);
    // All seven went up, so the list has seven rows, although just two readings are stored.
    QCOMPARE(dialog->uploadCounts().refused, 5);
    dataimportcompleteview *view = dialog->resultView();
    QCOMPARE(view->numberOfRows(), 7);
    // The list runs from the file's last line to its first.
    QStringList shown;
    for (int r = 0; r < view->numberOfRows(); ++r) {
        std::unique_ptr<QWidget> cell(view->cellForRowAtIndex(r));
        auto *row = qobject_cast<UITableViewCommonColumns *>(cell.get());
        QVERIFY(row);
        shown << row->columnLabel(2)->text();
    }
    // Column 2 holds the value. The rows come newest first, so the reading of 14:00 with 110 is at
    // the top.
    QCOMPARE(shown, (QStringList { "110", refused, refused, refused, refused, refused, "95" }));
    checkSettledResult(view);
    clearBalloons();
    dialog->grab().save(
        TestPaths::artifactDir() + QStringLiteral("/exchange_import_refused_rows_%1.png").arg(language));
}

void TestExchangeFlows::skippedLinesNoticeLeavesImportInReach_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("earlier"); // another message shows when the file is read
    // The file has no utc_offset column and a time of the hour Berlin's clock
    // repeats, read there: the notice also tells to keep that column.
    QTest::addColumn<bool>("repeatedHour");
    // Whether the message shown before stays: beside the English notice of
    // the repeated hour the dialog has no room left for it.
    QTest::addColumn<bool>("earlierStays");
    for (const char *language : { "en_US", "ko_KR" }) {
        const bool korean = QByteArray(language) == "ko_KR";
        QTest::addRow("%s", language) << language << false << false << false;
        QTest::addRow("%s, after another message", language) << language << true << false << true;
        QTest::addRow("%s, repeated hour", language) << language << false << true << false;
        // The last column repeats the rule for the repeated hour: beside the longer English notice
        // the earlier message has to leave, while beside the Korean one it can stay.
        QTest::addRow("%s, repeated hour, after another message", language) << language << true << true << korean;
    }
}

// Eight of a file's ten lines were skipped: what the notice says about them
// and about saving the file again is read for twelve seconds over the found
// pet and, pushing down a message shown before, over the period and the
// Import button. Each control a balloon lies over takes a click at its
// centre meanwhile, and Import, clicked there, stores the two readings read.
// The longest notice, which also tells to keep the utc_offset column, shows
// every word inside the dialog, and so does the message shown before it
// where the dialog holds both; where it does not, that one leaves.
void TestExchangeFlows::skippedLinesNoticeLeavesImportInReach()
{
    QFETCH(QString, language);
    QFETCH(bool, earlier);
    QFETCH(bool, repeatedHour);
    QFETCH(bool, earlierStays);
    const Language shown(language);
    QVERIFY(shown.loaded());
    const QString target = addPet(QStringLiteral("Notice ") + QString::fromUtf8(QTest::currentDataTag()));
    selectPet(target);
    // In the older layout there is no offset to tell the two passes of the hour apart, so that
    // tail ends after the breed. The other tail has UTC+09:00 behind it.
    const QByteArray tail = repeatedHour ? ",120,120,N,,,,,,,,,,,,,,D,\n" : ",120,120,N,,,,,,,,,,,,,,D,UTC+09:00,\n";
    // Two lines can be read, the first and the last. Seven dates of the form 06/12/26 and one
    // 12/06/2026 could each mean two days, which makes eight skipped. On 25 October 2026 at 02:30
    // Berlin's clock shows the time twice, which adds a ninth in the rows with the repeated hour.
    const QString path = writeFile(QStringLiteral("notice.csv"),
        "name,species,birthday,sex,\nRex,Dog,2019-03-04,Male\n"
            + QByteArray(repeatedHour ? OLDER_HEADINGS : TODAY_HEADINGS) + "2026-12-04 7:57 PM" + tail
            + QByteArray("06/12/26 20:05" + tail).repeated(7) + "12/06/2026 14:04" + tail
            + (repeatedHour ? "2026-10-25 02:30:00" + tail : QByteArray()) + "2026-12-04 07:57" + tail);
    const QByteArray zone = qgetenv("TZ");
    // The zone counts for the whole process, so it has to go back on every way out; the other
    // tests expect +09:00.
    const auto zoneBack = qScopeGuard([zone] {
        qputenv("TZ", zone);
        tzset();
    });
    if (repeatedHour) {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    clearBalloons();
    DataLoadView dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (earlier) {
        // Another program held the database when the pets were loaded again.
        QJsonObject refused { { "return", QJsonObject { { "code", "db002" } } } };
        // Feeds a refused reply straight to the handler that turns replies into messages, so no
        // second program is needed to get the earlier balloon.
        PopupHandler::instance()->checkReply(&refused, QStringLiteral("getPetinfo"));
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QWidget *row = dialog.findChild<QWidget *>(QStringLiteral("pathEditWidget"));
        // Waits until the first balloon has come to rest, six pixels below the file row. The
        // second one then has a settled place to push it away from.
        QTRY_COMPARE(UIBalloonAlertView::balloons().last()->y(), row->mapTo(&dialog, row->rect().bottomLeft()).y() + 6);
    }
    QVERIFY(readFile(dialog, path));
    QCOMPARE(dialog.readingCount(), 2);
    const QList<UIBalloonAlertView *> shownBalloons = UIBalloonAlertView::balloons();
    QCOMPARE(shownBalloons.size(), earlierStays ? 2 : 1);
    QPointer<UIBalloonAlertView> notice = shownBalloons.last();
    QVERIFY2(notice->text().startsWith(DataLoadView::tr("DATA_IMPORT_SKIPPED_POPUP").arg(repeatedHour ? 9 : 8)),
        qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(DataLoadView::skippedReason(ImportReaders::SkipReason::TimeForm)),
        qPrintable(notice->text()));
    // The advice to keep the offset column belongs in the notice only when a time of the repeated
    // hour was skipped.
    QVERIFY2(notice->text().contains(QStringLiteral("utc_offset")) == repeatedHour, qPrintable(notice->text()));
    QCOMPARE(notice->durationMs(), 12000);
    QTest::qWait(700); // slid in
    dialog.grab().save(TestPaths::artifactDir()
        + QStringLiteral("/exchange_import_skipped_notice_%1%2%3.png")
              .arg(language, repeatedHour ? "_repeated_hour" : "", earlier ? "_second" : ""));
    for (UIBalloonAlertView *balloon : shownBalloons) {
        QVERIFY2(dialog.rect().contains(balloon->geometry()), qPrintable(placeOf(balloon)));
        QLabel *text = ShownText::wrappedLabel(balloon);
        QVERIFY(text && balloon->rect().contains(text->geometry()));
        // An empty tip shows that no text had to be shortened; the whole message is on the balloon
        // itself.
        QVERIFY2(ShownText::showsWhole(text) && balloon->toolTip().isEmpty(), qPrintable(balloon->text()));
    }

    // Gathers what lies under all balloons, since a click has to reach each of these controls
    // although something is drawn over it.
    QList<QWidget *> covered;
    for (UIBalloonAlertView *balloon : shownBalloons) {
        QCOMPARE(balloon->parentWidget(), &dialog);
        QStringList names;
        for (QWidget *control : controlsUnder(balloon)) {
            names << controlName(control);
            covered << control;
        }
        qInfo().noquote() << placeOf(balloon) << "over" << names.join(QStringLiteral(", "));
    }
    QWidget *import = dialog.uploadButton();
    QVERIFY(import->isEnabled());
    QVERIFY(!covered.isEmpty());
    // With two balloons the lower one is expected to reach the Import button. If it did not, this
    // row would prove nothing about clicks passing through.
    if (earlierStays)
        QVERIFY(covered.contains(import));
    const QStringList missed = clicksThatMissed(covered);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
    QVERIFY(notice && notice->isVisible());

    // Sent to the window and not to the button, so that Qt itself looks for the widget under the
    // point. Sent to the button, the click would arrive even under a balloon that holds it up.
    QTest::mouseClick(
        dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, import->mapTo(&dialog, import->rect().center()));
    // The file names Rex, who is not the chosen pet, so the question has to be answered before the
    // upload.
    QVERIFY(confirmOpenQuestion());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isUploaded(), 10000);
    QCOMPARE(readingsOf(target).value("glucose").toObject().value("count").toString(), QStringLiteral("2"));
}

void TestExchangeFlows::shortLinesStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("stored"); // "time|value|manual|cs|ketone|memo|breed", oldest first
    QTest::addColumn<QString>("balloon");
    // The older layout as Excel saves it again: a row's empty cells at its end
    // leave no separators (past the 16th row), the empty breed among them.
    const QByteArray older = "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" OLDER_HEADINGS
                             "2024-06-05 08:00:00 ,120,120,SN-1234,,walk,,,,,,,,,,,,D,\n"
                             "2024-06-04 08:00:00 ,110,110,SN-1234,,walk\n"
                             "2024-06-03 08:00:00 ,100,100,SN-1234\n";
    const QStringList olderStored { "2024-06-03T08:00:00+09:00|100|SN-1234||||",
        "2024-06-04T08:00:00+09:00|110|SN-1234|||walk|", "2024-06-05T08:00:00+09:00|120|SN-1234|||walk|D" };
    QTest::newRow("older layout, empty cells at the ends dropped") << "short.csv" << older << olderStored << QString();
    // Without its line end the last line could have gone on, so it is no longer taken for one
    // whose empty cells were dropped. The reading of 3 June is the last in the file but the
    // oldest, hence mid(1).
    QTest::newRow("a short last line without a line end")
        << "short.csv" << older.chopped(1) << QStringList(olderStored.mid(1))
        << "1 line was skipped. Line 6: cut short, it has fewer fields than the headings.";
    QTest::newRow("a short line before a line that begins no reading")
        << "short.csv" << QByteArray(older).replace("walk\n", "walk\n08:00:00 ,110\n")
        << QStringList { olderStored.first(), olderStored.last() }
        << "2 lines were skipped. Lines 5 and 6: cut short, it has fewer fields than the headings.";

    // Today's layout, cut where its offset is never empty, so that no
    // spreadsheet dropped those fields: a file cut short and saved again by an
    // editor, which ends its last line, or a line edited by hand.
    const QByteArray today = "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" TODAY_HEADINGS
                             "2025-12-14 09:00:00 ,120,120,SN0912345,,,,,,,,,,,,,,D,UTC+09:00,\n";
    const QByteArray after = "2025-12-14 06:00:00 ,110,110,SN0912345,,,,,,,,,,,,,,D,UTC+09:00,\n";
    const QString first = QStringLiteral("2025-12-14T09:00:00+09:00|120|SN0912345||||D");
    const QString skipped
        = QStringLiteral("1 line was skipped. Line 5: cut short, it has fewer fields than the headings.");
    auto cut = [&](const char *name, const QByteArray &line) {
        QTest::newRow(name) << "cut.csv" << today + line + "\n" << QStringList { first } << skipped;
    };
    // Whole: 2025-12-14 07:40:00 ,333,333,SN0912345,,,,,,,,,,,,,,D,UTC+09:00,
    cut("today's layout, a value cut to 33", "2025-12-14 07:40:00 ,33");
    // Whole: 2025-12-14 07:40:00 ,180,180,SN0912345,cs,,,,,,,,,,,,,D,UTC+09:00,
    cut("today's layout, a control-solution reading cut after its value", "2025-12-14 07:40:00 ,180,180");
    // Whole: 2025-12-14 07:40:00 ,150,150,Y,,,,,,,,,,,,,,D,UTC+01:00, (typed eight hours west)
    cut("today's layout, a hand reading of another zone cut after its value", "2025-12-14 07:40:00 ,150,150");
    // Whole: 2025-12-14 07:40:00 ,1.2,[k]1.2,SN0912345,,,,,,,,,,kt,,,,D,UTC+09:00,
    cut("today's layout, a ketone reading cut before its mark", "2025-12-14 07:40:00 ,1.2,[k]1.2,SN0912345,,,,,,,,,");
    cut("today's layout, cut before the last separator",
        "2025-12-14 07:40:00 ,333,333,SN0912345,,,,,,,,,,,,,,D,UTC+09:00");
    // A diary's memo over two lines, quoted, in a file whose lines end in LF,
    // and in one whose lines end in CR LF with a bare LF inside the quotes.
    const auto fixture = [](const char *name) {
        QFile file(TestPaths::source(QStringLiteral("tests/exchange/data/") + QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Line breaks inside quotes belong to the memo. The second memo even has a date after a comma
    // on its second line, which must not be taken for a new reading.
    const QStringList diaryStored { "2024-05-01T08:30:00+09:00|95|SN123|||ate little\nvomited once|",
        "2024-05-01T12:00:00+09:00|110|SN123|cs||walk\nslept,2024-05-01,well|",
        "2024-05-01T18:00:00+09:00|105|SN123|||last|" };
    QTest::newRow("diary, memos over two lines")
        << "memo.csv" << fixture("diary_memo_lines.csv") << diaryStored << QString();
    QTest::newRow("diary, memos over two lines, CR LF")
        << "memo.csv" << fixture("diary_memo_lines_crlf.csv") << diaryStored << QString();
    // A diary's lines typed to their memo, meal, manual or a flag, and its
    // later rows saved without the separators of their empty last cells.
    QTest::newRow("diary, lines ending after the memo, the meal, manual and a flag")
        << "short.csv" << fixture("diary_short_lines.csv")
        << QStringList { "2026-12-01T08:10:00+09:00|101|Y|||c0|", "2026-12-01T12:10:00+09:00|102|Y|||lunch|",
               "2026-12-01T18:10:00+09:00|103|Y||||", "2026-12-02T08:00:00+09:00|104|SN123|||fasted|",
               "2026-12-02T12:00:00+09:00|105||cs|||" }
        << QString();
    QByteArray rows = "Pelko Diary export,,,,,,\r\n\"Bori\",2020-01-02,M,,,,\r\n,,,,,,\r\n"
                      "device_id,glucose(mg/dL),date,time,manual,cs,memo\r\n";
    QStringList rowsStored;
    for (int i = 0; i < 20; ++i) {
        const QString memo = i % 2 ? QStringLiteral("m%1").arg(i) : QString();
        const QString line = QStringLiteral("SN123,%1,2026/12/%2,08:00:00,N,0,%3").arg(100 + i).arg(i + 1).arg(memo);
        // From the seventeenth row on a line with an empty memo loses its comma at the end, as
        // Excel leaves it out. Memos are empty for even i, so this concerns the rows 16 and 18;
        // they must be stored like the others.
        rows += (i >= 16 && memo.isEmpty() ? QString(line).remove(QRegularExpression(",+$")) : line).toUtf8() + "\r\n";
        rowsStored << QStringLiteral("2026-12-%1T08:00:00+09:00|%2|SN123|||%3|")
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .arg(100 + i)
                          .arg(memo);
    }
    QTest::newRow("diary, later rows without their trailing separators")
        << "rows.csv" << rows << rowsStored << QString();
    // The cut line stands between two whole ones. It alone is left out, and the expected list
    // begins with the older reading although that is the last in the file.
    QTest::newRow("today's layout, a line cut in the middle")
        << "cut.csv" << today + "2025-12-14 07:40:00 ,33\n" + after
        << QStringList { "2025-12-14T06:00:00+09:00|110|SN0912345||||D", first } << skipped;

    // A workbook's row without its offset cell: a ketone reading cut before its mark.
    auto cells = [](const QList<QByteArray> &texts) {
        // Builds a row with one text cell for each entry. Empty entries give empty cells, so a row
        // shorter than the headings is one that got fewer entries.
        QByteArray out = "<Row>";
        for (const QByteArray &t : texts)
            out += "<Cell><Data ss:Type=\"String\">" + t + "</Data></Cell>";
        return out + "</Row>";
    };
    const QByteArray workbook
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
          "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"sheet1\"><Table>"
        + cells({ "name", "", "species", "birthday", "sex" }) + cells({ "Coco", "", "Dog", "2019-03-04", "Male" })
        + cells(QByteArray(TODAY_HEADINGS).chopped(2).split(','))
        + cells({ "2025-12-14 09:00:00 ", "120", "120", "SN0912345", "", "", "", "", "", "", "", "", "", "", "", "", "",
            "D", "UTC+09:00" })
        + cells({ "2025-12-14 07:40:00 ", "1.2", "[k]1.2", "SN0912345", "", "", "", "", "", "", "", "", "" })
        + "</Table></Worksheet></Workbook>";
    QTest::newRow("today's workbook, a row cut before its offset")
        << "cut.xls" << workbook << QStringList { first } << skipped;
}

// Lines a spreadsheet wrote without the separators of their empty last cells
// (only the older layout has such cells) are stored with those fields empty;
// the last line of a cut file, a line whose end went missing, and in today's
// layout every line short of fields, are named instead and nothing of them is
// stored. A diary's quoted memo over two lines is stored whole.
void TestExchangeFlows::shortLinesStored()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, stored);
    QFETCH(QString, balloon);
    const QString target = addPet(QString::fromUtf8(QTest::currentDataTag()));
    selectPet(target);
    BalloonLog balloons;
    std::unique_ptr<DataLoadView> dialog(importInto(target, writeFile(name, bytes), true));
    QVERIFY(dialog->isUploaded());
    // The first balloon after the log was started, or a null string if there was none, which
    // equals the empty text of the rows without skipped lines.
    QCOMPARE(balloons.messages().value(0), balloon);
    QCOMPARE(dialog->uploadCounts().added, stored.size());
    QVERIFY2(balloon.isEmpty() || dialog->resultView()->resultText().contains(balloon),
        qPrintable(dialog->resultView()->resultText()));
    const QJsonObject reply = readingsOf(target);
    QStringList got;
    for (int i = 0; i < reply.value("glucose").toObject().value("count").toString().toInt(); ++i) {
        const QJsonObject r = reply.value(QStringLiteral("glucose%1").arg(i)).toObject();
        QStringList fields;
        // The order of the keys is the one given for the column "stored". A missing key gives an
        // empty field, so the number of separators stays the same.
        for (const char *key : { "time", "glucose_data", "manual", "flag_cs", "flag_ketone", "memo", "breed" })
            fields << r.value(QLatin1String(key)).toString();
        got << fields.join(QLatin1Char('|'));
    }
    QCOMPARE(got, stored);
}

void TestExchangeFlows::spreadsheetTimesStoredOrNamed_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("skipped"); // the balloon, and a line of the result view
    QTest::addColumn<QString>("refused"); // a file of no time that can be read
    QTest::addColumn<QString>("timeOfDay"); // the balloon for one line of a time without its date
    QTest::newRow("English") << "en_US"
                             << "2 lines were skipped. Lines 5 and 6: times not in the export's form yyyy-mm-dd "
                                "hh:mm:ss cannot always be read for sure; format the time column so in the "
                                "spreadsheet (Format Cells) and save the file again."
                             << "Failed to import data. The times in the file are not in the export's form "
                                "yyyy-mm-dd hh:mm:ss, so their moments cannot be read for sure. In the spreadsheet, "
                                "format the time column as yyyy-mm-dd hh:mm:ss (Format Cells), then save the file "
                                "again."
                             << "1 line was skipped. Line 5: times not in the export's form yyyy-mm-dd hh:mm:ss "
                                "cannot always be read for sure; format the time column so in the spreadsheet (Format "
                                "Cells) and save the file again.";
    QTest::newRow("Korean") << "ko_KR"
                            << QString::fromUtf8(
                                   "2줄을 건너뛰었습니다. 5, 6번째 줄: 내보낸 파일의 형식(yyyy-mm-dd hh:mm:ss)이 "
                                   "아닌 시간은 확실히 읽을 수 없을 때가 있습니다. 스프레드시트에서 시간 열의 셀 "
                                   "서식을 그렇게 지정한 뒤 파일을 다시 저장하세요.")
                            << QString::fromUtf8(
                                   "데이터를 가져오지 못했습니다. 파일의 시간이 내보낸 파일의 형식(yyyy-mm-dd "
                                   "hh:mm:ss)이 아니어서 측정 시각을 확실히 읽을 수 없습니다. 스프레드시트에서 시간 "
                                   "열의 셀 서식을 yyyy-mm-dd hh:mm:ss로 지정한 뒤 파일을 다시 저장하세요.")
                            << QString::fromUtf8(
                                   "1줄을 건너뛰었습니다. 5번째 줄: 내보낸 파일의 형식(yyyy-mm-dd hh:mm:ss)이 아닌 "
                                   "시간은 확실히 읽을 수 없을 때가 있습니다. 스프레드시트에서 시간 열의 셀 서식을 "
                                   "그렇게 지정한 뒤 파일을 다시 저장하세요.");
}

// Times a spreadsheet wrote on a 12-hour clock are stored at the hour they
// mean; a line whose date could mean another day, or that shows a time of day
// only, is named, and so is how to save the file; a file of such lines only is
// refused with that advice.
void TestExchangeFlows::spreadsheetTimesStoredOrNamed()
{
    QFETCH(QString, code);
    QFETCH(QString, skipped);
    QFETCH(QString, refused);
    QFETCH(QString, timeOfDay);
    const Language language(code);
    QVERIFY(language.loaded());
    const QString target = addPet(QStringLiteral("Clock ") + QString::fromUtf8(QTest::currentDataTag()));
    selectPet(target);
    const QByteArray head = "name,species,birthday,sex,\nRex,Dog,2019-03-04,Male\n" TODAY_HEADINGS;
    const QByteArray tail = ",120,120,N,,,,,,,,,,,,,,D,UTC+09:00,\n";
    BalloonLog balloons;
    std::unique_ptr<DataLoadView> dialog(importInto(target,
        writeFile(QStringLiteral("clock.csv"),
            head + "2026-12-04 7:57 PM" + tail + "06/12/26 20:05" + tail + "12/06/2026 14:04" + tail
                + QByteArray("2026-12-04 오전 7:57:00") + tail),
        true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(balloons.messages().value(0), skipped);
    QCOMPARE(dialog->uploadCounts().added, 2);
    QVERIFY2(dialog->resultView()->resultText().contains(skipped), qPrintable(dialog->resultView()->resultText()));
    if (QByteArray(QTest::currentDataTag()) == "Korean")
        dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_time_skipped_ko.png"));
    const QJsonObject stored = readingsOf(target);
    QCOMPARE(stored.value("glucose").toObject().value("count").toString(), QStringLiteral("2"));
    // Sorted by time, the morning reading comes first although it is the last in the file.
    QCOMPARE(stored.value("glucose0").toObject().value("time").toString(), QStringLiteral("2026-12-04T07:57:00+09:00"));
    QCOMPARE(stored.value("glucose1").toObject().value("time").toString(), QStringLiteral("2026-12-04T19:57:00+09:00"));

    // A time column formatted as a time of day: the line is named with the same advice.
    balloons.clear();
    const QString dayTarget = addPet(QStringLiteral("Time of day ") + QString::fromUtf8(QTest::currentDataTag()));
    selectPet(dayTarget);
    // "6:20 PM" has no date at all. The line before it has one, but a date is not carried over
    // from there.
    std::unique_ptr<DataLoadView> day(importInto(dayTarget,
        writeFile(QStringLiteral("dayclock.csv"), head + "2026-12-13 07:05" + tail + "6:20 PM" + tail), true));
    QVERIFY(day->isUploaded());
    QCOMPARE(balloons.messages().value(0), timeOfDay);
    QCOMPARE(day->uploadCounts().added, 1);
    QCOMPARE(readingsOf(dayTarget).value("glucose0").toObject().value("time").toString(),
        QStringLiteral("2026-12-13T07:05:00+09:00"));

    // A file of such lines only is refused with the advice.
    for (const QByteArray &time : { QByteArray("06/12/26 20:05"), QByteArray("18:20") }) {
        balloons.clear();
        DataLoadView none;
        none.show();
        QVERIFY(readFile(none, writeFile(QStringLiteral("noclock.csv"), head + time + tail)));
        QVERIFY2(balloons.last() == refused, time.constData());
        QCOMPARE(none.readingCount(), 0);
        QVERIFY(!none.uploadButton()->isEnabled());
        if (time.startsWith("06/") && QByteArray(QTest::currentDataTag()) == "Korean"
            && !UIBalloonAlertView::balloons().isEmpty()) {
            none.grab().save(TestPaths::artifactDir() + QStringLiteral("/exchange_import_time_form_ko.png"));
            UIBalloonAlertView::balloons().last()->grab().save(
                TestPaths::artifactDir() + QStringLiteral("/exchange_import_time_form_balloon_ko.png"));
        }
    }
}

void TestExchangeFlows::refusedReadingsNamed_data()
{
    QTest::addColumn<QByteArray>("readings"); // under the older layout's headings, from line 4
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("named");
    auto line = [](const char *time, const char *value, const QByteArray &memo = "fine") {
        return QByteArray("2024-06-") + time + " ," + value + "," + value + ",Y,," + memo + ",,,,,,,,,,,,,\n";
    };
    const QByteArray tooLong(2001, 'm');
    const QString value = QStringLiteral("value out of range or not a number");
    QTest::newRow("a value beyond what can be typed") << line("02 09:00:00", "130") + line("01 09:00:00", "1100") << 1
                                                      << "1 reading was refused: line 5 (" + value + ").";
    QTest::newRow("a memo longer than the agent keeps") << line("02 09:00:00", "130", tooLong)
            + line("01 09:00:00", "120") << 1 << QStringLiteral("1 reading was refused: line 4 (not a reading form).");
    // Lines with the same reason are put together even when another one lies between them: 4 and 6
    // for the value, 5 for the memo.
    QTest::newRow("two alike, one of another reason")
        << line("04 09:00:00", "abc") + line("03 09:00:00", "130", tooLong) + line("02 09:00:00", "0")
            + line("01 09:00:00", "120")
        << 1 << "3 readings were refused: lines 4, 6 (" + value + ") and line 5 (not a reading form).";
    QTest::newRow("two reasons") << line("03 09:00:00", "abc") + line("02 09:00:00", "130")
            + line("01 09:00:00", "120",
                tooLong) << 1 << "2 readings were refused: line 4 (" + value + ") and line 6 (not a reading form).";
    QByteArray many;
    for (int day = 20; day > 13; --day)
        many += line(QByteArray::number(day) + " 09:00:00", "0");
    QTest::newRow("more than the message names")
        << many + line("01 09:00:00", "120") << 1
        << "7 readings were refused: lines 4, 5, 6, 7, 8 (" + value + ") and 2 more.";
}

// What the agent refused is named by the file's line and a short reason, in
// the balloon and in the result view, beside the counts.
void TestExchangeFlows::refusedReadingsNamed()
{
    QFETCH(QByteArray, readings);
    QFETCH(int, added);
    QFETCH(QString, named);
    const QString target = addPet(QString::fromUtf8(QTest::currentDataTag()));
    const QString path = writeFile(QStringLiteral("refused.csv"),
        "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" OLDER_HEADINGS + readings);
    BalloonLog balloons;
    std::unique_ptr<DataLoadView> dialog(importInto(target, path, true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->uploadCounts().added, added);
    // The balloon and the result view have to use the same sentence; the balloon only puts an
    // opening before it.
    QCOMPARE(balloons.last(), "Not every reading was stored. " + named);
    QVERIFY2(dialog->resultView()->resultText().contains(named), qPrintable(dialog->resultView()->resultText()));
    QCOMPARE(readingsOf(target).value("glucose").toObject().value("count").toString(), QString::number(added));
}

void TestExchangeFlows::firstExportOnFreshHome_data()
{
    QTest::addColumn<QString>("inTheWay"); // a file where the documents folder would be
    QTest::addColumn<QString>("typed"); // a folder typed into the path field
    QTest::addColumn<QString>("written"); // the folder the file lands in; empty when none is written
    QTest::newRow("no documents folder yet") << QString() << QString() << QStringLiteral("Documents");
    // An ordinary file of that name keeps the folder from being made. The home folder itself,
    // written as ".", takes its place.
    QTest::newRow("documents folder cannot be made") << QStringLiteral("Documents") << QString() << QStringLiteral(".");
    QTest::newRow("a typed folder that does not exist") << QString() << QStringLiteral("Typed") << QString();
}

// A home without a documents folder, as a new account has: the folder the
// dialog offers by itself is made (or the home folder taken); a folder the
// user names must exist.
void TestExchangeFlows::firstExportOnFreshHome()
{
    QFETCH(QString, inTheWay);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir home;
    // The config variable may be unset, which is not the same as empty. The guard therefore unsets
    // it again in that case and does not write an empty value.
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        Settings::instance()->setRecentExportPath(m_folder.path());
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt reads the names of the user's folders from this place. Pointing it into the new home
    // keeps the settings of the account running the test out of it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), home.filePath("Documents"));
    if (!inTheWay.isEmpty()) {
        QFile blocker(home.filePath(inTheWay));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Without a remembered folder the dialog has to offer one by itself.
    Settings::instance()->remove(QStringLiteral("recent export path"));

    QPointer<DataSendView> dialog = new DataSendView(2, nullptr, nullptr, -1);
    dialog->show();
    auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"));
    // The folder is offered before it exists. It is made when the export needs it, not when the
    // dialog opens.
    QCOMPARE(path->text(), home.filePath("Documents"));
    if (!typed.isEmpty()) {
        path->clear();
        QTest::keyClicks(path, home.filePath(typed));
    }
    dialog->on_click_period_all();
    dialog->on_click_export();
    if (written.isEmpty()) {
        QCOMPARE(lastBalloonText(), QStringLiteral("Pease select the location of saved file."));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!QDir(home.filePath(typed)).exists());
        // A folder the user typed is not made, and nothing else may have appeared in the home
        // either, such as the default folder.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        delete dialog.data();
        return;
    }
    // A success closes the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    const QStringList files = QDir(home.filePath(written)).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo(QDir(home.filePath(written)).filePath(files.first())).size() > 0);
}

// The file is read off the GUI thread behind the progress overlay; closing
// the dialog meanwhile stops the reading.
void TestExchangeFlows::readingRunsBehindProgressOverlay()
{
    QByteArray bytes = "name,species,birthday,sex,\nMimi,Cat,2019-03-04,Female\n" OLDER_HEADINGS;
    const QDateTime start(QDate(2022, 1, 1), QTime(0, 0));
    // 20,000 readings ten minutes apart: enough work for the reading to be still going on when the
    // checks right after importFile() are made.
    for (int i = 0; i < 20000; ++i)
        bytes += start.addSecs(600 * i).toString("yyyy-MM-dd HH:mm:ss ").toUtf8() + ",99,,N,,,\n";
    const QString path = writeFile(QStringLiteral("progress.csv"), bytes);
    {
        DataLoadView dialog;
        dialog.show();
        dialog.importFile(path);
        QVERIFY(dialog.isReading());
        QVERIFY(!dialog.uploadButton()->isEnabled());
        // Browse is off as well while a file is read, so that a second reading cannot start beside
        // the first.
        QVERIFY(!dialog.filePathButton()->isEnabled());
        QVERIFY(!UIAlertView::liveOverlays().isEmpty());
        QPointer<UIAlertView> overlay = UIAlertView::liveOverlays().last();
        QCOMPARE(overlay->style(), int(UIAlertView::ProgressRing));
        QCOMPARE(overlay->parentWidget(), &dialog);
        QVERIFY(overlay->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isReading(), 30000);
        // The overlay is deleted and not just hidden, which the QPointer shows by turning null.
        QTRY_VERIFY(!overlay);
        QCOMPARE(dialog.readingCount(), 20000);
        QVERIFY(dialog.filePathButton()->isEnabled());
        QVERIFY(dialog.uploadButton()->isEnabled());
    }
    auto *closed = new DataLoadView();
    closed->show();
    closed->importFile(path);
    QVERIFY(closed->isReading());
    QPointer<UIAlertView> overlay = UIAlertView::liveOverlays().last();
    // Deletes the dialog in the middle of the reading. It has to stop its thread before it goes;
    // the overlay, its child, goes with it.
    delete closed;
    QVERIFY(!overlay);
}

void TestExchangeFlows::largeImportGoesUpInBatches()
{
    QByteArray bytes = "name,species,birthday,sex,\nMimi,Cat,2019-03-04,Female\n" OLDER_HEADINGS;
    const QDateTime start(QDate(2023, 1, 1), QTime(0, 0));
    // The values run from 60 to 359. No two readings have the same clock time, so nothing keeps a
    // batch from ending at its limit.
    for (int i = 0; i < 2300; ++i)
        bytes += start.addSecs(600 * i).toString("yyyy-MM-dd HH:mm:ss ").toUtf8() + ","
            + QByteArray::number(60 + i % 300) + ",,N,,,\n";
    const QString path = writeFile(QStringLiteral("large.csv"), bytes);
    std::unique_ptr<DataLoadView> dialog(importInto(m_mimi, path, false));
    QVERIFY(dialog->isUploaded());
    // 2,300 readings go up as 1,000, 1,000 and 300.
    QCOMPARE(sent("uploadData").size(), 3);
    QCOMPARE(dialog->uploadCounts().added, 2300);
    // Holds only if Mimi had no readings before. The earlier tests that choose her answer the
    // question with no or send nothing.
    QCOMPARE(readingsOf(m_mimi).value("glucose").toObject().value("count").toString(), QStringLiteral("2300"));
}

void TestExchangeFlows::stoppedImportNamesWhy_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("late"); // the stop answered after the application let the user go on
    QTest::addColumn<QString>("reason");
    const QString busy = "The import stopped: another program has the Kanoro database open. Close that program (a "
                         "database viewer, say), then import the same file again; only the readings still missing "
                         "are added.";
    QTest::newRow("another program has the database open") << false << "en_US" << false << busy;
    QTest::newRow("another program has the database open, in Korean")
        << false << "ko_KR" << false
        << QString::fromUtf8("가져오기가 중단되었습니다: 다른 프로그램이 Kanoro 데이터베이스를 열고 있습니다. 그 "
                             "프로그램(데이터베이스 뷰어 등)을 닫은 후 같은 파일을 다시 가져오세요. 아직 없는 "
                             "데이터만 추가됩니다.");
    QTest::newRow("another program has the database open, answered past the wait") << false << "en_US" << true << busy;
    // The disk is named by the folder on it that holds the database.
    QTest::newRow("disk full") << true << "en_US" << false
                               << "The import stopped: the disk that holds " + PopupHandler::databaseDiskFolder()
            + " is full. Free some space on that disk and import the same file again; only the readings still "
              "missing are added.";
}

// An import the database stops (another program, a viewer, has it open past
// the agent's wait, or the disk fills up) says so and what helps, and lists
// only the readings the agent answered for; done, the same file again adds
// what is missing. A stop answered after the application let the user go on
// (a loaded machine) takes the place of what was said of the wait.
void TestExchangeFlows::stoppedImportNamesWhy()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, language);
    QFETCH(bool, late);
    QFETCH(QString, reason);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // Makes the agent give up soon on a database that is in use, so the stop comes after a short
    // wait.
    const QStringList options { QStringLiteral("--busy-wait"), QStringLiteral("300") };
    AgentProcess agent;
    if (diskFull)
        agent.setFileSizeLimit(200 * 1024);
    QVERIFY(agent.start(QString(), options));
    // The application's current pet is the one of the same number in this database.
    const QString owner = seed::addOwner(agent, QStringLiteral("Ann"));
    QString pet;
    // The application knows the empty pet by its number in the first database. Here pets are added
    // until the agent has given out the same number, so that the upload finds a pet it belongs to.
    for (int i = 0; i < 10 && pet != m_empty; ++i)
        pet = seed::addPet(agent, owner, QStringLiteral("Empty"));
    QCOMPARE(pet, m_empty);
    const auto before = m_proxy.replyOverride;
    bool held = !late;
    const QString waitSaid = QCoreApplication::translate("PopupHandler", "AGENT_NOT_ANSWERED_MAY_BE_STORED");
    // Sends all commands to the second agent in place of the first. For the late rows the first
    // batch is held back until the application has told the user about the wait; exchange() makes
    // that happen once.
    m_proxy.replyOverride = [&agent, &held, &waitSaid](const QJsonObject &command) {
        // The first batch is answered once the application has said it waits.
        if (command.value("cmd").toString() == QLatin1String("uploadData") && !std::exchange(held, true)) {
            QDeadlineTimer said(AgentProcess::appAnswerMs());
            while (lastBalloonText() != waitSaid && !said.hasExpired())
                QTest::qWait(20);
        }
        return QJsonDocument(agent.command(command, AgentProxy::kAgentWaitMs)).toJson(QJsonDocument::Compact);
    };
    // Both the proxy's answer function and the time limit outlive this test. The function also
    // refers to local variables that are gone afterwards, so it must be put back on every way out.
    auto restored = qScopeGuard([&] {
        m_proxy.replyOverride = before;
        SLObject::setTransferTimeout(30000);
    });

    const int total = 2300;
    QByteArray bytes = "name,species,birthday,sex,\nEmpty,Dog,2019-03-04,Male\n" OLDER_HEADINGS;
    const QDateTime start(QDate(2022, 1, 1), QTime(0, 0));
    for (int i = 0; i < total; ++i)
        bytes += start.addSecs(600 * i).toString("yyyy-MM-dd HH:mm:ss ").toUtf8() + ","
            + QByteArray::number(60 + i % 300) + ",,N,,memo " + QByteArray::number(i) + ",\n";
    // Lines a spreadsheet left unreadable: the result names them too.
    bytes += QByteArray("2022-02-30 08:00:00 ,98,,N,,,\n").repeated(7);
    const QString path = writeFile(QStringLiteral("stopped.csv"), bytes);
    // Counts what the second agent holds for the pet. It cannot use readingsOf(), which asks the
    // first one.
    auto stored = [&agent, &pet] {
        return agent.command(QStringLiteral("getGlucosedata"), seed::allData(pet))
            .value("glucose")
            .toObject()
            .value("count")
            .toString()
            .toInt();
    };

    auto viewer = std::make_unique<LockHolder>();
    // Holds the database open for reading as a viewer would, which keeps the agent from writing to
    // it.
    if (!diskFull)
        QVERIFY(viewer->holdReading(agent.dbPath()));
    // Short enough that the application stops waiting while the first batch is still held. It is
    // set back to the usual time right after the import.
    if (late)
        SLObject::setTransferTimeout(400);
    std::unique_ptr<DataLoadView> first(importInto(m_empty, path, false));
    SLObject::setTransferTimeout(30000);
    // Shows that the first batch was really held in the late rows; otherwise the row would have
    // tested the plain case once more.
    QVERIFY(held);
    QVERIFY(first->isUploaded());
    const ImportUpload::Counts counts = first->uploadCounts();
    QVERIFY(counts.unanswered);
    // The import must have stopped before the end. How many readings were stored until then is
    // left open, as it depends on when the disk was full.
    QVERIFY(counts.added < total);
    QCOMPARE(lastBalloonText(), reason);
    checkReadableClearOfBrowse(
        first.get(), QStringLiteral("exchange_import_stopped_%1%2").arg(language, diskFull ? "_disk_full" : ""));
    // A failed check in a helper returns from the helper only, so the test has to ask and stop by
    // itself.
    if (QTest::currentTestFailed())
        return;
    // The skipped lines' message, said as the file was read, gave way to
    // the stop's; the result names both.
    const QList<UIBalloonAlertView *> balloons = UIBalloonAlertView::balloons();
    QCOMPARE(
        std::count_if(balloons.begin(), balloons.end(), [&first](QWidget *b) { return b->window() == first.get(); }),
        1);
    checkWholeResult(first->resultView());
    if (QTest::currentTestFailed())
        return;
    clearBalloons();
    first->grab().save(TestPaths::artifactDir()
        + QStringLiteral("/exchange_import_stopped_result_%1%2.png").arg(language, diskFull ? "_disk_full" : ""));
    QVERIFY(first->resultView()->resultText().endsWith(reason));
    // The result gives the precise reason, and the general sentence about readings without an
    // answer must not stand beside it.
    QVERIFY(!first->resultView()->resultText().contains(
        QCoreApplication::translate("dataimportcompleteview", "DATA_IMPORT_RESULT_UNANSWERED")));
    // What the result counts as added is stored, and nothing more; the
    // readings it lists are those the agent answered for, not the file's rest.
    QCOMPARE(stored(), counts.added);
    QVERIFY(counts.answered < total);
    QCOMPARE(first->resultView()->numberOfRows(), counts.answered);
    QVERIFY(first->resultView()->countText().endsWith(QStringLiteral(" : %1").arg(counts.answered)));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    first.reset();

    // Done: the other program is closed, or there is room again.
    viewer.reset();
    // The limit applies to a running agent from its start, so it has to be started again without
    // it, on the same database.
    if (diskFull) {
        agent.kill();
        agent.setFileSizeLimit(0);
        QVERIFY(agent.start(agent.dbPath(), options));
    }
    clearBalloons();
    std::unique_ptr<DataLoadView> again(importInto(m_empty, path, false));
    QVERIFY(again->isUploaded());
    QVERIFY(again->uploadCounts().clean());
    // The two runs together store every reading once: what the first added is now present, the
    // rest is new.
    QCOMPARE(again->uploadCounts().added, total - counts.added);
    QCOMPARE(again->uploadCounts().present, counts.added);
    QCOMPARE(again->resultView()->numberOfRows(), total);
    QCOMPARE(stored(), total);
}

// The agent keeps both meter readings of an hour the clock repeats only when
// one request brings both: a batch does not end between readings of one
// wall-clock time, which an export lists side by side.
void TestExchangeFlows::repeatedHourGoesUpInOneBatch()
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    AgentProcess berlin;
    // The agent takes its zone from the environment it is started in. The variable is put back at
    // once, so this process keeps its own.
    const bool started = berlin.start();
    qputenv("TZ", savedZone);
    QVERIFY(started);
    const QString pet = seed::addPet(berlin, seed::addOwner(berlin, QStringLiteral("Eva")), QStringLiteral("Fold"));
    QVERIFY(!pet.isEmpty());
    QByteArray bytes = "name,species,birthday,sex,\nFold,Dog,2019-03-04,Male\ntime,org_glucose value(mg/dL),"
                       "glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,"
                       "flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,utc_offset,\n";
    // Newest first, as an export lists them. The two readings of 02:40 have the same value and
    // differ only in the offset, +01:00 after the change and +02:00 before it.
    for (const char *reading :
        { "03:10:00 ,140,140,SN77,,,,,,,,,,,,,,D,UTC+01:00", "02:40:00 ,150,150,SN77,,,,,,,,,,,,,,D,UTC+01:00",
            "02:40:00 ,150,150,SN77,,,,,,,,,,,,,,D,UTC+02:00", "02:10:00 ,130,130,SN77,,,,,,,,,,,,,,D,UTC+02:00" })
        bytes += QByteArray("2024-10-27 ") + reading + ",\n";
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ImportSpool spool;
    QVERIFY(spool.open());
    QCOMPARE(ImportReaders::readCsv(file, spool).count, 4);
    QVERIFY(spool.finish());
    // Two readings a request would part the two passes of 02:40.
    ImportUpload::Counts counts;
    // The loop has no step of its own: nextBatch() moves next on past the readings it took. The
    // check for at least one reading keeps it from running forever.
    for (int next = 0; next < spool.count();) {
        // With a limit of 2 a plain cut would fall between the two readings of 02:40. The batch
        // has to end before or after the pair instead.
        const ImportUpload::Batch batch = ImportUpload::nextBatch(spool, next, pet, 2);
        QVERIFY(batch.readings > 0);
        const QJsonObject reply = berlin.command(QJsonDocument::fromJson(batch.request).object());
        ImportUpload::addReply(counts, &reply, batch.readings);
    }
    QCOMPARE(counts.added, 4);
    // Had the pair been parted, the second reading would have been taken for one already there.
    QCOMPARE(counts.present, 0);
}

void TestExchangeFlows::clockTimeNeverPartedByBatches_data()
{
    QTest::addColumn<QByteArray>("readings"); // today's reading lines, newest first
    QTest::addColumn<QString>("clock"); // the clock time every reading of which is stored
    QTest::addColumn<int>("atClock");
    auto line = [](const QDateTime &wall, int value, const char *offset) {
        // The time is made in UTC only so that no zone of this machine shifts it; the offset put
        // behind it is the one that counts.
        return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ,")).toUtf8() + QByteArray::number(value) + ","
            + QByteArray::number(value) + ",SN77,,,,,,,,,,,,,,D,UTC" + offset + ",\n";
    };
    // Both passes of 02:30 in Berlin's autumn night, as the export lists
    // them, at readings 1,000 and 1,001 of the file: a batch of 1,000 would
    // part them.
    const QDateTime pair(QDate(2024, 10, 27), QTime(2, 30), Qt::UTC);
    QByteArray autumn;
    for (int k = 1; k <= 2000; ++k) {
        // Before the pair the times go down in steps of ten minutes to 02:30, reached at k = 1000;
        // k = 1001 starts at 02:30 again with the other offset. Both have the value 150, so just
        // the offset tells them apart.
        autumn += k <= 1000 ? line(pair.addSecs(600 * (1000 - k)), k == 1000 ? 150 : 60 + k % 300, "+01:00")
                            : line(pair.addSecs(-600 * (k - 1001)), k == 1001 ? 150 : 60 + k % 300, "+02:00");
    }
    QTest::newRow("a repeated hour's pair at readings 1,000 and 1,001") << autumn << "2024-10-27T02:30:00" << 2;
    // More readings of one clock time than a batch holds, each of its own offset.
    QByteArray oneClock;
    // 1,001 offsets from +08:20 to -08:20, one minute apart, all at 08:00 with the value 100. No
    // cut is allowed anywhere among them, so the batch has to grow beyond its usual size.
    for (int minutes = 500; minutes >= -500; --minutes) {
        const QByteArray offset = QTime(0, 0).addSecs(60 * qAbs(minutes)).toString(QStringLiteral("HH:mm")).toUtf8();
        oneClock += line(
            QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC), 100, ((minutes < 0 ? "-" : "+") + offset).constData());
    }
    QTest::newRow("1,001 readings of one clock time") << oneClock << "2024-05-01T08:00:00" << 1001;
}

// The agent keeps two readings of one clock time and value with different
// offsets only when one request brings both: through the import, every one
// of them is stored, wherever the batches of 1,000 readings would end.
void TestExchangeFlows::clockTimeNeverPartedByBatches()
{
    QFETCH(QByteArray, readings);
    QFETCH(QString, clock);
    QFETCH(int, atClock);
    const QString target = addPet(QString::fromUtf8(QTest::currentDataTag()));
    // One line for each reading, so the line ends give their number.
    const int count = readings.count('\n');
    const QString path = writeFile(QStringLiteral("clock.csv"),
        "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" TODAY_HEADINGS + readings);
    std::unique_ptr<DataLoadView> dialog(importInto(target, path, true));
    QVERIFY(dialog->isUploaded());
    QCOMPARE(dialog->uploadCounts().added, count);
    QCOMPARE(dialog->uploadCounts().present, 0);
    const QJsonObject reply = readingsOf(target);
    QCOMPARE(reply.value("glucose").toObject().value("count").toString().toInt(), count);
    int found = 0;
    // Adds 1 for each reading whose stored time begins with the clock time, whatever its offset.
    for (int i = 0; i < count; ++i)
        found += reply.value(QStringLiteral("glucose%1").arg(i)).toObject().value("time").toString().startsWith(clock);
    QCOMPARE(found, atClock);
}

void TestExchangeFlows::importMetAStoppingAgent_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");
    QTest::newRow("English") << "en_US"
                             << "The import stopped: the data service was stopping. Import the same file again; "
                                "only the readings still missing are added.";
    QTest::newRow("Korean") << "ko_KR"
                            << QString::fromUtf8(
                                   "가져오기가 중단되었습니다: 데이터 서비스가 종료되는 중이었습니다. 같은 "
                                   "파일을 다시 가져오세요. 아직 없는 데이터만 추가됩니다.");
}

// A batch the agent refused because it was stopping stored nothing: the
// result says so, and that the same file again adds what is missing.
void TestExchangeFlows::importMetAStoppingAgent()
{
    QFETCH(QString, language);
    QFETCH(QString, reason);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // Builds the counts from two replies by hand, since an agent that is stopping at the right
    // moment is hard to arrange.
    ImportUpload::Counts counts;
    const QJsonObject stored { { "return", QJsonObject { { "code", "" } } },
        { "upload", QJsonObject { { "added", "1000" }, { "duplicates", "0" }, { "refused", "0" } } } };
    ImportUpload::addReply(counts, &stored, 1000);
    const QJsonObject stopping { { "return", QJsonObject { { "code", "db005" } } } };
    ImportUpload::addReply(counts, &stopping, 1000);
    // The refused batch counts as not answered, while the 1,000 readings of the first one stay
    // counted as added.
    QVERIFY(counts.unanswered);
    QCOMPARE(counts.added, 1000);
    dataimportcompleteview view;
    view.setUploadCounts(counts, QString(), QString());
    QVERIFY2(view.resultText().endsWith(reason), qPrintable(view.resultText()));
}

void TestExchangeFlows::resultViewTakesList_data()
{
    QTest::addColumn<int>("readings");
    // -1 stands for a list without even the pet, 0 for the pet alone. Both must show zero readings
    // and not fail on the missing entries.
    QTest::newRow("nothing") << -1;
    QTest::newRow("pet only") << 0;
    QTest::newRow("pet and 12 readings") << 12;
}

// A list as the file held it: the pet first, never shown, then the readings.
void TestExchangeFlows::resultViewTakesList()
{
    QFETCH(int, readings);
    QJsonArray list;
    // Gives the pet's entry a value of 999, which would show up in the first row if the view took
    // that entry for a reading.
    if (readings >= 0)
        list.append(QJsonObject { { "pet_name", "Coco" }, { "glucose_data", "999" } });
    for (int i = 0; i < readings; ++i)
        list.append(
            QJsonObject { { "time", QStringLiteral("2024-03-%1T08:00:00+00:00").arg(i + 1, 2, 10, QLatin1Char('0')) },
                { "glucose_data", QString::number(100 + i) }, { "flag_hilo", "" }, { "flag_ketone", "N" } });
    dataimportcompleteview view;
    view.setDataList(list);
    list = QJsonArray(); // the view keeps its own copy
    const int rows = qMax(readings, 0);
    QCOMPARE(view.countText(), QStringLiteral("Number of Data : %1").arg(rows));
    QCOMPARE(view.numberOfRows(), rows);
    // A row past the end gives null and not an empty cell.
    QVERIFY(!view.cellForRowAtIndex(rows));
    for (int row = 0; row < rows; ++row) {
        std::unique_ptr<QWidget> cell(view.cellForRowAtIndex(row));
        QCOMPARE(static_cast<UITableViewCommonColumns *>(cell.get())->text(2), QString::number(100 + row));
    }
}

// Folders are named by users: a path shows in its tip as it stands.
void TestExchangeFlows::pathTipsShowPathsAsText()
{
    // Qt shows a tip as rich text when it looks like markup, and "<i>" in a folder's name does.
    // The tag would then vanish from the path shown.
    const QString folder = m_folder.filePath(QStringLiteral("<i>clinic"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = writeFile(QStringLiteral("<i>clinic/readings.csv"), "name,species,birthday,sex,\n");
    DataLoadView load;
    load.importFile(file);
    QCOMPARE(ShownText::toolTip(load.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->toolTip()), file);

    DataSendView send(0, nullptr, nullptr, 2);
    // The folder dialog keeps on_click_setpath() from returning until it is closed. The timer is
    // set before and fires while the dialog runs, where it enters the folder and accepts.
    QTimer::singleShot(0, [folder] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *chooser = qobject_cast<QFileDialog *>(w); chooser && chooser->isVisible()) {
                chooser->setDirectory(folder);
                // accept() is protected in QFileDialog but public in QDialog, so the call goes
                // through the base class.
                static_cast<QDialog *>(chooser)->accept();
            }
        }
    });
    send.on_click_setpath();
    auto *path = send.findChild<QLineEdit *>(QStringLiteral("pathLineEdit"));
    QCOMPARE(path->text(), folder);
    QCOMPARE(ShownText::toolTip(path->toolTip()), folder);
}

void TestExchangeFlows::pictures()
{
    const QString dir = TestPaths::artifactDir();
    // The reading behind its overlay, refusals with their reasons, and a
    // result naming a refused reading, in both languages.
    QByteArray many = "name,species,birthday,sex,\nMimi,Cat,2019-03-04,Female\n" OLDER_HEADINGS;
    // 200,000 lines keep the reading busy long enough for the picture to show the overlay.
    for (int i = 0; i < 200000; ++i)
        many += "2023-01-01 08:00:00 ," + QByteArray::number(60 + i % 300) + ",,N,,,\n";
    const QString manyPath = writeFile(QStringLiteral("many.csv"), many);
    const QString damagedPath
        = writeFile(QStringLiteral("damaged.csv"), "name,species,birthday,sex,\nA,Dog,x,M\n" OLDER_HEADINGS "\xff\n");
    // Takes three pictures: the overlay during the reading, the balloon of a damaged file and the
    // balloon of moved columns. It is called once for each language; the suffix keeps the files
    // apart.
    auto refusal = [&](const QString &suffix) {
        DataLoadView reading;
        reading.show();
        reading.importFile(manyPath);
        reading.grab().save(dir + QStringLiteral("/exchange_import_reading%1.png").arg(suffix));
        QTRY_VERIFY_WITH_TIMEOUT(!reading.isReading(), 30000);
        clearBalloons();
        QVERIFY(readFile(reading, damagedPath));
        QVERIFY(!UIBalloonAlertView::balloons().isEmpty());
        UIBalloonAlertView::balloons().last()->grab().save(
            dir + QStringLiteral("/exchange_import_refused%1.png").arg(suffix));
        clearBalloons();
        QVERIFY(readFile(reading, TestPaths::source("tests/exchange/data/golden_mgdl_libreoffice_memo_moved.csv")));
        QVERIFY(!UIBalloonAlertView::balloons().isEmpty());
        UIBalloonAlertView::balloons().last()->grab().save(
            dir + QStringLiteral("/exchange_import_moved%1.png").arg(suffix));
    };
    // Uploads what the dialog has read and takes a picture of the result and of its balloon. The
    // return value of confirmOpenQuestion() is not used.
    auto result = [&](DataLoadView &dialog, const QString &suffix) {
        clearBalloons();
        dialog.on_click_uploadGlucoseData();
        confirmOpenQuestion();
        QTRY_VERIFY(dialog.isUploaded());
        QTest::qWait(50);
        dialog.grab().save(dir + QStringLiteral("/exchange_import_result%1.png").arg(suffix));
        QVERIFY(!UIBalloonAlertView::balloons().isEmpty());
        UIBalloonAlertView::balloons().last()->grab().save(
            dir + QStringLiteral("/exchange_import_stored_part%1.png").arg(suffix));
    };
    refusal(QString());
    DataSendView send(0, nullptr, nullptr, 2);
    send.show();
    QTest::qWait(50);
    send.grab().save(dir + QStringLiteral("/exchange_export.png"));

    // Seven readings a person could not have typed: the most a message names, and more.
    QByteArray typed;
    // 1100 is more than the agent takes, so all seven are refused: five are named and two counted,
    // the longest form of that message.
    for (int day = 10; day < 17; ++day)
        typed += "2024-06-" + QByteArray::number(day) + " 07:00:00 ,1100,,Y,,,\n";
    const QString path = writeFile(QStringLiteral("picture.csv"),
        "name,species,birthday,sex,\nCoco the Magnificent,Dog,2019-03-04,Female(N.)\n" OLDER_HEADINGS
        "2024-06-03 08:00:00 ,99,,N,,,\n2024-06-04 09:30:00 ,650,,N,,,,,,,hi,\n2024-06-05 10:00:00 "
        ",45,,N,,,,,,,,,,kt,\n"
            + typed);
    DataLoadView load;
    load.show();
    QVERIFY(readFile(load, path));
    QTest::qWait(50);
    load.grab().save(dir + QStringLiteral("/exchange_import.png"));
    result(load, QString());

    // The Korean texts fit the same fixed dialogs.
    QTranslator korean;
    QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
    // Installed last, so it is asked before the English one. The dialogs made from here on come up
    // in Korean, with the same files as before.
    QCoreApplication::installTranslator(&korean);
    refusal(QStringLiteral("_ko"));
    DataSendView koreanSend(0, nullptr, nullptr, 6);
    koreanSend.show();
    DataLoadView koreanLoad;
    koreanLoad.show();
    QVERIFY(readFile(koreanLoad, path));
    QTest::qWait(50);
    koreanSend.grab().save(dir + QStringLiteral("/exchange_export_ko.png"));
    koreanLoad.grab().save(dir + QStringLiteral("/exchange_import_ko.png"));
    result(koreanLoad, QStringLiteral("_ko"));
    QCoreApplication::removeTranslator(&korean);
}

QTEST_MAIN(TestExchangeFlows)
#include "tst_exchange_flows.moc"
