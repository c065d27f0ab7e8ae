// Reports from the real agent with seeded readings, offscreen: the report
// screen, PDF files checked with pdfinfo and pdftotext, JPG pages, a failed
// write, a disk that fills up, and the export dialog's report paths.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "AllDataSpan.h"
#include "BalloonLog.h"
#include "FileSizeLimit.h"
#include "InterfaceLanguage.h"
#include "LongNames.h"
#include "LostDatabase.h"
#include "PageWatch.h"
#include "ProgramOutput.h"
#include "ShownText.h"
#include "SlowMailQuery.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/AgentTrouble.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataSendView.h"
#include "graphs/AverageGlucoseAnalysis.h"
#include "graphs/TrendGraph.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/UserDiaryList.h"
#include "logbook/UserLogBook.h"
#include "reports/MailDialogView.h"
#include "reports/PDFMakerModel.h"
#include "reports/PDFPageRenderViewSmall.h"
#include "reports/PrintDialogView.h"
#include "reports/ViewReportMain.h"
#include "ui_DiarylistTableviewCell.h"
#include "ui_ViewReportMain.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarButton.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UITableScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"

#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <memory>

namespace {
// Whether a pixel is the grey given, each channel within by.
bool nearGrey(QRgb p, int grey, int by)
{
    // Each channel is held against the same figure, so a coloured pixel fails even when its
    // brightness matches. The bounds are inclusive: grey 179 with by 24 takes channels from 155 to
    // 203, which covers lines softened by rasterising or JPEG.
    return qAbs(qRed(p) - grey) <= by && qAbs(qGreen(p) - grey) <= by && qAbs(qBlue(p) - grey) <= by;
}

// Where a mark of a logbook page touches a table line: for every band of
// line rows (grey 179 over most of the width), ink in the slot columns on the
// pixel row right above or right below it. Empty when every mark stands clear.
QStringList marksOnLines(const QImage &page)
{
    // Integer percentages of the picture's width, the right one exclusive: a picture 900 pixels
    // wide is read from x 198 up to x 872. The label columns left of the slots and the right
    // margin stay out, so their text cannot count as a mark.
    const int left = page.width() * 22 / 100, right = page.width() * 97 / 100;
    // A row is a line when more than nine tenths of the columns read are line grey. Over 675
    // columns the limit is 607, so 608 grey pixels are needed. The tenth left over lets a mark
    // that runs across a line hide part of it without the line going unseen.
    const auto isLine = [&](int y) {
        int grey = 0;
        for (int x = left; x < right; ++x)
            grey += nearGrey(page.pixel(x, y), 179, 24);
        return grey > (right - left) * 9 / 10;
    };
    // The darkest channel decides, so a strongly coloured icon counts as ink as well as black text
    // does. Line grey is taken out by hand because its range reaches below 200; without that, the
    // vertical table lines crossing the row would be reported as marks.
    const auto inkAt = [&](int y) {
        QList<int> xs;
        for (int x = left; x < right; ++x) {
            const QRgb p = page.pixel(x, y);
            if (std::min({ qRed(p), qGreen(p), qBlue(p) }) < 200 && !nearGrey(p, 179, 24))
                xs << x;
        }
        return xs;
    };
    QStringList found;
    // The first and the last pixel row are left out, here and in the inner loop, so that the rows
    // right above and right below a band exist in the picture.
    for (int y = 1; y < page.height() - 1; ++y) {
        if (!isLine(y))
            continue;
        // The inner loop moves y to the band's last row, so a line drawn over several pixel rows
        // is judged once. With line rows 300 and 301, top stays 300, y becomes 301, and rows 299
        // and 302 are searched for ink.
        const int top = y;
        while (y + 1 < page.height() - 1 && isLine(y + 1))
            ++y;
        // Both neighbours are looked at: ink above a line is a mark that hangs out of its row, ink
        // below it one that starts too high. One entry a side with the first x is enough to find
        // the place in the saved picture.
        for (int beside : { top - 1, y + 1 }) {
            const QList<int> xs = inkAt(beside);
            if (!xs.isEmpty())
                found << QStringLiteral("line at %1: ink at y %2, x %3").arg(top).arg(beside).arg(xs.first());
        }
    }
    return found;
}

// These texts are compared whole with what a balloon shows, so the blank before the line break
// counts. They are the English wording, which holds because initTestCase installs the English
// translation.
const QString noPrinter = QStringLiteral("There is no installed printer. \nPlease set up the printer.");
const QString noResponse = QStringLiteral("No response from server.");
const QString reportNotWritten = QStringLiteral("The report file could not be written.");

// The words of "pdftotext -bbox" output with their boxes, in reading order.
QList<QPair<QString, QRectF>> wordBoxes(const QString &boxes)
{
    // Compiled once and kept for later calls. The numbers may carry a minus sign, so that a word
    // placed left of or above the sheet is still read and can fail a check. The word group stops
    // at the next "<", which the output writes as an entity when it belongs to the text.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<QPair<QString, QRectF>> words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        // The two points are the top left and bottom right corners, with y growing downwards as in
        // the bbox output. The list keeps the order of the output, which is what lets a caller
        // look for a phrase as neighbouring entries.
        words << qMakePair(text, QRectF(from, to));
    }
    return words;
}

// Whether the file ends as a whole PDF does.
bool endsAsPdf(const QString &path)
{
    // A finished PDF closes with the marker %%EOF, so a file cut off while being written lacks it.
    // Only the last 64 bytes are read, and trimming them allows for a line break after the marker.
    // A file of 64 bytes or fewer counts as not whole, as does one that cannot be opened.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() > 64 && file.seek(file.size() - 64)
        && file.read(64).trimmed().endsWith("%%EOF");
}
} // namespace

// The tests share one agent, one proxy, the application's singletons and a few process-wide
// switches such as the mail folder. A test picks its pet before it starts and puts changed
// switches back, mostly through scope guards, because a failed check returns from the function at
// once. QtTest runs the slots in the order declared here, each with the rows of its "_data"
// partner.
class TestReportsOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenStartsWithTrendGraph();
    void screenFollowsChoices();
    void screenAllDataFollowsReply();
    void pdfRuns_data();
    void pdfRuns();
    void markupNameShowsAsText();
    void longNameFitsHeader_data();
    void longNameFitsHeader();
    void diaryPagination_data();
    void diaryPagination();
    void diaryMemosAsOnScreen_data();
    void diaryMemosAsOnScreen();
    void jpgPages_data();
    void jpgPages();
    void unwritableFolderFails_data();
    void unwritableFolderFails();
    void noPetEndsRun();
    void viewThatNeverAnswersTimesOut();
    void exportDialogReports_data();
    void exportDialogReports();
    void dialogStartsWithScreenChoices();
    void periodButtonsCountBackFromToDate();
    void nullCheckSaysNoResponse();
    void allDataShowsThePeriodItMails_data();
    void allDataShowsThePeriodItMails();
    void spanGivesWayToALaterChoice_data();
    void spanGivesWayToALaterChoice();
    void printToPdfPrinter_data();
    void printToPdfPrinter();
    void printerThatCannotStartKeepsDialog();
    void mailHandsOverPdf_data();
    void mailHandsOverPdf();
    void failedViewEndsRun_data();
    void failedViewEndsRun();
    void lostDatabaseEndsRun_data();
    void lostDatabaseEndsRun();
    void weeklyValuesShowAsInJpg();
    void logbookPageLeavesOutScreenControls();
    void logbookRowsHoldTheirReadings_data();
    void logbookRowsHoldTheirReadings();
    void printButtonAnswersEveryPress();
    void printFitsLandscapeSheet();
    void runClosesItsOwnOverlay();
    void mailWithoutClientSaysWherePdfIs_data();
    void mailWithoutClientSaysWherePdfIs();
    void mailAttachesPdfWhateverTheLocale_data();
    void mailAttachesPdfWhateverTheLocale();
    void mailWaitsForTheClient_data();
    void mailWaitsForTheClient();
    void mailRefusesWithoutPrivateFolder();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();

private:
    // The mailto handler: none, a recording stand-in for Thunderbird, one
    // that exits 1, one whose program is gone, one that stays open until
    // the file release.txt appears (at most 30 s), a recording client
    // that is not Thunderbird and so is reached through xdg-email, or the
    // recording Thunderbird behind a desktop that names it only once
    // release.txt appears.
    enum MailHandler {
        NoHandler,
        RecordingHandler,
        FailingHandler,
        MissingHandler,
        StayingHandler,
        XdgEmailHandler,
        SilentDesktopHandler
    };
    void writeMailHandler(MailHandler handler);
    // An int converts to bool but not to the enum, so a handler taken from an int data column
    // would land here and become RecordingHandler for any value but 0. The tests with such a
    // column therefore cast it to MailHandler first.
    void writeMailHandler(bool present) { writeMailHandler(present ? RecordingHandler : NoHandler); }
    QStringList recorded() const;
    // The file the recording client was given to attach, empty when none.
    QString attachedFile() const;
    // Mails the report of that index for the current pet, the result going to
    // the screen as when the screen opens the dialog; -1 when none came.
    int mailFromScreen(ViewReportMain &screen, int reportIndex);
    // The defaults describe a run that did not answer in time: error is true, no files are listed,
    // and outcome keeps its initial Done. A test should therefore check error before it reads
    // outcome.
    struct Run {
        bool error = true;
        PDFMakerModel::Outcome outcome = PDFMakerModel::Done;
        QStringList pdfs;
        QStringList jpgs;
    };
    Run runMaker(const QString &folder, int flags, int mode, const QString &petIdx, bool allData = false);
    int petRow(const QString &petIdx) const;
    static QImage pdfPageImage(const QString &path, int page, int dpi);
    // The columns left and right both belong to the bar, and top is its first pixel row counted
    // from the top of the picture. A smaller top therefore means a taller bar.
    struct Bar {
        int left, right, top;
        bool valueShown;
    };
    static QList<Bar> weeklyBars(const QImage &page);
    static int balloonsSaying(const QString &text);
    static QList<int> diaryTextReach(const QImage &image, const QRect &table);

    // Members are built in the order declared, and the proxy takes the agent in its initialiser,
    // so the agent has to stay above it. On destruction the proxy goes first.
    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QTemporaryDir m_out;
    QTemporaryDir m_desk;
    // These hold the pet_idx the agent gave each pet, not its name. They are filled by
    // initTestCase, which runs before the "_data" functions, so data rows may use them.
    QString m_rex, m_dotted, m_fit, m_over, m_markup, m_memos, m_marked;
    // Named in Korean; with a backslash, which xdg-email cannot pass on.
    QString m_choco, m_backslash;
    // Readings on three days of 2023 only.
    QString m_spread;
    QHash<QString, QString> m_longNames; // pet_idx by name
    QString m_markupName;
    QString m_redPicture;
    // Worked out in initTestCase from the diary view's own sizes. The pets m_fit and m_over are
    // seeded with this many readings and with one more.
    int m_rowsPerPage = 0;
    // Fourteen days, both ends included. With three readings a day Rex has 42 of them, whose memos
    // run from "note 0" to "note 41"; the range and the expected texts have to change together.
    const QDate m_from { 2024, 5, 1 };
    const QDate m_to { 2024, 5, 14 };
};

void TestReportsOutput::initTestCase()
{
    // The zone is fixed before the application's objects are made, and tzset makes the C library
    // read it again. Most of the readings seeded below carry +02:00, Berlin's offset in April and
    // May 2024, so their local days are the days written in them.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_desk.isValid());
    // The mail client's world: handler table, PATH, display and cache folder.
    qputenv("XDG_CONFIG_HOME", m_desk.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_desk.filePath("sysconfig").toUtf8());
    qputenv("XDG_DATA_DIRS", m_desk.filePath("sysdata").toUtf8());
    qputenv("XDG_CACHE_HOME", m_desk.filePath("cache").toUtf8());
    // The test's own bin folder comes first, so a script placed there under the name thunderbird
    // or xdg-mime is found before an installed one. The system folders stay on the path for
    // pdfinfo, pdftotext, pdftoppm and the shell tools the scripts call.
    qputenv("PATH", m_desk.filePath("bin").toUtf8() + ":/usr/bin:/bin");
    qputenv("DISPLAY", ":99");
    // The xdg-utils scripts look at variables like these to choose a desktop's own way of opening
    // a mail. With them gone, the outcome depends on the handler tables written by
    // writeMailHandler and not on the desktop of the machine running the test.
    for (const char *name : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
             "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER" })
        qunsetenv(name);
    // The application is pointed at the proxy, which is what lets a test hold, drop or replace its
    // requests. The seeding below speaks to the agent itself and so does not pass through those
    // hooks.
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    SLObject::setTransferTimeout(20000);
    DataSendView::setOpensFolder(false);
    // QSignalSpy can keep an argument only when its type is known to the meta-object system.
    // Without this the results of sendMailComplete could not be read back from the spy.
    qRegisterMetaType<SendMail::SendMailResult>();

    const QString owner = seed::addOwner(m_agent, QStringLiteral("Kim"));
    m_rex = seed::addPet(m_agent, owner, QStringLiteral("Rex"));
    // The name holds a path step on purpose. jpgPages writes this pet's pages and checks that the
    // files stay in the chosen folder under the name "___x".
    m_dotted = seed::addPet(m_agent, owner, QStringLiteral("../x"), QStringLiteral("Cat"));
    m_fit = seed::addPet(m_agent, owner, QStringLiteral("Fit"));
    m_over = seed::addPet(m_agent, owner, QStringLiteral("Over"));
    // A name that would be bold and load a picture if a label took it as rich text.
    QImage red(60, 60, QImage::Format_RGB32);
    // A plain, strong red, so that markupNameShowsAsText can find it by colour. The picture really
    // exists at the path the name gives; otherwise its absence from the page would prove nothing.
    red.fill(Qt::red);
    // A short path, so that the whole name fits the width the header has.
    m_redPicture = QStringLiteral("/tmp/kr_%1.png").arg(QCoreApplication::applicationPid());
    QVERIFY(red.save(m_redPicture));
    m_markupName = QStringLiteral("<b>Rex</b><img src=\"file://%1\">").arg(m_redPicture);
    m_markup = seed::addPet(m_agent, owner, m_markupName);
    // Eight values from 55 to 260 taken in turn, so that three readings a day do not give each day
    // or time the same figures. Rex's also get the day of the month added: reading 0 on 1 May is
    // 55 + 1 = 56, and reading 8, the last of 3 May, is 55 + 3 = 58.
    static const int values[] = { 55, 95, 130, 180, 210, 260, 75, 140 };
    static const char *const times[] = { "08:15", "12:30", "20:45" };
    QJsonArray readings;
    int k = 0;
    for (QDate d = m_from; d <= m_to; d = d.addDays(1)) {
        for (const char *t : times) {
            const QString at = d.toString(Qt::ISODate) + 'T' + t + QStringLiteral(":00+02:00");
            readings << seed::reading(m_rex, QString::number(values[k % 8] + d.day()), at,
                { { "memo", QStringLiteral("note %1").arg(k) } });
            // The other two pets take the same cycle shifted by 3 and by 5 places. At k = 0 they
            // start with 180 and 260 where Rex starts with 55.
            readings << seed::reading(m_dotted, QString::number(values[(k + 3) % 8]), at);
            readings << seed::reading(m_markup, QString::number(values[(k + 5) % 8]), at);
            ++k;
        }
    }
    // An empty code is what a successful upload gives. QCOMPARE leaves the function when it fails,
    // and a failed initTestCase keeps the tests from running on half the data.
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());

    // Names as long as the agent keeps them, with no blank to wrap at.
    const QString korean = LongNames::korean(100), latin = LongNames::latin(100);
    // Four names: Korean ones of 30, 74 and 100 characters and a Latin one of 100. The test finds
    // them again by length and first letter, so no two may share both script and length. Each pet
    // gets a single reading inside the default period, which is enough for a report to be made.
    QJsonArray named;
    for (const QString &name : { korean.left(30), korean.left(74), korean, latin }) {
        const QString pet = seed::addPet(m_agent, owner, name);
        m_longNames.insert(name, pet);
        named << seed::reading(pet, QStringLiteral("120"), QStringLiteral("2024-05-02T08:00:00+02:00"));
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, named)), QString());

    m_choco = seed::addPet(m_agent, owner, QString::fromUtf8("초코"));
    // In the source the backslash is doubled, so the name holds one. It ends up in the path of the
    // PDF, which is the case mailWithoutClientSaysWherePdfIs needs.
    m_backslash = seed::addPet(m_agent, owner, QStringLiteral("Rex\\Bo"));
    QJsonArray mailed;
    for (const QString &pet : { m_choco, m_backslash })
        mailed << seed::reading(pet, QStringLiteral("120"), QStringLiteral("2024-05-02T08:00:00+02:00"));
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, mailed)), QString());

    // Memos over 40 bytes, which the diary shortens to its memo column.
    m_memos = seed::addPet(m_agent, owner, QStringLiteral("Memo"));
    const QStringList memos { QStringLiteral("short note"),
        QStringLiteral("Walked along the river for an hour, then slept on the sofa"),
        QStringLiteral("\uC624\uB298\uC740 \uC0B0\uCC45\uC744 \uB9CE\uC774 \uD558\uACE0 \uBC25\uB3C4 "
                       "\uC798 \uBA39\uACE0 \uD478\uC7A0"),
        QStringLiteral("Fed <b>late</b> at night\nthen a long walk\n\n  slept well afterwards  "),
        QStringLiteral("Long day: ").repeated(16) };
    QJsonArray memoReadings;
    // Memo i is given the hour 8 + i, from 08:00 to 12:00. The diary lists the newest first, so
    // the memos appear in reverse: the long one of i = 4 in row 0 and "short note" in row 4. The
    // last one also has an insulin type, so one row shows a memo together with that entry.
    for (int i = 0; i < memos.size(); ++i) {
        memoReadings << seed::reading(m_memos, QStringLiteral("120"),
            QStringLiteral("2024-05-02T%1:00:00+02:00").arg(8 + i, 2, 10, QChar('0')),
            { { "memo", memos.at(i) }, { "insulin_type", i == 4 ? QStringLiteral("Humulin 70/30") : QString() } });
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, memoReadings)), QString());

    // Every reading with every mark and icon, two to a slot, over more days
    // than one logbook page holds.
    m_marked = seed::addPet(m_agent, owner, QStringLiteral("Marks"));
    QJsonArray marked;
    // From 1 April to 14 May is 44 days, at four readings a day 176 in all. Berlin is on summer
    // time over the whole span, so +02:00 fits each day.
    for (QDate d = QDate(2024, 4, 1); d <= m_to; d = d.addDays(1)) {
        for (const char *t : { "07:26", "08:40", "13:05", "23:59" }) {
            QJsonObject marks { { "memo", "walk" }, { "insulin_type", "Humulin 70/30" }, { "flag_cs", "cs" } };
            // A ketone figure is a reading of its own kind, kept as measured.
            if (t[0] == '1')
                marks.insert(QStringLiteral("flag_ketone"), QStringLiteral("kt"));
            // Odd days get three digits and even days two, so wide and narrow figures stand in
            // neighbouring rows and both are tried against the table lines.
            marked << seed::reading(m_marked, d.day() % 2 ? QStringLiteral("377") : QStringLiteral("64"),
                d.toString(Qt::ISODate) + 'T' + t + QStringLiteral(":00+02:00"), marks);
        }
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, marked)), QString());

    // All of this pet's readings lie in 2023, outside the period from m_from to m_to. A dialog
    // that kept the chosen dates instead of the data's span would therefore show and print
    // something plainly different.
    m_spread = seed::addPet(m_agent, owner, QStringLiteral("Toby"));
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, AllDataSpan::readings(m_spread))), QString());

    // The reply to this arrives later through the event loop, hence the wait. It is asked for
    // after the pets were added so that the list includes them.
    VetData::instance()->getOwnersList();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petsList().size() >= 4, 20000);

    // How many diary rows one page holds, from the view's own sizes.
    UserDiaryList probe;
    // The header is wanted for its height alone. The pointer owns it, so it is deleted at the end
    // of initTestCase.
    std::unique_ptr<QWidget> header(probe.viewForHeader());
    // Whole rows only, by integer division: a header of 60 and rows of 40 would give (1000 - 60) /
    // 40 = 23. If the page's layout changes, the figure 1000 has to follow it, or "just fits" no
    // longer sits at the page's edge.
    m_rowsPerPage = (1000 - header->height()) / probe.heightForRowAtIndex(0);
    // Guards the two pagination pets against a layout that reports no sensible sizes. With hardly
    // any rows on a page, their tests would say little.
    QVERIFY(m_rowsPerPage > 5);
    QJsonArray fit, over;
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
    // The loop runs one step past the page, and only m_over gets that last reading. With 23 rows a
    // page, m_fit has 23 readings and m_over 24, the last of them at 11:30. Half an hour between
    // readings keeps each on a row of its own.
    for (int i = 0; i <= m_rowsPerPage; ++i) {
        const QString at = start.addSecs(i * 1800).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+02:00"));
        if (i < m_rowsPerPage)
            fit << seed::reading(m_fit, QStringLiteral("100"), at);
        over << seed::reading(m_over, QStringLiteral("100"), at);
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, fit)), QString());
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, over)), QString());
    // Rex is the pet the tests expect to find chosen; those that pick another put this one back.
    // The check on petRow makes sure the pet list really holds him.
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QVERIFY(petRow(m_rex) >= 0);
}

void TestReportsOutput::cleanupTestCase()
{
    // The picture lies in /tmp and not in one of the temporary folders, which remove themselves,
    // so it has to be deleted by name.
    QFile::remove(m_redPicture);
    // Balloons are widgets that may outlive the test that raised them. They are deleted here while
    // the application object still exists.
    qDeleteAll(UIBalloonAlertView::balloons());
}

int TestReportsOutput::petRow(const QString &petIdx) const
{
    // The list is an object whose keys are three characters followed by the row number, so a key
    // ending in 12 after its prefix gives 12. The search goes by pet_idx, since the row can change
    // as pets are added. A pet that is not listed gives -1.
    const QJsonObject pets = VetData::instance()->petsList();
    for (auto it = pets.begin(); it != pets.end(); ++it) {
        if (it.value().toObject().value(QLatin1String("pet_idx")).toString() == petIdx)
            return it.key().mid(3).toInt();
    }
    return -1;
}

TestReportsOutput::Run TestReportsOutput::runMaker(
    const QString &folder, int flags, int mode, const QString &petIdx, bool allData)
{
    Run run;
    // The maker is given the current pet's row further down, so the pet is chosen first. It stays
    // chosen after the run; a caller that moves on to another pet has to choose it again.
    VetData::instance()->presetCurrentPetIdx(petIdx);
    // A parent for the maker that lives as long as this call. The maker is deleted before the
    // function returns from a finished run, while the host still exists.
    QWidget host;
    host.resize(400, 300);
    auto *maker = new PDFMakerModel(folder, flags, mode, &host);
    // Two null dates ask for all data. Otherwise the maker is given pointers to the fixed period,
    // which are members and so outlast the run.
    if (allData)
        maker->setDateRange(nullptr, nullptr);
    else
        maker->setDateRange(&m_from, &m_to);
    maker->setPetList({ VetData::instance()->currentPetIndex() });
    QSignalSpy done(maker, &PDFMakerModel::complete);
    maker->start();
    // A run that fails early can report from within start(), before any wait. The spy is looked at
    // first because wait() counts only signals that arrive after it is called, and would sit out
    // the two minutes.
    if (done.isEmpty() && !done.wait(120000))
        return run;
    // The signal's first argument is the error flag. What the caller needs is copied into run
    // before the maker is deleted, as the file lists are its members.
    run.error = done.at(0).at(0).toBool();
    run.outcome = maker->outcome();
    run.pdfs = maker->pdfFileList;
    run.jpgs = maker->jpgFileList;
    delete maker;
    return run;
}

void TestReportsOutput::screenStartsWithTrendGraph()
{
    // The screen takes its first report and period from the settings, so they are set before it is
    // built. Report 0 is the trend graph and period 3 is fourteen days: today and the thirteen
    // days before it.
    Settings::instance()->setReportIndexes(0, 3);
    ViewReportMain screen;
    screen.resize(1100, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(QByteArray(screen.currentReportView()->metaObject()->className()), QByteArray("TrendGraph"));
    const QDate today = QDate::currentDate();
    QCOMPARE(screen.form()->calendarFromTo->fromDate(), today.addDays(-13));
    QCOMPARE(screen.form()->calendarFromTo->toDate(), today);
    // The calendar can be used only with the last period, "Set period". With a fixed one the dates
    // follow from the choice and the button is off.
    QVERIFY(!screen.form()->calendarFromTo->fromButton()->isEnabled());
    QCOMPARE(screen.form()->reportListComboBox->count(), 5);
    QCOMPARE(screen.form()->reportDataDurationComboBox->count(), 9);
    QCOMPARE(screen.form()->reportDataDurationComboBox->itemText(8), QStringLiteral("Set period"));
}

void TestReportsOutput::screenFollowsChoices()
{
    // An earlier test may have stored other choices; this puts the screen back to the trend graph
    // over fourteen days. The block that follows ends the first screen's life before the second
    // one is built, so the second can know the choices only from the settings.
    Settings::instance()->setReportIndexes(0, 3);
    {
        ViewReportMain screen;
        screen.resize(1100, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Set period: nothing reloads; the next calendar change is stored and loaded.
        QWidget *before = screen.currentReportView();
        // Index 8 is "Set period". Choosing it only opens the calendar, and the view is the same
        // object before and after, which the pointer comparison shows.
        screen.form()->reportDataDurationComboBox->setCurrentIndex(8);
        QVERIFY(screen.form()->calendarFromTo->fromButton()->isEnabled());
        QCOMPARE(screen.currentReportView(), before);
        screen.form()->calendarFromTo->setRange(m_from, m_to);
        // The dates are put in and the signal is sent by hand, as when a user has picked a range.
        // The settings read next were written by the screen in answer to that signal.
        emit screen.form()->calendarFromTo->rangeChanged(m_from, m_to);
        QCOMPARE(Settings::instance()->reportFromDate(), m_from);
        QCOMPARE(Settings::instance()->reportToDate(), m_to);
        // The same report again neither replaces nor reloads the view.
        screen.reportListIndexChanged(0);
        QCOMPARE(screen.currentReportView(), before);
        const char *const classes[] = { "AverageGlucoseAnalysis", "DailyTrendGraph", "UserLogBook", "UserDiaryList" };
        // The array starts at the second report, since the trend graph is already shown: combo
        // index 1 goes with classes[0] and index 4 with classes[3]. For each report the chosen
        // dates must stay as they were, so changing the report does not reset the period.
        for (int i = 1; i <= 4; ++i) {
            screen.form()->reportListComboBox->setCurrentIndex(i);
            QCOMPARE(QByteArray(screen.currentReportView()->metaObject()->className()), QByteArray(classes[i - 1]));
            QCOMPARE(screen.form()->calendarFromTo->fromDate(), m_from);
            // Gives the view's reply time to arrive so that the saved picture shows data. The wait
            // is for the picture; the checks above it do not depend on it.
            QTest::qWait(300);
            QVERIFY(screen.grab().save(
                TestPaths::artifactDir() + QStringLiteral("/reports_screen_%1.png").arg(classes[i - 1])));
        }
    }
    // A new screen restores type, duration and period.
    ViewReportMain again;
    // The first screen ended on the diary, index 4, with "Set period", index 8. All four values
    // here must come back together, and the calendar has to be usable again.
    QCOMPARE(again.form()->reportListComboBox->currentIndex(), 4);
    QCOMPARE(again.form()->reportDataDurationComboBox->currentIndex(), 8);
    QCOMPARE(again.form()->calendarFromTo->fromDate(), m_from);
    QCOMPARE(again.form()->calendarFromTo->toDate(), m_to);
    QVERIFY(again.form()->calendarFromTo->fromButton()->isEnabled());
}

void TestReportsOutput::screenAllDataFollowsReply()
{
    Settings::instance()->setReportIndexes(0, 3);
    ViewReportMain screen;
    // Index 7 is "All Data". The period is not known at that point, so the dates change only when
    // the view's data is in. Rex's readings run exactly from m_from to m_to, which makes those the
    // expected dates.
    screen.form()->reportDataDurationComboBox->setCurrentIndex(7);
    const QDate today = QDate::currentDate();
    QVERIFY(!screen.form()->calendarFromTo->fromButton()->isEnabled());
    // The trend graph posts its data's period when its reply is in.
    QTRY_COMPARE_WITH_TIMEOUT(screen.form()->calendarFromTo->fromDate(), m_from, 20000);
    QCOMPARE(screen.form()->calendarFromTo->toDate(), m_to);
    // A period posted while another duration shows changes nothing.
    screen.form()->reportDataDurationComboBox->setCurrentIndex(0);
    QCOMPARE(screen.form()->calendarFromTo->fromDate(), today);
    // Plays a graph whose answer comes after the user has moved on to a one-day period. The dates
    // have to stay, or the calendar would show a span that does not belong to the chosen duration.
    screen.setCalenderDateFromGraph(m_from, m_to);
    QCOMPARE(screen.form()->calendarFromTo->fromDate(), today);
}

void TestReportsOutput::pdfRuns_data()
{
    // The flags pick the reports: 0x1 trend graph, 0x2 average analysis, 0x4 daily trend, 0x20
    // logbook, 0x80 diary. They can be joined, so 0x7 is the first three and 0xFFFFF all of them.
    // Mode 1 makes the PDF through a printer and mode 0 through a PDF writer.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("allData");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<QStringList>("texts");
    // The page counts are lower limits, as a report may need several sheets; 0x7 has to give at
    // least one for each of its three. The expected texts hold a title for reports that must be
    // present, and "note 41" is Rex's last memo, so the diary has to run to the end.
    QTest::newRow("trend") << 0x1 << 1 << false << 1 << QStringList { "Trend Graph", "2024-05-01~2024-05-14" };
    QTest::newRow("trend, writer") << 0x7 << 0 << false << 3 << QStringList { "Trend Graph", "Daily Trend" };
    QTest::newRow("daily alone") << 0x4 << 1 << false << 1 << QStringList { "Daily Trend" };
    QTest::newRow("diary, writer") << 0x80 << 0 << false << 1 << QStringList { "Diary List", "note 3" };
    QTest::newRow("all reports") << 0xFFFFF << 1 << false << 5
                                 << QStringList { "Trend Graph", "Average Analysis", "Daily Trend", "Logbook",
                                        "Diary List", "note 41" };
    QTest::newRow("all data") << 0x3 << 1 << true << 2 << QStringList { "All Data", "Average Analysis" };
}

void TestReportsOutput::pdfRuns()
{
    QFETCH(int, flags);
    QFETCH(int, mode);
    QFETCH(bool, allData);
    QFETCH(int, minPages);
    QFETCH(QStringList, texts);
    const QString folder = m_out.filePath(QStringLiteral("pdf_%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // Each row has a folder of its own, so a file left by one run cannot be taken for the result
    // of another. Several reports still go into a single PDF, which the check on the list's size
    // holds to.
    const Run run = runMaker(folder, flags, mode, m_rex, allData);
    QVERIFY(!run.error);
    QCOMPARE(run.outcome, PDFMakerModel::Done);
    QCOMPARE(run.pdfs.size(), 1);
    const QFileInfo file(run.pdfs.first());
    QCOMPARE(file.absolutePath(), folder);
    QVERIFY(file.fileName().startsWith(QStringLiteral("Rex's Glucose_")));
    // Balloons are held back while a maker runs. A run that ended without letting them through
    // would silence the messages of everything that follows.
    QVERIFY(!PopupHandler::instance()->suppressed);

    const QString kept = TestPaths::artifactDir() + QStringLiteral("/reports_%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_');
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first. The copies
    // are for looking at; the checks read the original.
    QFile::remove(kept);
    QFile::copy(file.filePath(), kept);
    const QString info = programOutput(QStringLiteral("pdfinfo"), { file.filePath() });
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const int pages = pdfPageCount(file.filePath());
    QVERIFY2(pages >= minPages, qPrintable(info));
    // With -layout the words keep their places on the line, so the name, page number and time of
    // the footer come out next to each other.
    const QString text
        = programOutput(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file.filePath(), "-" });
    QVERIFY(text.contains(QStringLiteral("Diabetes Management Software")));
    QVERIFY(text.contains(QStringLiteral("Rex")));
    QVERIFY(text.contains(QStringLiteral("Glucose Unit (mg/dL)")));
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t));
    // Every page carries its number in the footer.
    const QStringList sheets = text.split(QChar('\f'), Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed, so the split gives one part a page. A page
    // without any text would be skipped as empty and show up here as a missing one.
    QCOMPARE(sheets.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // The pattern asks for the pet's name, the page's own number and the print time in a row.
        // Sheet 0 must have 1 and sheet 4 must have 5, so numbering that restarts with each report
        // fails.
        QVERIFY2(QRegularExpression(QStringLiteral("Rex\\s+%1\\s+\\d{4}-\\d\\d-\\d\\d, \\d\\d:\\d\\d:\\d\\d").arg(i + 1))
                     .match(sheets.at(i))
                     .hasMatch(),
            qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(sheets.at(i).right(300))));
    }
    if (QByteArray(QTest::currentDataTag()) == "all reports") {
        QProcess::execute(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), file.filePath(),
                TestPaths::artifactDir() + QStringLiteral("/reports_all") });
    }
}

void TestReportsOutput::markupNameShowsAsText()
{
    const QString folder = m_out.filePath(QStringLiteral("markup"));
    QVERIFY(QDir().mkpath(folder));
    // Flag 0x2 alone gives the average analysis on a single sheet, so the name is expected once in
    // one header and once in one footer.
    const Run run = runMaker(folder, 0x2, 1, m_markup);
    QVERIFY(!run.error);
    QCOMPARE(run.pdfs.size(), 1);
    // The font draws "fi" as one ligature.
    const QString text = programOutput(QStringLiteral("pdftotext"), { run.pdfs.first(), "-" })
                             .replace(QChar(0xFB01), QStringLiteral("fi"));
    // Header and footer both show the name as typed.
    QCOMPARE(text.count(m_markupName), 2);
    // A coarse picture is enough here, since a colour is looked for and not text, and it keeps the
    // pixel loop short.
    const QImage page = pdfPageImage(run.pdfs.first(), 1, 40);
    QVERIFY(!page.isNull());
    page.save(TestPaths::artifactDir() + QStringLiteral("/reports_markup_name.png"));
    // No part of the red picture the markup names reached the page.
    int reds = 0;
    // A pixel counts as red when its red is above 200 and the other two channels are below 60.
    // Counting instead of stopping at the first hit makes a failure show how much of the picture
    // got in.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            reds += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    QCOMPARE(reds, 0);
}

void TestReportsOutput::longNameFitsHeader_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("korean");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unit");
    // Each language is tried with one unit, so the eight rows cover both languages and both units
    // without trying each pairing.
    for (const auto &shown : { qMakePair(QStringLiteral("en_US"), QStringLiteral("mg/dL")),
             qMakePair(QStringLiteral("ko_KR"), QStringLiteral("mmol/L")) }) {
        // The row names are built with a printf format, which needs a char pointer. The byte array
        // holds the text for as long as the four calls use it.
        const QByteArray in = shown.first.toLatin1();
        QTest::addRow("30 Korean, %s", in.data()) << 30 << true << shown.first << shown.second;
        QTest::addRow("74 Korean, %s", in.data()) << 74 << true << shown.first << shown.second;
        QTest::addRow("100 Korean, %s", in.data()) << 100 << true << shown.first << shown.second;
        QTest::addRow("100 Latin, %s", in.data()) << 100 << false << shown.first << shown.second;
    }
}

// The header and the footer show a long name's start and "…" within the
// page, where the name is wider than the room they have; the page number
// and the print time stay beside it, and the unit line of the header stands
// clear of the name and date-of-birth lines, in either language.
void TestReportsOutput::longNameFitsHeader()
{
    QFETCH(int, length);
    QFETCH(bool, korean);
    QFETCH(QString, language);
    QFETCH(QString, unit);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // The unit is a stored setting that other tests rely on. The guard puts the old one back on
    // each way out, a failed check included.
    const QString unitBefore = Settings::instance()->getGlucoseUnit();
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    const auto unitBack
        = qScopeGuard([&unitBefore] { Settings::instance()->setValue(QStringLiteral("glucose_unit"), unitBefore); });
    QString name;
    // The Latin name starts with "a" and the Korean ones do not. Of the two names with 100
    // characters, korean = true takes the one with another first letter, and false the one with
    // "a".
    for (auto it = m_longNames.constBegin(); it != m_longNames.constEnd(); ++it) {
        if (it.key().size() == length && (it.key().at(0) == QLatin1Char('a')) != korean)
            name = it.key();
    }
    QVERIFY(!name.isEmpty());
    const QString folder = m_out.filePath(QStringLiteral("long_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    const Run run = runMaker(folder, 0x2, 1, m_longNames.value(name));
    QVERIFY(!run.error);
    QCOMPARE(run.pdfs.size(), 1);
    const QString text = programOutput(QStringLiteral("pdftotext"), { run.pdfs.first(), "-" });
    const QChar ellipsis(0x2026);
    // Thirty Korean characters have room in both places and must appear in full twice. The longer
    // names must not appear whole anywhere, and the ellipsis is expected at least twice, for the
    // header and for the footer.
    if (length == 30) {
        QCOMPARE(text.count(name), 2);
    } else {
        QVERIFY2(!text.contains(name), qPrintable(text.left(600)));
        QVERIFY(text.count(ellipsis) >= 2);
        // Each shown part is the name's start, right before the mark.
        const QRegularExpression cut(QRegularExpression::escape(name.left(10)) + QStringLiteral("(\\S*)\u2026"));
        // Each match is the first ten characters, whatever follows without a blank, and the
        // ellipsis. Putting the ten characters back in front gives the part that was shown, which
        // has to be a true beginning of the name. Exactly two such parts are expected, so neither
        // place may drop the name or cut it elsewhere.
        auto matches = cut.globalMatch(text);
        int parts = 0;
        while (matches.hasNext()) {
            const QString shown = name.left(10) + matches.next().captured(1);
            QVERIFY2(name.startsWith(shown), qPrintable(shown));
            ++parts;
        }
        QCOMPARE(parts, 2);
    }
    // The print time stands beside the name in the footer. A name that took the whole width would
    // push it off or cut it, and the pattern would not match.
    QVERIFY(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d, \\d\\d:\\d\\d:\\d\\d")).match(text).hasMatch());

    // Every word of the page lies inside the sheet.
    const QString boxes = programOutput(QStringLiteral("pdftotext"), { "-bbox", run.pdfs.first(), "-" });
    // The sheet's width is read from the output itself, in the same units as the word boxes, so
    // nothing here depends on a paper size.
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
    const double width = page.match(boxes).captured(1).toDouble();
    QVERIFY(width > 0);
    auto words = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.-]+)\" yMin=\"[\\d.-]+\" xMax=\"([\\d.-]+)\""))
                     .globalMatch(boxes);
    // Counts the words looked at. Without it the loop would also pass when the pattern matched
    // nothing.
    int seen = 0;
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        QVERIFY2(
            word.captured(1).toDouble() >= 0 && word.captured(2).toDouble() <= width, qPrintable(word.captured(0)));
        ++seen;
    }
    QVERIFY(seen > 5);

    // The unit line's words lie clear of the name's and the date of birth's,
    // with at least half a line's height between them.
    const QList<QPair<QString, QRectF>> placed = wordBoxes(boxes);
    // Looks for the phrase as neighbouring words and returns the box around them, or a null box
    // when it is not there. For a phrase of two words it compares entries i and i + 1 for each
    // start i and joins their boxes when both fit. Uniting with a null box gives the other box, so
    // box needs no first case.
    const auto phrase = [&placed](const QString &text) {
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i + parts.size() <= placed.size(); ++i) {
            QRectF box;
            int k = 0;
            while (k < parts.size() && placed.at(i + k).first == parts.at(k))
                box |= placed.at(i + k++).second;
            if (k == parts.size())
                return box;
        }
        return QRectF();
    };
    // Built from the same translations as the page, so the line is found in Korean as well as in
    // English. The source text of a translation is its key here, which is why the context name has
    // to match the class that draws the header.
    const QString unitLine
        = QCoreApplication::translate("PDFPageRenderViewSmall", "LOG_BOOK_GLUCOSE_UNIT") + " (" + unit + ')';
    const QRectF unitBox = phrase(unitLine);
    QVERIFY2(!unitBox.isNull(), qPrintable(unitLine));
    const QStringList others { QCoreApplication::translate("PDFPageRenderViewSmall", "PDF_EXPORT_NAME"),
        QCoreApplication::translate("PDFPageRenderViewSmall", "PDF_EXPORT_BIRTH"), name.left(10) };
    for (const QString &other : others) {
        QRectF box = phrase(other);
        // Runs only when the exact search found nothing. A label may be printed in one word with
        // what follows it, and a long name without a blank is one word of which only the first ten
        // characters are known.
        for (int i = 0; box.isNull() && i < placed.size(); ++i) {
            // The name's start, within the one word of the name.
            if (placed.at(i).first.startsWith(other))
                box = placed.at(i).second;
        }
        QVERIFY2(!box.isNull(), qPrintable(other));
        const double gap = unitBox.height() / 2;
        QVERIFY2(!unitBox.adjusted(-gap, 0, gap, 0).intersects(box),
            qPrintable(QStringLiteral("%1 at %2..%3, %4 from %5")
                           .arg(unitLine)
                           .arg(unitBox.left())
                           .arg(unitBox.right())
                           .arg(other.left(10))
                           .arg(box.left())));
    }
    // Pictures are kept for the names that get shortened, where the eye can judge how the cut
    // looks.
    if (length == 74 || length == 100) {
        QProcess::execute(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                run.pdfs.first(),
                TestPaths::artifactDir()
                    + QStringLiteral("/reports_long_name_%1_%2").arg(korean ? "korean" : "latin", language) });
    }
}

void TestReportsOutput::diaryPagination_data()
{
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("pages");
    QTest::newRow("just fits") << false << 1;
    QTest::newRow("one row more") << true << 2;
}

void TestReportsOutput::diaryPagination()
{
    QFETCH(bool, over);
    QFETCH(int, pages);
    const QString folder = m_out.filePath(QStringLiteral("diary_%1").arg(over));
    QVERIFY(QDir().mkpath(folder));
    // Taken with all data, so no date range can drop a reading and change the row count. The
    // number of pages then depends on the seeded rows alone.
    const Run run = runMaker(folder, 0x80, 1, over ? m_over : m_fit, true);
    QVERIFY(!run.error);
    // The agent's m_fit fills one page to the last row that fits and must not start a second,
    // empty one. The single row more in m_over has to open page two.
    QCOMPARE(pdfPageCount(run.pdfs.value(0)), pages);
    if (over) {
        // The second page starts again with the header.
        const QString text = programOutput(QStringLiteral("pdftotext"), { run.pdfs.value(0), "-" });
        // Index 1 is the second sheet. If there is none, value() gives an empty text and the count
        // is 0, so the check fails instead of reading past the end.
        QCOMPARE(text.split(QChar('\f'), Qt::SkipEmptyParts).value(1).count(QStringLiteral("Date")) >= 1, true);
    }
}

void TestReportsOutput::diaryMemosAsOnScreen_data()
{
    // The numbers are the maker's modes: 1 and 0 write a PDF in two ways, 2 writes JPG pages.
    QTest::addColumn<int>("mode");
    QTest::newRow("printer pdf") << 1;
    QTest::newRow("writer pdf") << 0;
    QTest::newRow("jpg") << 2;
}

// How far the text of each row reaches from the row's left edge, in pixels
// (-1 for none); rows are the bands under the header that end in a row line.
QList<int> TestReportsOutput::diaryTextReach(const QImage &image, const QRect &table)
{
    QList<int> reach;
    // The column 50 pixels in from the left edge is searched downwards for lines. top is the first
    // row after the last line met, so the space between two lines is one band.
    int top = table.top();
    for (int y = table.top() + 1; y <= table.bottom(); ++y) {
        if (!nearGrey(image.pixel(table.left() + 50, y), 179, 10))
            continue;
        // A row ends in a line under its own grey; the header's lines start the rows.
        if (nearGrey(image.pixel(table.left() + 50, y - 1), 231, 10)) {
            // Starts at -1 so that a band without text stays apart from one whose text begins at
            // the left edge, which would give 0.
            int right = -1;
            // With lines at y 100 and 140, rows 101 to 139 are read. Text counts below brightness
            // 150, which leaves out both the lines at 179 and the row's ground at 231. If the last
            // dark pixel lies 300 from the left edge, 300 is noted for that row.
            for (int row = top; row < y; ++row) {
                for (int x = table.left(); x <= table.right(); ++x) {
                    if (qGray(image.pixel(x, row)) < 150)
                        right = qMax(right, x - table.left());
                }
            }
            reach << right;
        }
        top = y + 1;
    }
    return reach;
}

// A printed diary row shortens a memo as the screen row of the same width does.
void TestReportsOutput::diaryMemosAsOnScreen()
{
    QFETCH(int, mode);
    // The page's layout settles its sizes when it is shown, so it is shown for a moment to learn
    // where the content lies and how wide it is. The screen's rows are brought to that width
    // below.
    PDFPageRenderViewSmall page;
    page.show();
    const QRect content(page.contentPosition(), page.contentSize());
    page.hide();

    VetData::instance()->presetCurrentPetIdx(m_memos);
    UserDiaryList screen;
    screen.setDateRange(&m_from, &m_to, nullptr, nullptr);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The rows come with the agent's reply. Five memos were seeded, and the last row must exist as
    // a widget before anything is measured.
    QTRY_COMPARE_WITH_TIMEOUT(screen.numberOfRows(), 5, 20000);
    QTRY_VERIFY(screen.tableView()->cellAtRow(4));
    // A row is made at a size of its own and takes the column's width when
    // the layout next runs: measure it only once it has.
    QTRY_COMPARE(
        screen.tableView()->cellAtRow(0)->width(), screen.tableView()->scrollView()->scrollArea()->viewport()->width());
    // The window is changed by the difference between the page's content width and the row's
    // present width. If the row is 680 wide, the window 700 and the content 800, the window
    // becomes 820. Only with equal widths may the two be expected to shorten a memo at the same
    // place.
    screen.resize(screen.width() + content.width() - screen.tableView()->cellAtRow(0)->width(), screen.height());
    QTRY_COMPARE(screen.tableView()->cellAtRow(0)->width(), content.width());
    QStringList shown;
    QList<int> screenReach;
    for (int r = 0; r < 5; ++r) {
        // The table hands out its rows as a general cell type. The cast holds because the diary is
        // what fills this table.
        auto *row = static_cast<DiarylistTableviewCell *>(screen.tableView()->cellAtRow(r));
        shown << row->form()->memoLabel->text();
        const QImage picture = row->grab().toImage();
        // The picture of a single row is handed to the same measure as the whole page, with its
        // own rectangle as the table. The value -2 stands for no row recognised, apart from -1 for
        // a row without text.
        screenReach << diaryTextReach(picture, picture.rect()).value(0, -2);
    }
    // Newest first; only the short note is whole.
    QCOMPARE(shown.filter(QStringLiteral("...")).size(), 4);
    // Row 3 is the walk along the river. More than 30 of its characters must be left, so the memo
    // is cut by the room it has and not far short of it.
    QVERIFY2(shown.at(3).size() > 30, qPrintable(shown.at(3)));
    QCOMPARE(shown.at(4), QStringLiteral("short note"));

    const QString folder = m_out.filePath(QStringLiteral("memos_%1").arg(mode));
    QVERIFY(QDir().mkpath(folder));
    const Run run = runMaker(folder, 0x80, mode, m_memos);
    QVERIFY(!run.error);
    // A JPG has no text to read, so the rows' reach in pixels is compared with the screen's. Two
    // pixels are allowed for the JPEG's soft edges. A memo cut at another place would miss by at
    // least a character.
    if (mode == 2) {
        const QImage printed(run.jpgs.value(0));
        QVERIFY(!printed.isNull());
        printed.save(TestPaths::artifactDir() + QStringLiteral("/reports_diary_memos.png"));
        const QList<int> reach = diaryTextReach(printed, content);
        QCOMPARE(reach.size(), 5);
        for (int r = 0; r < 5; ++r)
            QVERIFY2(qAbs(reach.at(r) - screenReach.at(r)) <= 2,
                qPrintable(QStringLiteral("row %1: %2 on the page, %3 on screen")
                               .arg(r)
                               .arg(reach.at(r))
                               .arg(screenReach.at(r))));
    } else {
        // The PDF modes carry the memo as text, so the exact shortened wording, dots included, can
        // be looked for.
        const QString text = programOutput(QStringLiteral("pdftotext"), { run.pdfs.value(0), "-" });
        for (const QString &memo : qAsConst(shown))
            QVERIFY2(text.contains(memo), qPrintable(memo));
    }
}

void TestReportsOutput::jpgPages_data()
{
    QTest::addColumn<QString>("pet");
    QTest::addColumn<int>("flags");
    QTest::newRow("Rex, diary") << "rex" << 0x80;
    QTest::newRow("Rex, all") << "rex" << 0xFFFFF;
    // Flags 0x7 are the three graph reports, enough to put the odd name into several file names.
    QTest::newRow("../x, graphs") << "dotted" << 0x7;
}

void TestReportsOutput::jpgPages()
{
    QFETCH(QString, pet);
    QFETCH(int, flags);
    // The chosen folder lies one level inside a fresh one. A name that kept its "../" would put
    // files into the outer folder, and the check below finds that one holding none.
    QTemporaryDir dir(m_out.filePath(QStringLiteral("jpgXXXXXX")));
    const QString folder = dir.path() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(folder));
    const Run run = runMaker(folder, flags, 2, pet == "rex" ? m_rex : m_dotted);
    QVERIFY(!run.error);
    QVERIFY(!run.jpgs.isEmpty());
    // The two dots and the slash of "../x" each turn into an underscore, which makes three before
    // the x.
    const QString name = pet == "rex" ? QStringLiteral("Rex") : QStringLiteral("___x");
    // A page's file name is a three-digit number, the pet's name, the report's title and fourteen
    // digits for the time. The name is escaped so that no character of it acts as a pattern.
    const QRegularExpression pattern(QStringLiteral("^(\\d{3})_") + QRegularExpression::escape(name)
        + QStringLiteral("_(Trend Graph|Average Analysis|Daily Trend|Logbook|Diary List)_\\d{14}\\.jpg$"));
    // Only the listed files, all inside the chosen folder, numbered in page order.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), run.jpgs.size());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    for (int i = 0; i < run.jpgs.size(); ++i) {
        const QFileInfo file(run.jpgs.at(i));
        QCOMPARE(file.absolutePath(), folder);
        const QRegularExpressionMatch m = pattern.match(file.fileName());
        QVERIFY2(m.hasMatch(), qPrintable(file.fileName()));
        // toInt reads "001" as 1, so the first file has to be number 1. The numbers run on over
        // report borders, and the list has to be in the same order.
        QCOMPARE(m.captured(1).toInt(), i + 1);
        QImageReader reader(file.filePath());
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The size of a JPG page in pixels. Other tests here read such pages at fixed places and
        // go by this size.
        QCOMPARE(reader.size(), QSize(892, 1263));
    }
    if (flags == 0xFFFFF) {
        // One page at least for each of the five reports.
        QVERIFY(run.jpgs.size() >= 5);
        QFile::copy(run.jpgs.first(), TestPaths::artifactDir() + QStringLiteral("/reports_jpg_trend.jpg"));
    }
}

void TestReportsOutput::unwritableFolderFails_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("printer pdf") << 1;
    QTest::newRow("writer pdf") << 0;
    QTest::newRow("jpg") << 2;
}

void TestReportsOutput::unwritableFolderFails()
{
    QFETCH(int, mode);
    // The folder is left uncreated on purpose, where the other tests make theirs first. Flags 0x81
    // are the trend graph and the diary, so in JPG mode more than one file is due. The failure has
    // to arrive as WriteFailed and not as missing data or a missing reply.
    const Run run = runMaker(m_out.filePath(QStringLiteral("missing/folder")), 0x81, mode, m_rex);
    QVERIFY(run.error);
    QCOMPARE(run.outcome, PDFMakerModel::WriteFailed);
    QVERIFY(!PopupHandler::instance()->suppressed);
}

void TestReportsOutput::noPetEndsRun()
{
    // No pet list is set, so the maker has nothing to load. It has to report from within start():
    // the spy is read straight after it, with no wait between.
    PDFMakerModel maker(m_out.path(), 0x1, 1);
    QSignalSpy done(&maker, &PDFMakerModel::complete);
    maker.start();
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(maker.outcome(), PDFMakerModel::NoData);
    QVERIFY(!PopupHandler::instance()->suppressed);
    // A maker destroyed mid-run lets balloons show again.
    VetData::instance()->presetCurrentPetIdx(m_rex);
    auto *running = new PDFMakerModel(m_out.path(), 0x1, 1);
    // Now with a pet, so the run really starts and waits for its view's reply. It is deleted in
    // that state, which a window closed in the middle of a run would bring about.
    running->setPetList({ VetData::instance()->currentPetIndex() });
    running->start();
    QVERIFY(PopupHandler::instance()->suppressed);
    delete running;
    QVERIFY(!PopupHandler::instance()->suppressed);
    QTest::qWait(500); // the dropped view's reply finds nobody
}

void TestReportsOutput::viewThatNeverAnswersTimesOut()
{
    // The load timeout belongs to the class and not to one maker, so the old value is kept and put
    // back. With 300 ms the run gives up long before the ten seconds the test is ready to wait.
    const int before = PDFMakerModel::loadTimeout();
    PDFMakerModel::setLoadTimeout(300);
    // Each request is taken in by the proxy and left unanswered. The agent itself is well, so what
    // is tried is the maker's own time limit.
    m_proxy.holdIf = [](const QJsonObject &) { return true; };
    // The proxy's list goes back to the first test. This index marks where the requests of this
    // run begin.
    const int firstHeld = m_proxy.requests.size();
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QWidget host;
    auto *maker = new PDFMakerModel(m_out.path(), 0x1, 1, &host);
    maker->setDateRange(&m_from, &m_to);
    maker->setPetList({ VetData::instance()->currentPetIndex() });
    QSignalSpy done(maker, &PDFMakerModel::complete);
    maker->start();
    // The result is kept and checked only after the hook and the timeout are back, since a failed
    // check would leave at once and pass both on to the next test.
    const bool ended = done.wait(10000);
    m_proxy.holdIf = nullptr;
    PDFMakerModel::setLoadTimeout(before);
    QVERIFY(ended);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(maker->outcome(), PDFMakerModel::NoReply);
    QVERIFY(!PopupHandler::instance()->suppressed);

    // The late answer finds the run over: nothing more happens.
    QVERIFY(m_proxy.requests.size() > firstHeld);
    // A copy of this run's part of the list, so forwarding can go on while the proxy's own list
    // may grow.
    const QList<TinyHttpServer::Request> held = m_proxy.requests.mid(firstHeld);
    for (const TinyHttpServer::Request &request : held)
        m_proxy.forward(request);
    m_proxy.settle();
    // Still one signal. A late reply that reached the finished run could have reported a second
    // time.
    QCOMPARE(done.size(), 1);
    delete maker;
}

void TestReportsOutput::exportDialogReports_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    // The numbers are the export dialog's file types, which count from 1: workbook, CSV, JPG, PDF.
    QTest::newRow("JPG") << 3 << "jpg";
    QTest::newRow("PDF") << 4 << "pdf";
}

void TestReportsOutput::exportDialogReports()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    const QString folder = m_out.filePath(QStringLiteral("export_") + suffix);
    QVERIFY(QDir().mkpath(folder));
    // Made with type 0 so that the choice in the file type group further down decides. The pointer
    // is guarded because the dialog may be gone once the export is done.
    QPointer<DataSendView> dialog = new DataSendView(0, &m_from, &m_to, 8, nullptr);
    dialog->show();
    dialog->fileTypeWidget()->setChecked(type);
    dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    // A finished export closes the dialog, and it may delete itself as well. Either one ends the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 120000);
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.") + suffix }, QDir::Files);
    // A PDF holds all reports in one file, while JPG pages are files of their own, one at least
    // for each of the five reports.
    QVERIFY2(suffix == "pdf" ? files.size() == 1 : files.size() >= 5, qPrintable(files.join(',')));
    if (suffix == "pdf")
        QVERIFY(pdfPageCount(QDir(folder).filePath(files.first())) >= 5);
    delete dialog;
}

void TestReportsOutput::writeMailHandler(MailHandler handler)
{
    // The old traces go first, above all record.txt: a test takes its presence as proof that the
    // client has run. Without mimeapps.list no program is named for mailto.
    QFile::remove(m_desk.filePath("record.txt"));
    QFile::remove(m_desk.filePath("record.txt.running"));
    QFile::remove(m_desk.filePath("release.txt"));
    QFile::remove(m_desk.filePath("config/mimeapps.list"));
    QFile::remove(m_desk.filePath("bin/xdg-mime"));
    // Leaves after the clean-up, so NoHandler is the state that the tests put back when they end.
    if (handler == NoHandler)
        return;
    QDir().mkpath(m_desk.filePath("bin"));
    QDir().mkpath(m_desk.filePath("config"));
    // Desktop entries are looked up in the user's data folder, so the entry is put where
    // XDG_DATA_HOME points.
    const QString apps = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
    QDir().mkpath(apps);
    const QByteArray record = m_desk.filePath("record.txt").toUtf8();
    QByteArray script
        = "#!/bin/sh\nrecord='" + record + "'\nrelease='" + m_desk.filePath("release.txt").toUtf8() + "'\n";
    // Placed before the lines that record, so a failing client leaves no record and tests can tell
    // it from one that took the message.
    if (handler == FailingHandler)
        script += "exit 1\n";
    if (handler == StayingHandler) {
        // The first file tells the test that the client is up and what it was given. After that it
        // looks for release.txt every tenth of a second, 300 times at most, so a test that breaks
        // off does not leave it running for good.
        script += "printf '%s\\n' \"$@\" > \"$record.running\"\n"
                  "i=0\n"
                  "while [ ! -e \"$release\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n";
    }
    // The arguments go to a second file that is then renamed. A test polling for record.txt finds
    // it complete or not at all, never half written. Each argument takes one line.
    script += "printf '%s\\n' \"$@\" > \"$record.part\"\nmv \"$record.part\" \"$record\"\n";
    // The program's name decides the way the application goes. Under the name thunderbird it is
    // started with -compose, and under another name it is reached through xdg-email.
    const QString program = handler == XdgEmailHandler ? QStringLiteral("othermail") : QStringLiteral("thunderbird");
    QFile bin(m_desk.filePath("bin/") + program);
    QVERIFY(bin.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bin.write(script);
    bin.close();
    // A newly written file may not be run; without the added right the client would fail to start
    // in each test.
    bin.setPermissions(bin.permissions() | QFileDevice::ExeOwner);
    if (handler == SilentDesktopHandler)
        QVERIFY(writeSlowMailQuery(m_desk.filePath("bin/xdg-mime"), m_desk.filePath("release.txt"), -1));
    QFile list(m_desk.filePath("config/mimeapps.list"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Names the desktop entry written below as the default for mailto links. The two have to bear
    // the same name for the lookup to lead to the script.
    list.write("[Default Applications]\nx-scheme-handler/mailto=" + program.toUtf8() + ".desktop\n");
    list.close();
    QFile desktop(apps + QLatin1Char('/') + program + QStringLiteral(".desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (handler == MissingHandler) {
        // Still named by the type it lists, though its program is gone.
        desktop.write("[Desktop Entry]\nType=Application\nName=Mail\nExec="
            + m_desk.filePath("gone/thunderbird").toUtf8() + " -osint %u\nMimeType=x-scheme-handler/mailto;\n");
    } else {
        // Both lines take the link as %u. The Thunderbird entry also has the -osint option in
        // front of it, as Thunderbird's own command line does.
        const QByteArray options = handler == XdgEmailHandler ? " %u" : " -osint %u";
        desktop.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=" + program.toUtf8() + options + "\n");
    }
}

QString TestReportsOutput::attachedFile() const
{
    // Thunderbird's -compose value, or the mailto URI that xdg-email made.
    const QStringList arguments = recorded();
    // The message is the last argument in either case. With nothing recorded the index is -1, for
    // which value() gives an empty text, and so the result is empty too.
    const QString last = arguments.value(arguments.size() - 1);
    QString encoded;
    if (last.startsWith(QStringLiteral("attachment='file://")) && last.endsWith(QLatin1Char('\'')))
        encoded = last.mid(19, last.size() - 20);
    else if (last.startsWith(QStringLiteral("mailto:")))
        encoded = last.section(QStringLiteral("attach="), 1).section(QLatin1Char('&'), 0, 0);
    // Percent signs are resolved to bytes first and the bytes read as a file name afterwards.
    // Doing it on text would break a Korean name, whose characters take several bytes each.
    return QFile::decodeName(QByteArray::fromPercentEncoding(encoded.toLatin1()));
}

int TestReportsOutput::mailFromScreen(ViewReportMain &screen, int reportIndex)
{
    // Period 8 is "Set period", so the dialog uses the dates it is handed. The dialog may delete
    // itself after the mail, which is why the pointer is guarded.
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, reportIndex, 8);
    // The connection goes by name and not by function pointer, so it works whatever access the
    // screen gives its slot. The screen then raises the balloon for the result, as in use.
    connect(dialog.data(), SIGNAL(sendMailComplete(SendMail::SendMailResult)), &screen,
        SLOT(sendMailComplete(SendMail::SendMailResult)));
    // Listens beside the screen, so the result can be returned. The cast to int works because the
    // type was registered in initTestCase.
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    return done.wait(60000) && done.size() == 1 ? done.at(0).at(0).toInt() : -1;
}

QStringList TestReportsOutput::recorded() const
{
    // No file means that the client has not got to its end, or was not started; both give an empty
    // list. Otherwise there is one entry for each argument, with empty ones left out.
    QFile file(m_desk.filePath("record.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestReportsOutput::dialogStartsWithScreenChoices()
{
    const QDate from(2024, 3, 1), to(2024, 3, 10);
    // Report 3 is the logbook, so its box alone is ticked and the flags are 0x20. Period 8 has no
    // button of its own: the buttons stand for 0 to 7, and none may be highlighted.
    PrintDialogView dialog(&from, &to, 3, 8);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dialog.reportBoxes().at(i)->isChecked(), i == 3);
    for (UiHIconTextButton *button : dialog.periodButtons())
        QVERIFY(!button->isSelected());
    QCOMPARE(dialog.calendarWidget()->fromDate(), from);
    QCOMPARE(dialog.calendarWidget()->toDate(), to);
    QCOMPARE(dialog.reportFlags(), 0x20);
    QVERIFY(dialog.actionButton()->isEnabled());
    // Unticking the last box disables the action; select-all gives every report.
    dialog.reportBoxes().at(3)->setChecked(false);
    // The click handler is called by hand, since the box was changed by the program and not by a
    // click. With no report left there is nothing to make, so the action has to be off.
    dialog.onClickedReportType();
    QVERIFY(!dialog.actionButton()->isEnabled());
    dialog.selectAllBox()->setChecked(true);
    dialog.onClickedCheckBoxAll();
    QVERIFY(dialog.actionButton()->isEnabled());
    // "Select all" gives one wide mask and not just the sum of the five reports' flags.
    QCOMPARE(dialog.reportFlags(), 0xFFFFF);
    // The same base with other choices: report 0 is flag 0x1, and period 2 has a button, which
    // must be highlighted from the start.
    MailDialogView mail(&from, &to, 0, 2);
    QCOMPARE(mail.windowTitle(), QStringLiteral("Send Email"));
    QVERIFY(mail.periodButtons().at(2)->isSelected());
    QCOMPARE(mail.reportFlags(), 0x1);
}

void TestReportsOutput::periodButtonsCountBackFromToDate()
{
    const QDate from(2024, 3, 1), to(2024, 3, 10);
    PrintDialogView dialog(&from, &to, 0, 8);
    // Watches for a signal that must not come. The buttons set the dates themselves, and
    // rangeChanged is kept for a range picked in the calendar.
    QSignalSpy changed(dialog.calendarWidget(), &UICalendarFromToView::rangeChanged);
    emit dialog.periodButtons().at(2)->onClickedButton();
    // Button 2 stands for seven days with the to-date counted in, so 10 March goes back six days
    // to 4 March. Button 0 is a single day, where from and to are the same.
    QCOMPARE(dialog.calendarWidget()->fromDate(), QDate(2024, 3, 4));
    QCOMPARE(dialog.calendarWidget()->toDate(), to);
    QVERIFY(dialog.periodButtons().at(2)->isSelected());
    emit dialog.periodButtons().at(0)->onClickedButton();
    QCOMPARE(dialog.calendarWidget()->fromDate(), to);
    emit dialog.periodButtons().at(7)->onClickedButton();
    QVERIFY(dialog.allDataSelected());
    // Read straight after the press, before any reply can arrive: until the span is known the
    // dates stand at today. Once the data's span is in, they change.
    QCOMPARE(dialog.calendarWidget()->fromDate(), QDate::currentDate());
    QCOMPARE(changed.size(), 0);
    // The handler for a range picked in the calendar is called directly. Dates chosen by hand
    // match no button any more, so the highlight, "All Data" included, has to go.
    dialog.calenderRangeChanged(from, to);
    for (UiHIconTextButton *button : dialog.periodButtons())
        QVERIFY(!button->isSelected());
}

void TestReportsOutput::nullCheckSaysNoResponse()
{
    // lastBalloonText reads the newest balloon, so those of earlier tests are removed first.
    // Otherwise an old message could pass for the one expected.
    qDeleteAll(UIBalloonAlertView::balloons());
    PrintDialogView dialog(&m_from, &m_to, 0, 8);
    // A null reply is what the check gets when the agent gave no answer. The dialog must say so
    // and must not go on to make a maker.
    dialog.checkDataforReport_finished(nullptr);
    QCOMPARE(lastBalloonText(), QStringLiteral("No response from server."));
    QVERIFY(!dialog.pageMaker());
}

void TestReportsOutput::allDataShowsThePeriodItMails_data()
{
    AllDataSpan::addRows();
}

// "All Data" highlighted: the period reads the span of the pet's readings,
// and the PDF handed to the mail client holds every reading of that span.
void TestReportsOutput::allDataShowsThePeriodItMails()
{
    QFETCH(bool, fromScreen);
    QFETCH(QString, language);
    const Language shown(language);
    QVERIFY(shown.loaded());
    // Without a client the run ends right after the PDF is made, and the file stays where the test
    // can read it. The expected result is therefore NoMailClient, though the report itself is in
    // order.
    writeMailHandler(false);
    qDeleteAll(UIBalloonAlertView::balloons());
    const QString folder = m_out.filePath(QStringLiteral("mail_all_data"));
    QVERIFY(QDir().mkpath(folder));
    MailDialogView::setMailFolder(folder);
    // The pet is chosen before the dialog is opened, as the dialog asks for the span of the
    // current pet's readings.
    VetData::instance()->presetCurrentPetIdx(m_spread);
    const auto back = qScopeGuard([this] {
        MailDialogView::setMailFolder(QString());
        VetData::instance()->presetCurrentPetIdx(m_rex);
    });
    QPointer<MailDialogView> dialog = AllDataSpan::open<MailDialogView>(fromScreen);
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    // The span comes with a reply, so the check is repeated until the helper has nothing to
    // complain about. If the time runs out, its last complaint becomes the message of the failure.
    QTRY_VERIFY2(AllDataSpan::shownWrong(dialog).isEmpty(), qPrintable(AllDataSpan::shownWrong(dialog)));
    // The read of the span has an overlay of its own. The test waits for it to go, so that the
    // picture shows the bare dialog and the button is pressed when nothing else is under way.
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/reports_mail_all_data_%1.png").arg(language));

    emit dialog->actionButton()->onClickedButton();
    QVERIFY(done.wait(60000));
    QCOMPARE(done.at(0).at(0).toInt(), int(SendMail::NoMailClient));
    // Checks the file itself and not only the dialog: all three days must be on the pages, and
    // each sheet must name its period as "All Data".
    const QString pagesWrong = AllDataSpan::pagesWrong(
        programOutput(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), dialog->pdfPath(), "-" }));
    QVERIFY2(pagesWrong.isEmpty(), qPrintable(pagesWrong));
}

void TestReportsOutput::spanGivesWayToALaterChoice_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<bool>("late");
    QTest::newRow("print, span shown first") << false << false;
    QTest::newRow("print, span after the choice") << false << true;
    QTest::newRow("mail, span shown first") << true << false;
    QTest::newRow("mail, span after the choice") << true << true;
}

// After "All Data", "7days" gives the seven days up to the to-date "All Data"
// set (today), whether or not the span was shown meanwhile; a span answered
// after that choice leaves it as it is.
void TestReportsOutput::spanGivesWayToALaterChoice()
{
    QFETCH(bool, mail);
    QFETCH(bool, late);
    VetData::instance()->presetCurrentPetIdx(m_spread);
    // The span is read with getLogbook2. Only that command is held back, so anything else the
    // dialog asks is answered as usual.
    const auto isSpanRead
        = [](const QJsonObject &command) { return command.value("cmd").toString() == QLatin1String("getLogbook2"); };
    if (late)
        m_proxy.holdIf = isSpanRead;
    const int firstRequest = m_proxy.requests.size();
    const auto reset = qScopeGuard([this] {
        m_proxy.holdIf = nullptr;
        VetData::instance()->presetCurrentPetIdx(m_rex);
    });
    // The two dialogs are different types with ReportDialog as their base. A conditional needs one
    // type for both branches, and the cast of the first lets the second convert to it.
    QPointer<ReportDialog> dialog = mail ? static_cast<ReportDialog *>(new MailDialogView(&m_from, &m_to, 0, 8))
                                         : new PrintDialogView(&m_from, &m_to, 0, 8);
    // The dialog stays open in this test, so it is deleted by hand. The guard is declared after
    // the one that resets the proxy and so runs before it.
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    UICalendarFromToView *calendar = dialog->calendarWidget();
    emit dialog->periodButtons().at(7)->onClickedButton();
    // In the late case the test waits until the question has reached the proxy, which holds it.
    // Only then is the other period chosen, so the answer is certain to come after the choice. In
    // the other case the span must be on show first.
    if (late)
        QTRY_COMPARE(m_proxy.requests.size(), firstRequest + 1);
    else
        QTRY_COMPARE(calendar->fromDate(), AllDataSpan::first);
    emit dialog->periodButtons().at(2)->onClickedButton();
    const QDate today = QDate::currentDate();
    // Seven days with today counted in, so today minus six. The to-date is today in both cases and
    // not the last day of the pet's data, even if that was on show a moment before.
    QCOMPARE(calendar->fromDate(), today.addDays(-6));
    QCOMPARE(calendar->toDate(), today);
    if (late) {
        // The hook is taken away first, so that whatever follows is answered at once. The held
        // requests are then passed on from a copy of the list.
        m_proxy.holdIf = nullptr;
        for (const TinyHttpServer::Request &request : m_proxy.requests.mid(firstRequest))
            m_proxy.forward(request);
    }
    // The read's own overlay closes once its answer is taken in.
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    // The same checks as before the answer: a dialog that let the late span in would now show
    // dates of 2023. Button 2 has to be the only one highlighted.
    QCOMPARE(calendar->fromDate(), today.addDays(-6));
    QCOMPARE(calendar->toDate(), today);
    for (int i = 0; i < dialog->periodButtons().size(); ++i)
        QCOMPARE(dialog->periodButtons().at(i)->isSelected(), i == 2);
}

void TestReportsOutput::printToPdfPrinter_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<QString>("title");
    QTest::newRow("average") << 1 << 1 << "Average Analysis";
    QTest::newRow("diary") << 4 << 2 << "Diary List";
    // Box -1 stands for all reports and is turned into the press of "Select all" below. The diary
    // row asks for two pages because it prints the pet with one reading more than a page holds.
    QTest::newRow("all") << -1 << 6 << "Logbook";
}

void TestReportsOutput::printToPdfPrinter()
{
    QFETCH(int, box);
    QFETCH(int, minPages);
    QFETCH(QString, title);
    VetData::instance()->presetCurrentPetIdx(box == 4 ? m_over : m_rex);
    qDeleteAll(UIBalloonAlertView::balloons());
    // Period 7 is "All Data" and 8 the dates given. The diary takes all data so that the number of
    // its rows is the seeded one. A box below 0 starts with report 0, before all are ticked.
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, box < 0 ? 0 : box, box == 4 ? 7 : 8);
    if (box < 0) {
        dialog->selectAllBox()->setChecked(true);
        dialog->onClickedCheckBoxAll();
    }
    dialog->show();
    QSignalSpy shown(dialog.data(), &QDialog::finished);
    emit dialog->actionButton()->onClickedButton();
    // Once every view is loaded: no CUPS here, so the dialog says so and stays open.
    QTRY_COMPARE_WITH_TIMEOUT(
        lastBalloonText(), QStringLiteral("There is no installed printer. \nPlease set up the printer."), 60000);
    // The maker stays with its loaded pages after the message about the printer. printPreview
    // draws from it next, so a dialog that had let it go could not print.
    QVERIFY(dialog->pageMaker());
    QVERIFY(dialog->isVisible());
    const QString path = m_out.filePath(QStringLiteral("print_%1.pdf").arg(QTest::currentDataTag()));
    // A printer that writes a PDF takes the place of a real one: the dialog draws on it as on
    // paper, and the result can be read with the PDF tools.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    dialog->printPreview(&printer);
    // finished was emitted once, so a print that went through closes the dialog without asking
    // again.
    QCOMPARE(shown.size(), 1);
    const QString info = programOutput(QStringLiteral("pdfinfo"), { path });
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    QVERIFY2(pdfPageCount(path) >= minPages, qPrintable(info));
    // The pages reach the printer as text, not as pictures of themselves.
    const QString text = programOutput(QStringLiteral("pdftotext"), { path, "-" });
    QVERIFY2(text.contains(title), qPrintable(text.left(500)));
    QVERIFY2(text.contains(box == 4 ? QStringLiteral("Over") : QStringLiteral("Rex")), qPrintable(text.left(500)));
    QFile::remove(TestPaths::artifactDir() + QStringLiteral("/reports_print_%1.pdf").arg(QTest::currentDataTag()));
    QFile::copy(path, TestPaths::artifactDir() + QStringLiteral("/reports_print_%1.pdf").arg(QTest::currentDataTag()));
    // An object given to deleteLater goes when the event loop next deals with it. Sending these
    // events now removes the dialog here, so it does not live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VetData::instance()->presetCurrentPetIdx(m_rex);
}

void TestReportsOutput::printerThatCannotStartKeepsDialog()
{
    qDeleteAll(UIBalloonAlertView::balloons());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    QTRY_COMPARE_WITH_TIMEOUT(
        lastBalloonText(), QStringLiteral("There is no installed printer. \nPlease set up the printer."), 60000);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot open its output and painting cannot begin.
    printer.setOutputFileName(m_out.filePath(QStringLiteral("missing/folder/x.pdf")));
    dialog->printPreview(&printer);
    QCOMPARE(lastBalloonText(), QStringLiteral("The printer could not be started."));
    // Asked in this order because the guarded pointer is null if the dialog deleted itself. It has
    // to be open still, so the user can try another printer.
    QVERIFY(dialog && dialog->isVisible());
    delete dialog.data();
}

void TestReportsOutput::mailHandsOverPdf_data()
{
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("writable");
    // -1: nothing is sent and the dialog stays, saying the file could not be written.
    QTest::addColumn<int>("result");
    QTest::newRow("recording handler") << true << true << int(SendMail::MailClientStarted);
    QTest::newRow("no handler") << false << true << int(SendMail::NoMailClient);
    QTest::newRow("unwritable folder") << true << false << -1;
}

void TestReportsOutput::mailHandsOverPdf()
{
    QFETCH(bool, handler);
    QFETCH(bool, writable);
    QFETCH(int, result);
    writeMailHandler(handler);
    qDeleteAll(UIBalloonAlertView::balloons());
    // The folder that is not there makes writing fail. When none is set, the PDF is looked for
    // below under the cache folder that initTestCase named.
    MailDialogView::setMailFolder(writable ? QString() : m_out.filePath(QStringLiteral("missing/mail")));
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 0, 8);
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    if (result < 0) {
        // The failure case ends here. After the message, the replies still under way are let in,
        // and only then is it checked that no result was sent, the run is over and the client was
        // not started.
        QTRY_COMPARE_WITH_TIMEOUT(lastBalloonText(), reportNotWritten, 60000);
        MailDialogView::setMailFolder(QString());
        m_proxy.settle();
        QCOMPARE(done.size(), 0);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->pageMaker());
        QVERIFY(recorded().isEmpty());
        delete dialog.data();
        return;
    }
    QVERIFY(done.wait(60000));
    QCOMPARE(done.at(0).at(0).toInt(), result);
    QVERIFY(!PopupHandler::instance()->suppressed);
    MailDialogView::setMailFolder(QString());
    // Waits a little before looking for a record, as a client started by mistake would need a
    // moment to leave one.
    if (result != int(SendMail::MailClientStarted)) {
        QTest::qWait(200);
        QVERIFY(recorded().isEmpty());
        return;
    }
    // The client got the PDF on its command line, from a folder only the user reads.
    QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 20000);
    const QStringList args = recorded();
    // The first argument is -compose and the second the message with its attachment. That a client
    // was started is not enough; it has to be told to open a new mail.
    QCOMPARE(args.value(0), QStringLiteral("-compose"));
    const QString folder = m_desk.filePath(QStringLiteral("cache"));
    QVERIFY2(args.value(1).contains(QStringLiteral("attachment='file://")), qPrintable(args.join(' ')));
    // The application may put a folder of its own between the cache folder and "mail". The first
    // folder found is taken as that one, and without any the cache folder itself is used.
    const QDir mail(QFileInfo(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()
                                  ? folder
                                  : folder + '/' + QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first())
                        .filePath() + QStringLiteral("/mail"));
    const QStringList pdfs = mail.entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    QCOMPARE(pdfs.size(), 1);
    // The name stands percent-encoded in the link, so it is encoded the same way before it is
    // looked for. Blanks and the apostrophe in "Rex's Glucose" would otherwise not match.
    QVERIFY(args.value(1).contains(QString::fromUtf8(QUrl::toPercentEncoding(pdfs.first()))));
    // None of the three rights may be set: reading for the group, and reading or entering for
    // others. The file holds a pet's health data, and the folder's rights are what keep it
    // private.
    QCOMPARE(QFileInfo(mail.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    QVERIFY(pdfPageCount(mail.filePath(pdfs.first())) >= 1);
}

QImage TestReportsOutput::pdfPageImage(const QString &path, int page, int dpi)
{
    // As a plain pixmap: the same pixels as a PNG, without the compression
    // that took most of the rasteriser's time.
    const QString prefix = path + QStringLiteral("_page%1_%2").arg(page).arg(dpi);
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), QStringLiteral("-singlefile"), path, prefix });
    return QImage(prefix + QStringLiteral(".ppm"));
}

// The bars of the weekly average chart, left to right, by their colour; a
// bar's value counts as shown when dark text pixels sit just above it.
QList<TestReportsOutput::Bar> TestReportsOutput::weeklyBars(const QImage &page)
{
    // The bars' own colour with 24 either way in each channel, since JPEG and the PDF rasteriser
    // both shift colours a little.
    const auto isBar = [](QRgb p) {
        return qAbs(qRed(p) - 0x56) <= 24 && qAbs(qGreen(p) - 0xb8) <= 24 && qAbs(qBlue(p) - 0x9f) <= 24;
    };
    QVector<int> tops(page.width(), -1);
    // For each column the first unbroken run of 20 bar-coloured pixels is taken as a bar, and its
    // start as the top. A run from y 300 reaches 20 at y 319, and 319 - 19 gives 300 again.
    // Shorter patches of that colour are passed over, and a column without a run keeps -1.
    for (int x = 0; x < page.width(); ++x) {
        int run = 0;
        for (int y = 0; y < page.height() && tops[x] < 0; ++y) {
            run = isBar(page.pixel(x, y)) ? run + 1 : 0;
            if (run == 20)
                tops[x] = y - 19;
        }
    }
    QList<Bar> bars;
    for (int x = 0; x < page.width(); ++x) {
        if (tops[x] < 0)
            continue;
        // Neighbouring columns with a top make up one bar, and a group has to be at least 11
        // columns wide. The height is taken from the middle column, away from the soft edges.
        int right = x;
        while (right + 1 < page.width() && tops[right + 1] >= 0)
            ++right;
        if (right - x >= 10) {
            Bar bar { x, right, tops[(x + right) / 2], false };
            // Looks for text in the rows from 30 above the bar to 3 above it. The gap keeps the
            // bar's own edge out, and eight dark pixels are asked for, so a stray one does not
            // pass for a number.
            int dark = 0;
            for (int y = qMax(0, bar.top - 30); y < bar.top - 2; ++y) {
                for (int bx = bar.left; bx <= bar.right; ++bx)
                    dark += qGray(page.pixel(bx, y)) < 120 ? 1 : 0;
            }
            bar.valueShown = dark >= 8;
            bars << bar;
        }
        // Goes on after this bar; the loop's own step then moves to the next column.
        x = right;
    }
    return bars;
}

int TestReportsOutput::balloonsSaying(const QString &text)
{
    // Counts the balloons that exist now with exactly this text, not those shown and gone. A test
    // that needs the whole history uses BalloonLog.
    int n = 0;
    for (UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
        n += balloon->text() == text ? 1 : 0;
    return n;
}

void TestReportsOutput::failedViewEndsRun_data()
{
    // Each view's request dropped in turn: the n-th request of its command.
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<int>("nth");
    // nth counts from 0 among the requests of the same command. The logbook and the diary both
    // send getLogbook1, and the logbook does so first, so 0 drops the logbook's and 1 the diary's.
    const struct {
        const char *view, *cmd;
        int nth;
    } views[] = { { "trend graph", "getTrendgraph", 0 }, { "average analysis", "getAverageanalysis", 0 },
        { "daily trend", "getDailyglucose", 0 }, { "logbook", "getLogbook1", 0 }, { "statistics", "getLogbook2", 0 },
        { "diary", "getLogbook1", 1 } };
    // Three ways to run six views give 18 rows, and the five print rows below make it 23.
    for (const char *run : { "pdf", "jpg", "mail" }) {
        for (const auto &v : views)
            QTest::addRow("%s, %s", run, v.view) << run << v.cmd << v.nth;
    }
    // The print dialog loads every view at once, and the logbook and the
    // diary ask alike: the first of each command to arrive goes.
    for (const char *cmd : { "getAverageanalysis", "getTrendgraph", "getDailyglucose", "getLogbook2", "getLogbook1" })
        QTest::addRow("print, %s", cmd) << "print" << cmd << 0;
}

void TestReportsOutput::failedViewEndsRun()
{
    QFETCH(QString, run);
    QFETCH(QString, cmd);
    QFETCH(int, nth);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    qDeleteAll(UIBalloonAlertView::balloons());
    const QString folder = m_out.filePath(QStringLiteral("failed_%1_%2_%3").arg(run, cmd).arg(nth));
    QVERIFY(QDir().mkpath(folder));
    // The dialogs' data check (their first "getLogbook1") goes through.
    bool checked = run == "pdf" || run == "jpg";
    int seen = 0;
    QJsonObject dropped;
    // The proxy asks this for each request and drops it on true. The lambda works on local
    // variables, so it must not outlive this function; the guard below takes it away before they
    // go.
    m_proxy.dropIf = [&](const QJsonObject &command) {
        // The network layer sends a request again once when the connection
        // closes unanswered: that goes too.
        if (!dropped.isEmpty())
            return command == dropped;
        const QString name = command.value("cmd").toString();
        if (!checked && name == "getLogbook1") {
            checked = true;
            return false;
        }
        // The order of the two conditions matters, as seen goes up only for the command looked
        // for. In the mail run for the diary the first getLogbook1 passes as the check, the second
        // has seen 0 and passes as the logbook's, and the third has seen 1 and is dropped.
        if (name != cmd || seen++ != nth)
            return false;
        // The whole command is kept, so the repeat is known by its content. From here on the first
        // lines of the lambda decide.
        dropped = command;
        return true;
    };
    // The hook goes first, then the replies still under way are let in, then dialogs waiting for
    // deletion are removed. In another order a late reply could still meet the hook or a
    // half-closed dialog.
    const auto reset = qScopeGuard([this] {
        m_proxy.dropIf = nullptr;
        MailDialogView::setMailFolder(QString());
        m_proxy.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });

    if (run == "pdf" || run == "jpg") {
        // All reports are asked for, so the view whose request is dropped sits among others that
        // load well. One failure has to end the whole run.
        const Run made = runMaker(folder, 0xFFFFF, run == "pdf" ? 1 : 2, m_rex);
        QVERIFY(!dropped.isEmpty());
        QVERIFY(made.error);
        QCOMPARE(made.outcome, PDFMakerModel::NoReply);
        QCOMPARE(PDFMakerModel::outcomeMessage(made.outcome), noResponse);
        // Nothing half-made stays behind to pass for the report.
        QVERIFY(made.jpgs.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QVERIFY(!PopupHandler::instance()->suppressed);
    } else if (run == "mail") {
        // A working client is put in place although none should start. Only so does an empty
        // record show that the dialog held the mail back.
        writeMailHandler(true);
        MailDialogView::setMailFolder(folder);
        QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 0, 8);
        dialog->selectAllBox()->setChecked(true);
        dialog->onClickedCheckBoxAll();
        QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
        dialog->show();
        emit dialog->actionButton()->onClickedButton();
        QVERIFY(done.wait(60000));
        QVERIFY(!dropped.isEmpty());
        // The dialog reports that the PDF could not be made, and the folder must be empty: a PDF
        // with a report missing may not be taken for a whole one.
        QCOMPARE(done.at(0).at(0).toInt(), int(SendMail::PdfMakingFailed));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QTest::qWait(200);
        QVERIFY(recorded().isEmpty());
        QVERIFY(!PopupHandler::instance()->suppressed);
    } else {
        QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 0, 8);
        dialog->selectAllBox()->setChecked(true);
        dialog->onClickedCheckBoxAll();
        dialog->show();
        emit dialog->actionButton()->onClickedButton();
        // Only the maker's views send the dropped request, so the maker is made
        // by then. It may be gone again before a poll could see it.
        QTRY_VERIFY_WITH_TIMEOUT(!dropped.isEmpty(), 20000);
        // The print ends with the maker's message before any printer is looked for.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->pageMaker(), 60000);
        // At least one balloon, since this text may be raised more than once. Afterwards the late
        // replies are let in, and there must be no word about a printer, which would mean that the
        // print went on.
        QVERIFY(balloonsSaying(PDFMakerModel::outcomeMessage(PDFMakerModel::NoReply)) >= 1);
        m_proxy.settle();
        QCOMPARE(balloonsSaying(noPrinter), 0);
        QVERIFY(dialog->isVisible());
        delete dialog.data();
    }
}

void TestReportsOutput::lostDatabaseEndsRun_data()
{
    QTest::addColumn<QString>("run");
    for (const char *run : { "print", "mail", "pdf export", "jpg export" })
        QTest::newRow(run) << run;
}

// The database file removed after the dialog's data check found readings,
// before the report views load them: the agent answers the loads with its
// own failure. The run ends there and says the agent's reason; nothing is
// printed, mailed or written.
void TestReportsOutput::lostDatabaseEndsRun()
{
    QFETCH(QString, run);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    m_proxy.settle();
    qDeleteAll(UIBalloonAlertView::balloons());
    const QString folder = m_out.filePath(QStringLiteral("lost_") + QString(run).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    // The file is moved aside under a second name so that it can be put back; the tests that
    // follow need its data.
    const QString db = m_agent.dbPath(), kept = db + QStringLiteral(".kept");
    bool checked = false, lost = false;
    // Works in three steps over the requests: it waits for the first getLogbook1, the dialog's
    // check, and lets it through; at the next request, whatever it is, it takes the database away;
    // after that it does nothing. The empty result leaves each reply to the agent, so the failure
    // is the agent's own.
    m_proxy.replyOverride = [&](const QJsonObject &command) {
        if (!checked)
            checked = command.value("cmd").toString() == QLatin1String("getLogbook1");
        else if (!lost)
            lost = LostDatabase::lose(db, kept, false);
        return QByteArray();
    };
    // Runs on failed checks too. The agent is stopped before the file is put back and started
    // again on it, so it does not go on with a file that was taken from under it. Then the
    // application's trouble state and its list of pets are brought back for the next test.
    const auto putBack = qScopeGuard([&] {
        m_proxy.replyOverride = nullptr;
        MailDialogView::setMailFolder(QString());
        m_proxy.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (lost) {
            m_agent.stop();
            QVERIFY(LostDatabase::putBack(kept, db));
            QVERIFY(m_agent.start(db));
        }
        AgentTrouble::instance()->set(AgentStartupCheck::Running);
        VetData::instance()->getOwnersList();
        QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petsList().size() >= 4, 20000);
    });
    // A reply with the code that the agent gives for a lost database. Sending it through the
    // application's own functions gives the text a user would see, so the test does not repeat the
    // wording.
    const QJsonObject lostReply { { "return", QJsonObject { { "code", PopupHandler::kDatabaseReplacedCode } } } };
    const auto reason = [&] { return PopupHandler::textOf(PopupHandler::verdictFor(&lostReply, QString())); };

    // A dialog may close and delete itself.
    QPointer<QWidget> dialog;
    if (run == QLatin1String("print") || run == QLatin1String("mail")) {
        const bool mail = run == QLatin1String("mail");
        if (mail) {
            writeMailHandler(true);
            MailDialogView::setMailFolder(folder);
        }
        QPointer<ReportDialog> report = mail ? static_cast<ReportDialog *>(new MailDialogView(&m_from, &m_to, 0, 8))
                                             : new PrintDialogView(&m_from, &m_to, 0, 8);
        dialog = report;
        report->selectAllBox()->setChecked(true);
        report->onClickedCheckBoxAll();
        // Counts the times the dialog closes. There must be none: after the failure it stays open
        // for another try.
        QSignalSpy closed(report.data(), SIGNAL(finished(int)));
        report->show();
        emit report->actionButton()->onClickedButton();
        // The run ends with the reason, before any printer is looked for or
        // any mail client started.
        QTRY_VERIFY_WITH_TIMEOUT(lost && (!report || !report->pageMaker()), 60000);
        m_proxy.settle();
        QCOMPARE(closed.size(), 0);
        if (mail) {
            QTest::qWait(200);
            QVERIFY(recorded().isEmpty());
        }
    } else {
        auto *send = new DataSendView(0, &m_from, &m_to, 8, nullptr);
        dialog = send;
        send->show();
        send->fileTypeWidget()->setChecked(run.startsWith(QLatin1String("jpg")) ? 3 : 4);
        send->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
        QTest::mouseClick(send->exportButtonWidget(), Qt::LeftButton);
        // The export dialog offers no maker to look at here, so its end is seen by the balloon
        // with the reason.
        QTRY_VERIFY_WITH_TIMEOUT(lost && balloonsSaying(reason()) >= 1, 60000);
    }
    m_proxy.settle();
    QVERIFY(lost);
    QVERIFY2(balloonsSaying(reason()) >= 1, qPrintable(lastBalloonText()));
    // The reason must come alone. These three texts belong to other failures: no printer, no
    // reply, and a PDF that could not be made.
    for (const QString &wrong :
        { noPrinter, noResponse, QStringLiteral("An error occurred during making a PDF file.") })
        QCOMPARE(balloonsSaying(wrong), 0);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QVERIFY(!PopupHandler::instance()->suppressed);
    // The overlay of the broken-off run has to go as well, or the dialog would stay covered though
    // it is still open.
    QTRY_VERIFY_WITH_TIMEOUT(UIAlertView::liveOverlays().isEmpty(), 10000);
    delete dialog.data();
}

void TestReportsOutput::weeklyValuesShowAsInJpg()
{
    VetData::instance()->presetCurrentPetIdx(m_rex);
    const QString folder = m_out.filePath(QStringLiteral("weekly"));
    QVERIFY(QDir().mkpath(folder));
    // The JPG gives the measure. The PDF file and the printed page, which are drawn in other ways,
    // are compared with it.
    const Run jpg = runMaker(folder, 0x2, 2, m_rex);
    QVERIFY(!jpg.error);
    QCOMPARE(jpg.jpgs.size(), 1);
    const Run pdf = runMaker(folder, 0x2, 1, m_rex);
    QVERIFY(!pdf.error);

    qDeleteAll(UIBalloonAlertView::balloons());
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    // The message about the printer marks the moment when the pages are loaded and printPreview
    // can be called.
    QTRY_COMPARE_WITH_TIMEOUT(balloonsSaying(noPrinter), 1, 60000);
    const QString printed = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    // Screen resolution: the printer draws the page as a picture, at high
    // resolution a slow one.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    dialog->printPreview(&printer);

    // About one PDF pixel per page pixel: 892 px over the printable width.
    const QList<Bar> expected = weeklyBars(QImage(jpg.jpgs.first()));
    // One bar for each weekday. Rex's fourteen days hold each weekday twice, so none is missing.
    QCOMPARE(expected.size(), 7);
    for (const Bar &bar : expected)
        QVERIFY(bar.valueShown);
    const QPair<QString, QString> outputs[]
        = { { QStringLiteral("pdf"), pdf.pdfs.first() }, { QStringLiteral("print"), printed } };
    for (const auto &output : outputs) {
        const QImage page = pdfPageImage(output.second, 1, 112);
        page.save(TestPaths::artifactDir() + QStringLiteral("/reports_weekly_%1.png").arg(output.first));
        const QList<Bar> bars = weeklyBars(page);
        QCOMPARE(bars.size(), 7);
        // The number above a bar must be there in each output. Tops are compared as steps from the
        // first bar, since the chart may sit higher or lower on the sheet. With JPG tops 300 and
        // 340 and PDF tops 312 and 350, the steps are 40 and 38, within the 4 allowed.
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(bars[i].valueShown, qPrintable(QStringLiteral("%1: weekday %2").arg(output.first).arg(i)));
            // The same chart: bar tops step as they do in the JPG.
            QVERIFY(qAbs((bars[i].top - bars[0].top) - (expected[i].top - expected[0].top)) <= 4);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestReportsOutput::logbookPageLeavesOutScreenControls()
{
    const QString folder = m_out.filePath(QStringLiteral("logbook_jpg"));
    QVERIFY(QDir().mkpath(folder));
    // Flag 0x20 is the logbook alone, in mode 2 for JPG, so the page can be read pixel by pixel
    // without rasterising a PDF.
    const Run run = runMaker(folder, 0x20, 2, m_rex);
    QVERIFY(!run.error);
    const QImage page(run.jpgs.value(0));
    QVERIFY(!page.isNull());
    page.save(TestPaths::artifactDir() + QStringLiteral("/reports_logbook_page.png"));
    // The grid header is the first grey band of the content area.
    int top = -1;
    // Column 400 is searched from y 150 to 399. The grey must be there four rows further down as
    // well, so a thin line of the same grey is not taken for the header.
    for (int y = 150; y < 400 && top < 0; ++y) {
        if (nearGrey(page.pixel(400, y), 212, 8) && nearGrey(page.pixel(400, y + 4), 212, 8))
            top = y;
    }
    QVERIFY(top > 0);
    // Where the screen has the title switch, the page has plain header.
    for (int y = top + 2; y < top + 16; ++y) {
        // The patch is 22 columns wide and starts two rows below the header's upper edge. The
        // tolerance is wider than in the search above, to allow for the noise that JPEG leaves in
        // a flat area.
        for (int x = 14; x < 36; ++x)
            QVERIFY2(nearGrey(page.pixel(x, y), 212, 24), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
}

void TestReportsOutput::logbookRowsHoldTheirReadings_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unit");
    QTest::newRow("English, mg/dL") << "en_US"
                                    << "mg/dL";
    QTest::newRow("English, mmol/L") << "en_US"
                                     << "mmol/L";
    QTest::newRow("Korean, mg/dL") << "ko_KR"
                                   << "mg/dL";
    QTest::newRow("Korean, mmol/L") << "ko_KR"
                                    << "mmol/L";
}

// The logbook's PDF pages in both languages and units: every reading's value,
// time and icons stand inside its row, above the line under it, and the last
// row of a page ends inside the table.
void TestReportsOutput::logbookRowsHoldTheirReadings()
{
    QFETCH(QString, language);
    QFETCH(QString, unit);
    // Language and unit are stored settings as well as things on show, so both are set here and
    // put back by the guard to the values the other tests expect.
    Settings *settings = Settings::instance();
    settings->setValue(QStringLiteral("language_type"), language);
    settings->setValue(QStringLiteral("glucose_unit"), unit);
    // Declared outside the branch so that it lives to the end of the test, and before the guard,
    // which then removes it while it still exists. For the English rows it is not installed, and
    // removing it does nothing.
    QTranslator korean;
    if (language == QLatin1String("ko_KR")) {
        QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
        // Qt asks the translator installed last first, so the Korean texts win over the English
        // ones, which stay installed beneath.
        QCoreApplication::installTranslator(&korean);
    }
    const auto restore = qScopeGuard([&] {
        settings->setValue(QStringLiteral("language_type"), QStringLiteral("en_US"));
        settings->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        QCoreApplication::removeTranslator(&korean);
    });
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "_");
    const QString folder = m_out.filePath(QStringLiteral("logbook_rows_") + tag);
    QVERIFY(QDir().mkpath(folder));
    const QDate from(2024, 4, 1);
    VetData::instance()->presetCurrentPetIdx(m_marked);
    QWidget host;
    // A run of its own instead of runMaker, because the period has to begin on 1 April, where this
    // pet's readings start.
    auto *maker = new PDFMakerModel(folder, 0x20, 1, &host);
    maker->setDateRange(&from, &m_to);
    maker->setPetList({ VetData::instance()->currentPetIndex() });
    QSignalSpy done(maker, &PDFMakerModel::complete);
    maker->start();
    QVERIFY(!done.isEmpty() || done.wait(120000));
    QVERIFY(!done.at(0).at(0).toBool());
    const QString pdf = maker->pdfFileList.value(0);
    delete maker;
    const QString kept = TestPaths::artifactDir() + QStringLiteral("/reports_logbook_%1.pdf").arg(tag);
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    const int pages = pdfPageCount(pdf);
    // With one page only, the last row of a full page would not be tried, and that is where a row
    // could run out of the table.
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    // About one pixel of the page to one of the picture.
    for (int p = 1; p <= pages; ++p) {
        const QImage page = pdfPageImage(pdf, p, 112);
        QVERIFY(!page.isNull());
        page.save(TestPaths::artifactDir() + QStringLiteral("/reports_logbook_%1_page%2.png").arg(tag).arg(p));
        // Each page is searched for ink right beside a table line. The list comes back with the
        // places, so a failure says where to look in the saved picture.
        const QStringList touching = marksOnLines(page);
        QVERIFY2(touching.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p) + touching.join("; ")));
    }
}

void TestReportsOutput::printButtonAnswersEveryPress()
{
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    dialog->show();
    BalloonLog log;
    // Three presses on the same dialog. The log counts each time the message was raised, so the
    // third press has to bring the count to three; a balloon left standing from the first would
    // not do.
    for (int press = 1; press <= 3; ++press) {
        emit dialog->actionButton()->onClickedButton();
        QTRY_COMPARE_WITH_TIMEOUT(log.messages().count(noPrinter), press, 30000);
        // Said again by the one balloon that shows it.
        QTRY_COMPARE(balloonsSaying(noPrinter), 1);
        QVERIFY(dialog->isVisible());
    }
    // The dialog is still open, so it is deleted here, and replies still under way are let in
    // before the next test begins.
    delete dialog.data();
    m_proxy.settle();
}

void TestReportsOutput::printFitsLandscapeSheet()
{
    qDeleteAll(UIBalloonAlertView::balloons());
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QPointer<PrintDialogView> dialog = new PrintDialogView(&m_from, &m_to, 1, 8);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    QTRY_COMPARE_WITH_TIMEOUT(balloonsSaying(noPrinter), 1, 60000);
    const QString path = m_out.filePath(QStringLiteral("landscape.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The report page is upright and this sheet lies on its side, so the page has to be made
    // smaller to fit and cannot simply be scaled to the width.
    printer.setPageOrientation(QPageLayout::Landscape);
    dialog->printPreview(&printer);
    const QImage sheet = pdfPageImage(path, 1, 40);
    QVERIFY(sheet.width() > sheet.height());
    sheet.save(TestPaths::artifactDir() + QStringLiteral("/reports_print_landscape.png"));
    // Start values that the first dark pixel replaces: left begins at the far right, right and
    // bottom at 0. On an empty sheet bottom stays 0 and the check on it fails.
    int left = sheet.width(), right = 0, bottom = 0;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            if (qGray(sheet.pixel(x, y)) < 200) {
                left = qMin(left, x);
                right = qMax(right, x);
                bottom = qMax(bottom, y);
            }
        }
    }
    // The whole page on the sheet: its height fills the sheet (the footer is
    // at the bottom), its width takes about half, in the middle.
    QVERIFY2(bottom > sheet.height() * 0.88, qPrintable(QString::number(bottom)));
    // An upright A4 page of 210 by 297 mm brought down to a height of 210 mm is 210 * 210 / 297 =
    // 148.5 mm wide, half of the 297 mm sheet. The limit of 0.55 leaves a little room; a page
    // stretched to the sheet would be far over it.
    QVERIFY2(right - left < sheet.width() * 0.55, qPrintable(QStringLiteral("%1 .. %2").arg(left).arg(right)));
    // The empty columns on both sides are compared. On a sheet 468 wide with ink from 117 to 350,
    // the right side has 468 - 1 - 350 = 117, the same as the left.
    QVERIFY2(
        qAbs(left - (sheet.width() - 1 - right)) <= 2, qPrintable(QStringLiteral("%1 .. %2").arg(left).arg(right)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestReportsOutput::runClosesItsOwnOverlay()
{
    writeMailHandler(false);
    const QString folder = m_out.filePath(QStringLiteral("mail_overlay"));
    QVERIFY(QDir().mkpath(folder));
    MailDialogView::setMailFolder(folder);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    // The run waits at the grid's data; the headers' schedules come late.
    int logbooks = 0;
    // Holds each getTestschedule and, of getLogbook1, only the second: the first is the dialog's
    // data check, which has to go through for the run to begin. The counter goes up only for
    // getLogbook1, as the name is compared before it.
    m_proxy.holdIf = [&logbooks](const QJsonObject &command) {
        const QString name = command.value("cmd").toString();
        return name == "getTestschedule" || (name == "getLogbook1" && ++logbooks == 2);
    };
    const int firstRequest = m_proxy.requests.size();
    const auto reset = qScopeGuard([this] {
        m_proxy.holdIf = nullptr;
        MailDialogView::setMailFolder(QString());
    });
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 3, 8);
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    // Gives the requests of that name since the test began, whether held or already answered. So
    // getLogbook1 has two entries once the run waits, and the last of them is the one held.
    const auto held = [this, firstRequest](const QString &name) {
        QList<TinyHttpServer::Request> found;
        for (const TinyHttpServer::Request &r : m_proxy.requests.mid(firstRequest)) {
            if (r.command().value("cmd").toString() == name)
                found << r;
        }
        return found;
    };
    // Counts only overlays with the progress ring, so other alerts do not disturb the numbers.
    const auto progressOverlays = [] {
        int n = 0;
        for (UIAlertView *overlay : UIAlertView::liveOverlays())
            n += overlay->style() == UIAlertView::ProgressRing ? 1 : 0;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(held("getLogbook1").size(), 2, 20000);
    // The data check's reply closed its own overlay, not the run's.
    QCOMPARE(progressOverlays(), 1);
    // Only the grid's data is let through. The run can finish with it, while the schedules are
    // still held and come after its end.
    m_proxy.forward(held("getLogbook1").last());
    QVERIFY(done.wait(60000));
    QCOMPARE(done.at(0).at(0).toInt(), int(SendMail::NoMailClient));
    QCOMPARE(progressOverlays(), 0);

    // Another operation's overlay outlives the late header replies (made
    // once the closed dialog is gone, so it does not go with it).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Makes sure that the old dialog is gone. The overlay made next can then only be closed by the
    // late replies, which is what is tried.
    QVERIFY(dialog.isNull());
    QPointer<UIAlertView> other = new UIAlertView(3, Qt::red);
    other->showAlert();
    const QList<TinyHttpServer::Request> schedules = held("getTestschedule");
    // Without any held schedule the next loop would do nothing and the test would pass without
    // trying anything.
    QVERIFY(!schedules.isEmpty());
    for (const TinyHttpServer::Request &request : schedules)
        m_proxy.forward(request);
    m_proxy.settle();
    QVERIFY(other && UIAlertView::liveOverlays().contains(other.data()));
    // The overlay belongs to this test and is closed by it, so that later tests find none left.
    other->onClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestReportsOutput::mailWithoutClientSaysWherePdfIs_data()
{
    QTest::addColumn<int>("handler");
    QTest::addColumn<QString>("pet");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("location");
    // The %1 takes the path of the PDF, which is known only during the test. The Korean rows bring
    // their own wording.
    const QString here = QStringLiteral("The PDF file is here: %1");
    QTest::newRow("no client") << int(NoHandler) << m_rex << "en_US" << int(SendMail::NoMailClient)
                               << "There is no default mail application." << here;
    // The handler is there but no mail window opens.
    QTest::newRow("client fails") << int(FailingHandler) << m_rex << "en_US" << int(SendMail::MailClientNotLaunched)
                                  << "Mail application cannot be launched." << here;
    QTest::newRow("client missing") << int(MissingHandler) << m_rex << "en_US" << int(SendMail::MailClientNotLaunched)
                                    << "Mail application cannot be launched." << here;
    // A desktop too busy to name the client is no missing client.
    QTest::newRow("desktop silent")
        << int(SilentDesktopHandler) << m_rex << "en_US" << int(SendMail::MailHandlerQueryTimedOut)
        << "The desktop did not say in time which mail application to use. Please try again." << here;
    QTest::newRow("desktop silent, Korean")
        << int(SilentDesktopHandler) << m_rex << "ko_KR" << int(SendMail::MailHandlerQueryTimedOut)
        << QString::fromUtf8("데스크톱이 사용할 메일 프로그램을 제때 알려 주지 않았습니다. 다시 시도해 주세요.")
        << QString::fromUtf8("PDF 파일 위치: %1");
    // The client would be handed another file, or none: it is not started.
    QTest::newRow("path xdg-email cannot pass")
        << int(XdgEmailHandler) << m_backslash << "en_US" << int(SendMail::AttachmentNotCarried)
        << "The PDF file could not be attached: its path cannot be passed to the mail application. Attach the file "
           "to a new mail yourself."
        << here;
    QTest::newRow("path xdg-email cannot pass, Korean")
        << int(XdgEmailHandler) << m_backslash << "ko_KR" << int(SendMail::AttachmentNotCarried)
        << QString::fromUtf8(
               "PDF 파일을 첨부하지 못했습니다. 파일 경로를 메일 프로그램에 전달할 수 없습니다. 새 메일에 "
               "파일을 직접 첨부하세요.")
        << QString::fromUtf8("PDF 파일 위치: %1");
}

void TestReportsOutput::mailWithoutClientSaysWherePdfIs()
{
    QFETCH(int, handler);
    QFETCH(QString, pet);
    QFETCH(QString, language);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, location);
    const Language table(language);
    QVERIFY(table.loaded());
    // The column holds an int, so the cast is needed to reach the version that takes a handler and
    // not the one for a bool.
    writeMailHandler(MailHandler(handler));
    qDeleteAll(UIBalloonAlertView::balloons());
    const QString folder = m_out.filePath(
        QStringLiteral("mail_noclient_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    MailDialogView::setMailFolder(folder);
    const int queryWait = SendMail::queryWaitMs();
    // A silent desktop is given a second, not the half minute in use.
    if (handler == SilentDesktopHandler)
        SendMail::setQueryWaitMs(1000);
    const auto reset = qScopeGuard([this, queryWait] {
        SendMail::setQueryWaitMs(queryWait);
        MailDialogView::setMailFolder(QString());
        writeMailHandler(NoHandler);
    });
    // Attachments of earlier mails: a week is kept.
    const QDateTime now = QDateTime::currentDateTime();
    // Two files aged 8 and 6 days lie on either side of the week. Mailing has to clear away the
    // first and leave the second.
    for (const auto &aged : { qMakePair(QStringLiteral("old.pdf"), 8), qMakePair(QStringLiteral("recent.pdf"), 6) }) {
        QFile file(QDir(folder).filePath(aged.first));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        // The bytes must be in the file before its time is set. If they were written later, on
        // closing, the file would get the present time again.
        file.flush();
        QVERIFY(file.setFileTime(now.addDays(-aged.second), QFileDevice::FileModificationTime));
    }
    VetData::instance()->presetCurrentPetIdx(pet);
    const auto back = qScopeGuard([this] { VetData::instance()->presetCurrentPetIdx(m_rex); });
    ViewReportMain screen;
    // The result goes to the screen as well as to the spy. The screen then shows the balloon whose
    // text is checked below.
    QCOMPARE(mailFromScreen(screen, 1), result);
    // The pattern leaves out old.pdf and recent.pdf and fits both pets used here, as both names
    // begin with "Rex".
    const QStringList pdfs = QDir(folder).entryList({ QStringLiteral("Rex*.pdf") }, QDir::Files);
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("old.pdf"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("recent.pdf"))));
    // The balloon has two lines: what went wrong, and where the file is. The path is the one of
    // the file really found in the folder, so a wrong folder or name in the message fails.
    QCOMPARE(lastBalloonText(),
        message + QLatin1Char('\n') + location.arg(QDir::toNativeSeparators(QDir(folder).filePath(pdfs.first()))));
    // The user reads the path off the balloon: it shows whole, once its
    // frame has been laid out. That is asked for, not waited on: on a busy
    // machine the balloon's time may run out while the test waits.
    QPointer<QLabel> shown = ShownText::wrappedLabel(UIBalloonAlertView::balloons().last());
    QVERIFY(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY2(shown && ShownText::showsWhole(shown),
        qPrintable(shown ? shown->text() : QStringLiteral("the balloon went before it was laid out")));
    // Ten seconds on show, to give time for reading a long path.
    QCOMPARE(UIBalloonAlertView::balloons().last()->durationMs(), 10000);
    QVERIFY(recorded().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestReportsOutput::mailAttachesPdfWhateverTheLocale_data()
{
    QTest::addColumn<int>("handler");
    QTest::addColumn<QByteArray>("lang");
    // C's character set is ASCII; ko_KR.UTF-8 is a locale not installed here.
    QTest::newRow("xdg-email, LANG=ko_KR.UTF-8") << int(XdgEmailHandler) << QByteArray("ko_KR.UTF-8");
    QTest::newRow("xdg-email, LANG=C") << int(XdgEmailHandler) << QByteArray("C");
    QTest::newRow("thunderbird, LANG=ko_KR.UTF-8") << int(RecordingHandler) << QByteArray("ko_KR.UTF-8");
}

// A pet named in Korean: the mail client is given the PDF file itself,
// whatever locale LANG names, not its folder.
void TestReportsOutput::mailAttachesPdfWhateverTheLocale()
{
    QFETCH(int, handler);
    QFETCH(QByteArray, lang);
    writeMailHandler(MailHandler(handler));
    const QByteArray langBefore = qgetenv("LANG");
    // A started client takes over this process's environment, so changing LANG here changes it for
    // the mail program and xdg-email too. The guard puts the old value back.
    qputenv("LANG", lang);
    const QString folder
        = m_out.filePath(QStringLiteral("mail_locale_%1_%2").arg(handler).arg(QString::fromLatin1(lang)));
    QVERIFY(QDir().mkpath(folder));
    MailDialogView::setMailFolder(folder);
    VetData::instance()->presetCurrentPetIdx(m_choco);
    const auto reset = qScopeGuard([this, langBefore] {
        qputenv("LANG", langBefore);
        MailDialogView::setMailFolder(QString());
        VetData::instance()->presetCurrentPetIdx(m_rex);
        writeMailHandler(NoHandler);
    });
    // Set up before the screen and the mail, so that it catches each balloon from the start, also
    // those gone again by the time of the check.
    const BalloonLog shown;
    ViewReportMain screen;
    QCOMPARE(mailFromScreen(screen, 0), int(SendMail::MailClientStarted));
    // The screen's own report may say it has no readings; of the mail it says nothing.
    for (const QString &message : shown.messages())
        QVERIFY2(
            !message.contains(QStringLiteral("mail"), Qt::CaseInsensitive) && !message.contains(QStringLiteral("PDF")),
            qPrintable(message));
    const QStringList pdfs = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    QCOMPARE(pdfs.size(), 1);
    // The pet's Korean name has to stand in the file name unchanged, under LANG=C as well.
    QVERIFY2(pdfs.first().startsWith(QString::fromUtf8("초코's Glucose_")), qPrintable(pdfs.first()));
    QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 20000);
    const QFileInfo attached(attachedFile());
    QVERIFY2(attached.isFile(), qPrintable(recorded().join(' ')));
    // Both paths are resolved first, so a link somewhere in the temporary folder's path does not
    // make one file look like two. What the client was given has to be this file and not the
    // folder it lies in.
    QCOMPARE(attached.canonicalFilePath(), QFileInfo(QDir(folder).filePath(pdfs.first())).canonicalFilePath());
    QVERIFY(pdfPageCount(attached.filePath()) >= 1);
}

// The hand-over waits for the client without holding the window: the dialog
// keeps its overlay until the client took the message, or until the dialog is
// closed, which leaves the client running.
void TestReportsOutput::mailWaitsForTheClient_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("client ends") << false;
    QTest::newRow("dialog closed first") << true;
}

void TestReportsOutput::mailWaitsForTheClient()
{
    QFETCH(bool, closedFirst);
    writeMailHandler(StayingHandler);
    const QString folder = m_out.filePath(QStringLiteral("mail_waits_%1").arg(closedFirst));
    QVERIFY(QDir().mkpath(folder));
    MailDialogView::setMailFolder(folder);
    const int wait = SendMail::startWaitMs();
    // The waiting client is let go by making release.txt, also when a check failed. It looks ten
    // times a second, so 300 ms is time enough for it to finish before its files are cleared away.
    const auto reset = qScopeGuard([this, wait] {
        SendMail::setStartWaitMs(wait);
        MailDialogView::setMailFolder(QString());
        QFile(m_desk.filePath("release.txt")).open(QIODevice::WriteOnly);
        QTest::qWait(300);
        writeMailHandler(NoHandler);
    });
    // Longer than the client can stay, which is 30 s at most. The hand-over therefore cannot end
    // by its own time limit, and what the test sees is the client or the closed dialog.
    SendMail::setStartWaitMs(60000);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 0, 8);
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    // The client makes this file as its first step, so from here on it is known to be running and
    // waiting.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_desk.filePath("record.txt.running")), 60000);
    const auto progressOverlays = [] {
        int n = 0;
        for (UIAlertView *overlay : UIAlertView::liveOverlays())
            n += overlay->style() == UIAlertView::ProgressRing ? 1 : 0;
        return n;
    };
    QTest::qWait(300);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(done.size(), 0);
    QCOMPARE(progressOverlays(), 1);
    // A press meanwhile starts no second run.
    emit dialog->actionButton()->onClickedButton();
    // The report was finished before the client was started. A maker now would mean that the
    // second press had begun another run.
    QVERIFY(!dialog->pageMaker());
    if (closedFirst) {
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog is deleted and its overlay with it, while the client is still waiting for
        // release.txt.
        QVERIFY(dialog.isNull());
        QCOMPARE(progressOverlays(), 0);
    }
    QTest::qWait(300);
    QVERIFY(recorded().isEmpty());
    // Opening for writing makes the file, which is the sign the client waits for. The temporary
    // object closes it at once; its content does not matter.
    QVERIFY(QFile(m_desk.filePath("release.txt")).open(QIODevice::WriteOnly));
    // The client was not stopped: it ends by itself and had the PDF.
    QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 20000);
    QVERIFY2(recorded().value(1).contains(QStringLiteral("attachment='file://")), qPrintable(recorded().join(' ')));
    // With its dialog gone, no result may arrive. The test waits a little after the client's end,
    // so that a late signal would be counted.
    if (closedFirst) {
        QTest::qWait(300);
        QCOMPARE(done.size(), 0);
        return;
    }
    // The client ended well, so the result comes now, and the dialog closes and deletes itself
    // with its overlay.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toInt(), int(SendMail::MailClientStarted));
    QCOMPARE(progressOverlays(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

void TestReportsOutput::mailRefusesWithoutPrivateFolder()
{
    writeMailHandler(true);
    qDeleteAll(UIBalloonAlertView::balloons());
    // A cache folder that is a file: no private folder can be made in it.
    const QString blocker = m_out.filePath(QStringLiteral("cache-is-a-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // A folder cannot be made below a plain file, whatever rights the user has. That makes the
    // failure certain even where the test runs with full rights.
    qputenv("XDG_CACHE_HOME", blocker.toUtf8());
    // A dialog that got no folder could fall back on the working folder. The PDFs there are listed
    // before, so that a new one is noticed afterwards and only that one is removed.
    const QStringList before = QDir::current().entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    const auto reset = qScopeGuard([&] {
        qputenv("XDG_CACHE_HOME", cache);
        // Whatever a failing run left in the working folder goes.
        for (const QString &name : QDir::current().entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
            if (!before.contains(name))
                QFile::remove(name);
        }
    });
    VetData::instance()->presetCurrentPetIdx(m_rex);
    QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 1, 8);
    QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
    dialog->show();
    emit dialog->actionButton()->onClickedButton();
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloonText(),
        QStringLiteral("The folder for the mail attachment cannot be made. Nothing was sent."), 20000);
    m_proxy.settle();
    // Nothing was handed over and no run was begun: the folder is asked for before the report is
    // made, and the dialog stays open.
    QCOMPARE(done.size(), 0);
    QVERIFY(!dialog->pageMaker());
    QVERIFY(dialog->isVisible());
    QCOMPARE(QDir::current().entryList({ QStringLiteral("*.pdf") }, QDir::Files), before);
    QVERIFY(recorded().isEmpty());
    delete dialog.data();
}

void TestReportsOutput::fullDiskLeavesNoFile_data()
{
    QTest::addColumn<QString>("output");
    // The disk fills when this report page is laid out; 0: when the readings are asked for.
    QTest::addColumn<int>("fullAtPage");
    // What a file can still grow to then, in bytes.
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("message"); // %1: the folder
    // The export dialog names its folder; the mail's PDF goes to a folder of its own.
    const QString notWrittenIn
        = QStringLiteral("The file could not be written in %1. Choose another folder with Browse, then export again.");
    // The pdf, jpg and mail rows are started by the page number, the csv and workbook rows by
    // their request for readings, as they lay out no pages. Each has a room too small for the
    // whole file, so that writing begins and then breaks off.
    QTest::newRow("PDF") << "pdf" << 1 << 16384 << notWrittenIn;
    QTest::newRow("JPG, third page") << "jpg" << 3 << 16384 << notWrittenIn;
    QTest::newRow("mail PDF") << "mail" << 1 << 16384 << reportNotWritten;
    QTest::newRow("CSV") << "csv" << 0 << 1024 << notWrittenIn;
    QTest::newRow("workbook") << "xls" << 0 << 1024 << notWrittenIn;
}

// The disk fills up during an export or a mail's PDF: the dialog says the
// file could not be written and stays for another try, and nothing is left
// in the folder, neither under a file's name nor under a temporary one.
void TestReportsOutput::fullDiskLeavesNoFile()
{
    QFETCH(QString, output);
    QFETCH(int, fullAtPage);
    QFETCH(int, room);
    QFETCH(QString, message);
    VetData::instance()->presetCurrentPetIdx(m_rex);
    qDeleteAll(UIBalloonAlertView::balloons());
    writeMailHandler(true);
    const QString folder = m_out.filePath(QStringLiteral("full_") + output);
    // The mail's message has no %1 and stays as it is.
    message.replace(QLatin1String("%1"), folder);
    QVERIFY(QDir().mkpath(folder));
    FileSizeLimit full;
    bool filled = false;
    // Sets the limit once and notes whether that worked. The tests on filled further down make
    // sure that the failure seen came from the full disk.
    const auto fill = [&] {
        if (!filled)
            filled = full.set(room);
    };
    PageWatch watch([&](int page) {
        if (page == fullAtPage)
            fill();
    });
    // The hold hook is used only to watch the requests go by. It returns false each time, so
    // nothing is held.
    m_proxy.holdIf = [&](const QJsonObject &command) {
        if (fullAtPage == 0 && command.value("cmd").toString() == "getGlucosedata")
            fill();
        return false;
    };
    // The limit is lifted first, since it would also hinder the writing done by whatever runs
    // after this test. The hooks that use local variables are taken away here as well.
    const auto reset = qScopeGuard([&] {
        full.lift();
        m_proxy.holdIf = nullptr;
        MailDialogView::setMailFolder(QString());
        m_proxy.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const QDir dir(folder);
    // Hidden files are listed too, because a temporary file may have a name that begins with a
    // dot. Asked anew on each call, so the same lambda serves before and after the second try.
    const auto left = [&dir] { return dir.entryList(QDir::Files | QDir::Hidden); };

    if (output == "mail") {
        MailDialogView::setMailFolder(folder);
        QPointer<MailDialogView> dialog = new MailDialogView(&m_from, &m_to, 0, 8);
        // Declared after the other guard and so run before it: the dialog goes first, then the
        // hooks are cleared and the remaining replies let in.
        const auto close = qScopeGuard([&] { delete dialog.data(); });
        dialog->selectAllBox()->setChecked(true);
        dialog->onClickedCheckBoxAll();
        QSignalSpy done(dialog.data(), &MailDialogView::sendMailComplete);
        dialog->show();
        emit dialog->actionButton()->onClickedButton();
        // Waits for either end, a message or a result, so that a mail sent by mistake fails at
        // once and not after two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(!lastBalloonText().isEmpty() || !done.isEmpty(), 120000);
        QCOMPARE(lastBalloonText(), message);
        QVERIFY(filled);
        full.lift();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(done.size(), 0);
        QVERIFY(!dialog->pageMaker());
        QCOMPARE(left(), QStringList());
        QTest::qWait(200);
        QVERIFY(recorded().isEmpty());
        QVERIFY(UIAlertView::liveOverlays().isEmpty());

        // With room again, the same dialog sends a whole PDF.
        qDeleteAll(UIBalloonAlertView::balloons());
        // The same dialog is used again, without a new choice of reports. This time the folder
        // must hold one file with a proper end, and the client must have been given it.
        emit dialog->actionButton()->onClickedButton();
        QVERIFY(done.wait(120000));
        QCOMPARE(done.at(0).at(0).toInt(), int(SendMail::MailClientStarted));
        QCOMPARE(left().size(), 1);
        QVERIFY(endsAsPdf(dir.filePath(left().first())));
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 20000);
        return;
    }

    // The dialog's types count from 1 in this order, so "xls" is 1 and "pdf" is 4.
    const int type = QStringList { "xls", "csv", "jpg", "pdf" }.indexOf(output) + 1;
    QPointer<DataSendView> dialog = new DataSendView(type, &m_from, &m_to, 8, nullptr);
    const auto close = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lastBalloonText().isEmpty() || !dialog || !dialog->isVisible(), 120000);
    QCOMPARE(lastBalloonText(), message);
    QVERIFY(filled);
    full.lift();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(left(), QStringList());
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QVERIFY(!PopupHandler::instance()->suppressed);

    // With room again, the same dialog exports whole files.
    qDeleteAll(UIBalloonAlertView::balloons());
    QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 120000);
    // The balloons were removed before the second try, so an empty text means that it went through
    // without a complaint.
    QCOMPARE(lastBalloonText(), QString());
    const QStringList files = left();
    QVERIFY2(output == "jpg" ? files.size() >= 5 : files.size() == 1, qPrintable(files.join(',')));
    // Each file left must bear the ending asked for. A temporary file forgotten beside the
    // finished ones would show up here or in the count above.
    for (const QString &name : files)
        QVERIFY2(name.endsWith(QLatin1Char('.') + output), qPrintable(name));
    if (output == "pdf")
        QVERIFY(endsAsPdf(dir.filePath(files.first())));
}

// Makes the program's main function with the application object that the widgets need. The include
// after it brings in the code moc made for this class, which is needed here because a class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestReportsOutput)
#include "tst_reports_output.moc"
