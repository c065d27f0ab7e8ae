// The report calculations and the report page, without an agent.
#include "InterfaceLanguage.h"
#include "LongNames.h"
#include "TestPaths.h"
#include "TranslationTables.h"
#include "app/Settings.h"
#include "reports/MailDialogView.h"
#include "reports/PDFPageRenderView.h"
#include "reports/PDFPageRenderViewSmall.h"
#include "reports/PrintDialogView.h"
#include "reports/ReportRules.h"
#include "reports/ReportView.h"
#include "reports/ViewReportMain.h"
#include "ui_ViewReportMain.h"
#include "uikit/ElidingLabel.h"
#include "uikit/UiHIconTextButton.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>
#include <QtTest>
#include <functional>

// Tests the report arithmetic, the file naming, the two page widgets, the mail and print dialogs,
// the report screen's form and the service view. Most tests are table-driven: a slot ending in
// _data fills the rows, and the slot of the same name fetches one row per run. Forms are checked
// as text: formTree writes a widget's layout tree as indented lines, with describeLayout and
// describeItem calling each other, and shownTree compares that with a literal tree. The English
// translator installed in initTestCase stays in place for the tests after it. Time zone, glucose
// unit and service port are process-wide, so a test that needs them sets them before building its
// widget or range.
Q_DECLARE_METATYPE(QMarginsF)

using PageCall = std::function<void(ReportPage &)>;
// QFETCH moves values through QVariant, which needs a metatype for std::function. A row can then
// hold the call itself, so one test body drives many setters.
Q_DECLARE_METATYPE(PageCall)
using PageMaker = std::function<ReportPage *()>;
// Rows hold a maker and not a finished page, so the page is built inside the test, after language
// and unit are set. The maker returns a raw pointer that the caller owns; the tests put it
// straight into a QScopedPointer.
Q_DECLARE_METATYPE(PageMaker)
using WidgetMaker = std::function<QWidget *()>;
// Same idea for plain widgets: the report screen's form and the service view have no nearer common
// base here than QWidget.
Q_DECLARE_METATYPE(WidgetMaker)
Q_DECLARE_METATYPE(QMargins)

namespace {
// Answers every lookup with its context and key, so a test sees which
// context a text was looked up in.
class ContextEcho : public QTranslator {
public:
    // No file is loaded, so QTranslator's own answer would be true. Qt treats the installation of
    // an empty translator as failed and then sends no language change event.
    bool isEmpty() const override { return false; }
    // A lookup of PET_SEX_FEMALE in PDFPageRenderView gives "PDFPageRenderView:PET_SEX_FEMALE".
    // The result is never a null string, so Qt stops here and does not go on to translators
    // installed earlier.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char(':') + QString::fromLatin1(sourceText);
    }
};

// An unlimited widget side shows as 16777215, the value of QWIDGETSIZE_MAX, so a label with only
// its height limited reads "16777215x80" in the expected trees.
QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The order is that of the QMargins constructor: left, top, right, bottom. QMargins(12, 20, 12,
// 12) becomes "12,20,12,12".
QString marginsText(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// Returns string literals, so the pointer stays valid without an owner. A policy outside the five
// listed ones turns into "other", which no expected tree contains, and so shows up as a
// difference.
const char *policyText(QSizePolicy::Policy policy)
{
    switch (policy) {
    case QSizePolicy::Fixed:
        return "Fixed";
    case QSizePolicy::Minimum:
        return "Minimum";
    case QSizePolicy::Preferred:
        return "Preferred";
    case QSizePolicy::Expanding:
        return "Expanding";
    case QSizePolicy::Ignored:
        return "Ignored";
    default:
        return "other";
    }
}

// "left|bottom", "center", ...: the alignment as a form gives it.
QString alignmentText(Qt::Alignment a)
{
    // AlignCenter is AlignHCenter and AlignVCenter together. It has to be tested first and as a
    // whole, otherwise a centred label would come out as "hcenter|vcenter".
    if (a == Qt::AlignCenter)
        return QStringLiteral("center");
    // Horizontal words go in before vertical ones, so the text has one fixed order: AlignVCenter
    // with AlignRight gives "right|vcenter", whichever way round the flags were combined.
    QStringList parts;
    if (a & Qt::AlignLeft)
        parts << QStringLiteral("left");
    if (a & Qt::AlignRight)
        parts << QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        parts << QStringLiteral("hcenter");
    if (a & Qt::AlignTop)
        parts << QStringLiteral("top");
    if (a & Qt::AlignBottom)
        parts << QStringLiteral("bottom");
    if (a & Qt::AlignVCenter)
        parts << QStringLiteral("vcenter");
    return parts.join(QLatin1Char('|'));
}

// Declared ahead because the two functions call each other: a layout describes its items, and an
// item may be a layout or a widget that has one.
void describeLayout(const QLayout *layout, int depth, const QString &place, QStringList &out);

// One line per widget, layout and spacer of a form, indented by depth:
// object name, class, and whatever differs from Qt's defaults.
void describeItem(QLayoutItem *item, int depth, const QString &place, QStringList &out)
{
    const QString indent(depth, QLatin1Char(' '));
    // An item is a layout, a spacer or a widget. The first two are dealt with and left early, so
    // below them item->widget() can be used without a null check.
    if (const QLayout *layout = item->layout()) {
        describeLayout(layout, depth, place, out);
        return;
    }
    // Spacers have no object name, so size, policies and place are what identifies them. Their
    // position in the list of lines shows where they stand in the row or column.
    if (QSpacerItem *spacer = item->spacerItem()) {
        out << indent + QStringLiteral("spacer ") + sizeText(spacer->sizeHint()) + QLatin1Char(' ')
                + policyText(spacer->sizePolicy().horizontalPolicy()) + QLatin1Char('/')
                + policyText(spacer->sizePolicy().verticalPolicy()) + place;
        return;
    }
    const QWidget *w = item->widget();
    // This is the name in the meta-object, so a subclass without Q_OBJECT would show under its
    // base class's name.
    const QByteArray type = w->metaObject()->className();
    // Only these four classes are described in full. Any other widget gives one line and is not
    // descended into, so changes inside a UiCheckBox or a calendar leave the expected trees alone.
    if (type != "QWidget" && type != "QLabel" && type != "QFrame" && type != "ElidingLabel") {
        // A widget the view put into a slot of its form.
        out << indent + QString::fromLatin1(type) + place;
        return;
    }
    QString line = indent + w->objectName() + QLatin1Char(' ') + QString::fromLatin1(type) + place;
    // From here on a property is written only when it differs from Qt's default. The lines stay
    // short, and a property absent from an expected line is thereby checked to have its default.
    if (w->minimumSize() != QSize(0, 0))
        line += QStringLiteral(" min=") + sizeText(w->minimumSize());
    if (w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        line += QStringLiteral(" max=") + sizeText(w->maximumSize());
    // Compared by horizontal and vertical policy alone. Stretch factors and the other parts of a
    // QSizePolicy do not enter the text.
    const QSizePolicy policy = w->sizePolicy();
    // A horizontal line has Qt's own policy for lines.
    const QSizePolicy usual = type == "QFrame" ? QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed)
                                               : QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (policy.horizontalPolicy() != usual.horizontalPolicy() || policy.verticalPolicy() != usual.verticalPolicy())
        line += QStringLiteral(" policy=") + policyText(policy.horizontalPolicy()) + QLatin1Char('/')
            + policyText(policy.verticalPolicy());
    // QLabel is itself derived from QFrame, so the label cast must come first; in the other order
    // labels would be described as frames with "shape=other".
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        // Left with vertical centring, indent -1 and margin 0 are what a fresh QLabel has.
        if (label->alignment() != (Qt::AlignLeft | Qt::AlignVCenter))
            line += QStringLiteral(" align=") + alignmentText(label->alignment());
        if (label->indent() != -1)
            line += QStringLiteral(" indent=%1").arg(label->indent());
        if (label->margin() != 0)
            line += QStringLiteral(" margin=%1").arg(label->margin());
    } else if (const auto *frame = qobject_cast<const QFrame *>(w)) {
        // The shape is written in either case, so a separator that stopped being a horizontal line
        // changes from "hline" to "shape=other". Shadow and width appear only when they differ
        // from Plain and 1.
        line += frame->frameShape() == QFrame::HLine ? QStringLiteral(" hline") : QStringLiteral(" shape=other");
        if (frame->frameShadow() != QFrame::Plain)
            line += QStringLiteral(" shadow=other");
        if (frame->lineWidth() != 1)
            line += QStringLiteral(" width=%1").arg(frame->lineWidth());
    }
    // Line breaks in a style sheet are written as a backslash and n, because the expected tree is
    // split at line breaks and one widget must stay one line. The replacement works on a copy and
    // leaves the widget's style sheet as it was.
    if (!w->styleSheet().isEmpty())
        line += QStringLiteral(" style=\"") + QString(w->styleSheet()).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            + QLatin1Char('"');
    out << line;
    // Children are reached through the layout, so a child widget outside it gives no line. The
    // place is empty here, since a widget's own layout sits in no grid cell.
    if (w->layout())
        describeLayout(w->layout(), depth + 1, QString(), out);
}

void describeLayout(const QLayout *layout, int depth, const QString &place, QStringList &out)
{
    const QString indent(depth, QLatin1Char(' '));
    // A layout without an object name leaves just the blank after the indent, which is why such
    // lines stand one column further right in the expected trees, as under contentView.
    QString line = indent + layout->objectName() + QLatin1Char(' ') + layout->metaObject()->className();
    // A grid has two spacings, and its spacing() gives -1 when they differ. Both are written
    // instead, such as "spacing=50/0" for the check boxes.
    const auto *grid = qobject_cast<const QGridLayout *>(layout);
    line += grid ? QStringLiteral(" spacing=%1/%2").arg(grid->horizontalSpacing()).arg(grid->verticalSpacing())
                 : QStringLiteral(" spacing=%1").arg(layout->spacing());
    line += QStringLiteral(" margins=") + marginsText(layout->contentsMargins()) + place;
    out << line;
    // The index order is that in which the layout holds its items, so swapping two widgets in a
    // row or column changes the text even if nothing else does.
    for (int i = 0; i < layout->count(); ++i) {
        // Hides the parameter of the same name on purpose of scope: the parameter is this layout's
        // own cell and has been written above, while this one is the cell of a child. Outside a
        // grid it stays empty.
        QString place;
        if (grid) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // Rows and columns count from zero. The check box that takes the whole first row reads
            // "@0,0 span=2"; a width of one column is left out.
            place = QStringLiteral(" @%1,%2").arg(row).arg(column);
            if (columns > 1)
                place += QStringLiteral(" span=%1").arg(columns);
        }
        describeItem(layout->itemAt(i), depth + 1, place, out);
    }
}

// The head line holds object name, size, minimum and maximum of the form itself, and its layout
// follows at depth 1. The form must have a layout, as the pointer is used without a check.
QStringList formTree(const QWidget *form)
{
    QStringList out;
    out << form->objectName() + QLatin1Char(' ') + sizeText(form->size()) + QStringLiteral(" min=")
            + sizeText(form->minimumSize()) + QStringLiteral(" max=") + sizeText(form->maximumSize());
    describeLayout(form->layout(), 1, QString(), out);
    return out;
}

// The form's tree, written out in full when it is not the one expected.
QStringList shownTree(const QWidget *form, const QString &expected)
{
    // QCOMPARE on two string lists reports the first index that differs. The full tree goes to the
    // log as well, without quotes or escapes, so it can be read beside the literal or copied into
    // it.
    const QStringList shown = formTree(form);
    if (shown.join(QLatin1Char('\n')) != expected)
        qWarning().noquote() << shown.join(QLatin1Char('\n'));
    return shown;
}

// The search covers nested widgets too. Sorting by "name=text" removes the order of creation, so
// two pages compare equal when the same labels hold the same texts, however their forms are
// nested.
QStringList labelTexts(const ReportPage &page)
{
    QStringList texts;
    for (const QLabel *l : page.findChildren<QLabel *>())
        texts << l->objectName() + QLatin1Char('=') + l->text();
    texts.sort();
    return texts;
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared,
// with initTestCase ahead of the rest. A slot ending in _data is no test of its own: it runs
// before its partner, and its name must match exactly.
class TestReportsRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void durationRange_data();
    void durationRange();
    void safeFileNamePart_data();
    void safeFileNamePart();
    void jpgPathStaysInFolder_data();
    void jpgPathStaysInFolder();
    void pdfPath();
    void recentDays_data();
    void recentDays();
    void pageScaleFitsSheet_data();
    void pageScaleFitsSheet();
    void pageCentredOnSheet_data();
    void pageCentredOnSheet();
    void petName_data();
    void petName();
    void unitClearOfName_data();
    void unitClearOfName();
    void sexAndSpecies_data();
    void sexAndSpecies();
    void rowsStackAboveSpacer();
    void pageTree_data();
    void pageTree();
    void pageFonts();
    void markupShowsAsText_data();
    void markupShowsAsText();
    void dialogTree_data();
    void dialogTree();
    void screenTree_data();
    void screenTree();
    void formTexts_data();
    void formTexts();
    void pageForm_data();
    void pageForm();
    void pagesShowSameTexts_data();
    void pagesShowSameTexts();
    void translationContexts();
    void serviceDump_data();
    void serviceDump();
    void serviceViewTakesAnswer_data();
    void serviceViewTakesAnswer();

private:
    // A member because installTranslator does not take ownership: the object has to live as long
    // as texts are looked up in it.
    QTranslator m_translator;
};

void TestReportsRules::initTestCase()
{
    // Expected texts such as "Male", "Send Email" and "Print" come from this table. If it cannot
    // be loaded the check fails, and Qt Test then runs none of the test functions.
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestReportsRules::durationRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Both ends count, so a period of n days starts n - 1 days back: 14 days up to 10 March 2024
    // begin on 26 February, 13 days earlier, with the leap day of that year among them. The last
    // two rows have no dates of their own and expect invalid ones.
    const QDate today(2024, 3, 10);
    QTest::newRow("1 day") << 0 << today << today;
    QTest::newRow("3 days") << 1 << QDate(2024, 3, 8) << today;
    QTest::newRow("14 days") << 3 << QDate(2024, 2, 26) << today;
    QTest::newRow("90 days") << 6 << QDate(2023, 12, 12) << today;
    QTest::newRow("all data") << 7 << QDate() << QDate();
    QTest::newRow("set period") << 8 << QDate() << QDate();
}

void TestReportsRules::durationRange()
{
    QFETCH(int, index);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // Today is passed in, so the result does not depend on the day the test runs. It must be the
    // same date as in the data function.
    const auto range = ReportRules::durationRange(index, QDate(2024, 3, 10));
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
    // Ties the two functions together: for 14 days both must say 13. Rows without dates are left
    // out, since there is no distance to compare with.
    if (from.isValid())
        QCOMPARE(ReportRules::daysBackForDuration(index), int(from.daysTo(to)));
}

void TestReportsRules::safeFileNamePart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "Rex" << "Rex";
    // Both leading dots and the slash are replaced, one underscore for each character, so the
    // length stays the same. The row "Mr. Rex" shows that a dot further in is kept.
    QTest::newRow("parent folder") << "../x" << "___x";
    QTest::newRow("hidden") << ".rex" << "_rex";
    QTest::newRow("inner dots stay") << "Mr. Rex" << "Mr. Rex";
    QTest::newRow("slashes") << "a/b/c" << "a_b_c";
    // Put together from pieces because a plain literal would be cut at the zero character when it
    // is turned into a QString.
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << "a_b";
}

void TestReportsRules::safeFileNamePart()
{
    QFETCH(QString, name);
    QFETCH(QString, part);
    QCOMPARE(ReportRules::safeFileNamePart(name), part);
}

void TestReportsRules::jpgPathStaysInFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x";
    QTest::newRow("deep") << "../../../../etc/passwd";
    // A syllable takes three bytes in UTF-8, so 300 of them are 900 bytes, far above what a file
    // name may have, although the character count looks moderate.
    QTest::newRow("long korean") << QString(300, QChar(0xD55C));
    // One emoji is four bytes in UTF-8 and two units in a QString. A cut at an arbitrary unit or
    // byte could leave half a character, which the last two checks of the test look for.
    QTest::newRow("long emoji") << QString::fromUtf8("\xF0\x9F\x90\xB6").repeated(200);
}

void TestReportsRules::jpgPathStaysInFolder()
{
    QFETCH(QString, name);
    const QString folder = QStringLiteral("/data/export");
    const QString path
        = ReportRules::jpgFilePath(folder, 7, name, QStringLiteral("Trend Graph"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QFileInfo info(path);
    // Equality with the folder shows that a name with ".." and slashes neither climbs out of it
    // nor makes a folder below it.
    QCOMPARE(info.absolutePath(), folder);
    // The number is padded to three digits, so files sort by it: 7 gives "007_".
    QVERIFY(info.fileName().startsWith(QStringLiteral("007_")));
    // The end must be there in full even for the long names: the shortening may take letters from
    // the pet's name, but not from the title, the time or the extension.
    QVERIFY(info.fileName().endsWith(QStringLiteral("_Trend Graph_20240305140709.jpg")));
    // Common file systems limit a name to 255 bytes, not characters, so the length is taken after
    // conversion to UTF-8.
    QVERIFY(info.fileName().toUtf8().size() < 255);
    // U+FFFD is what decoding puts in place of a broken byte sequence, so it would show up if the
    // name had been cut inside a character's UTF-8 bytes.
    QVERIFY(!info.fileName().contains(QChar(0xFFFD)));
    // Catches the other kind of bad cut, between the two halves of a surrogate pair.
    QVERIFY(info.fileName().isValidUtf16());
}

void TestReportsRules::pdfPath()
{
    const QDateTime at(QDate(2024, 3, 15), QTime(9, 30, 12));
    // The folder ends in a slash here and in the next check it does not; neither may give a
    // doubled or missing separator. The empty third argument adds nothing to the name.
    QCOMPARE(ReportRules::pdfFilePath(QStringLiteral("/tmp/out/"), QStringLiteral("Rex"), QString(),
                 QStringLiteral("'s Glucose"), at),
        QStringLiteral("/tmp/out/Rex's Glucose_20240315093012.pdf"));
    QCOMPARE(QFileInfo(ReportRules::pdfFilePath(QStringLiteral("/tmp/out"), QStringLiteral("../x"), QString(),
                           QStringLiteral("'s Glucose"), at))
                 .absolutePath(),
        QStringLiteral("/tmp/out"));
    // A number above three digits is written whole and not cut. The empty title leaves its
    // separator behind, hence the two underscores in a row after the name.
    QCOMPARE(ReportRules::jpgFilePath(QStringLiteral("/e"), 1234, QStringLiteral("Rex"), QString(), at),
        QStringLiteral("/e/1234_Rex__20240315093012.jpg"));
}

void TestReportsRules::recentDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("days");
    QTest::newRow("today") << QByteArray("UTC") << 0;
    QTest::newRow("two weeks") << QByteArray("UTC") << 14;
    // Berlin has summer time, UTC has not. When a change lies between the two moments, counting
    // back 180 times 24 hours would miss the wall-clock time by an hour.
    QTest::newRow("half a year, over a summer-time change") << QByteArray("Europe/Berlin") << 180;
    QTest::newRow("a year") << QByteArray("Europe/Berlin") << 365;
}

void TestReportsRules::recentDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, days);
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library reads TZ again at this call; setting the variable alone might leave the former
    // zone in use.
    tzset();
    // The range's end is meant to be the current moment, which cannot be known exactly. Reading
    // the clock before and after the call gives bounds that the end must lie between.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QPair<qint64, qint64> range = recentDaysMsecs(days);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Both ends are turned into local date and time while the row's zone is still set.
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(range.second);
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(range.first);
    // The saved value goes back ahead of the first check, because a failed check leaves the
    // function at once and later tests would run in this row's zone.
    qputenv("TZ", oldZone);
    tzset();
    QVERIFY(range.second >= before && range.second <= after);
    // Calendar days in local time: the wall-clock time is kept over a
    // change to or from summer time.
    QCOMPARE(from.date().daysTo(to.date()), qint64(days));
    QCOMPARE(from.time(), to.time());
}

void TestReportsRules::pageScaleFitsSheet_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("widthBound");
    QTest::newRow("A4 portrait, page maker margins")
        << QSizeF(210, 297) << QMarginsF(4.23, 4.23, 4.23, 4.23) << 1200.0 << true;
    // With 25 mm of side margins the page is 185 mm wide and 1263 / 892 times that high, about
    // 261.9 mm. The printable height is 297 - 35 = 262 mm, so the width still binds, but barely.
    QTest::newRow("A4 portrait, wide side margins") << QSizeF(210, 297) << QMarginsF(20, 5, 5, 30) << 600.0 << true;
    // The page is a little taller than A4: without margins its height binds.
    QTest::newRow("A4 portrait, no margins") << QSizeF(210, 297) << QMarginsF() << 72.0 << false;
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << QMarginsF(4.23, 4.23, 4.23, 4.23) << 1200.0 << false;
    QTest::newRow("Letter landscape") << QSizeF(279.4, 215.9) << QMarginsF(6.35, 6.35, 6.35, 6.35) << 600.0 << false;
}

void TestReportsRules::pageScaleFitsSheet()
{
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(double, dpi);
    QFETCH(bool, widthBound);
    // The scale is in printer dots per page pixel. For the first row the page may be 201.54 mm
    // wide, which is about 9521.6 dots at 1200 dpi; divided by 892 pixels that gives about 10.67.
    const double scale = ReportRules::pageScale(paper, margins, dpi);
    // The page's size on the sheet, in millimetres.
    const double width = 892 * scale / dpi * 25.4;
    const double height = 1263 * scale / dpi * 25.4;
    // The margins' share of the sheet is worked out for both directions, and the larger one is
    // taken off the width. On landscape A4 with 4.23 mm margins that is 8.46 / 210 from the
    // height, not 8.46 / 297, so the width allowed is about 285 mm.
    const double h = (margins.left() + margins.right()) / paper.width();
    const double v = (margins.top() + margins.bottom()) / paper.height();
    const double printableWidth = paper.width() * (1 - qMax(h, v));
    const double printableHeight = paper.height() - margins.top() - margins.bottom();
    // The tolerance covers rounding in the change from dots to millimetres; it is far below one
    // printer dot.
    QVERIFY(width <= printableWidth + 1e-9);
    QVERIFY(height <= printableHeight + 1e-9);
    // One side fills its printable length; a width-bound page keeps the
    // printer scale of old (the share the margins leave, times the width).
    if (widthBound)
        QVERIFY(qAbs(width - printableWidth) < 1e-9);
    else
        QVERIFY(qAbs(height - printableHeight) < 1e-9);
}

void TestReportsRules::pageCentredOnSheet_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<double>("dpi");
    // Left space on the sheet minus right space, in millimetres.
    QTest::addColumn<double>("leftOverRight");
    // The page already fills the printable width and stays where it was.
    QTest::addColumn<bool>("unmoved");
    const double pt = 25.4 / 72; // a print queue's margins come in points
    const QMarginsF queue(12 * pt, 12 * pt, 12 * pt, 12 * pt);
    QTest::newRow("A4") << QSizeF(210, 297) << queue << 1200.0 << 0.0 << true;
    // Letter is wider in proportion than the page, so the height binds at about 270.9 mm. The page
    // is then about 191.3 mm wide and leaves some 12.3 mm on either side, which moves it about 8
    // mm in from the left margin.
    QTest::newRow("Letter") << QSizeF(215.9, 279.4) << queue << 1200.0 << 0.0 << false;
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << queue << 1200.0 << 0.0 << false;
    QTest::newRow("Letter landscape") << QSizeF(279.4, 215.9) << queue << 600.0 << 0.0 << false;
    QTest::newRow("Letter, wider margins")
        << QSizeF(215.9, 279.4) << QMarginsF(6.35, 6.35, 6.35, 6.35) << 600.0 << 0.0 << false;
    // Centred it would cross the left margin: it keeps inside the printable area.
    QTest::newRow("A4, wide left margin") << QSizeF(210, 297) << QMarginsF(20, 5, 5, 30) << 600.0 << 15.0 << true;
}

void TestReportsRules::pageCentredOnSheet()
{
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(double, dpi);
    QFETCH(double, leftOverRight);
    QFETCH(bool, unmoved);
    const QPointF at = ReportRules::pageOffset(paper, margins, dpi);
    const double width = 892 * ReportRules::pageScale(paper, margins, dpi) / dpi * 25.4;
    // The offset counts from the corner of the printable area and not of the sheet, so the left
    // margin is added to get the distance from the paper's edge.
    const double left = margins.left() + at.x() / dpi * 25.4;
    const double right = paper.width() - left - width;
    QVERIFY2(qAbs(left - right - leftOverRight) < 1e-6,
        qPrintable(QStringLiteral("%1 mm left, %2 mm right").arg(left).arg(right)));
    // A negative offset would put the page over the left margin. In the row with the wide left
    // margin the page is 185 mm wide; centred it would start at 12.5 mm, inside the 20 mm margin,
    // so it stays at 20 mm with 5 mm on the right, which is the expected difference of 15.
    QVERIFY(at.x() >= 0);
    QVERIFY(right >= margins.right() - 1e-6);
    // The top stays at the top margin.
    QCOMPARE(at.y(), 0.0);
    if (unmoved)
        QVERIFY2(qAbs(at.x()) < 1e-6, qPrintable(QString::number(at.x())));
}

void TestReportsRules::petName_data()
{
    QTest::addColumn<QString>("name");
    const QString korean = LongNames::korean(120);
    QTest::newRow("short") << QStringLiteral("Rex");
    QTest::newRow("65 Latin") << QString(65, 'a');
    QTest::newRow("66 Latin") << QString(66, 'a');
    QTest::newRow("200 Latin") << QString(200, 'a');
    QTest::newRow("30 Korean") << korean.left(30);
    QTest::newRow("74 Korean") << korean.left(74);
    QTest::newRow("120 Korean") << korean;
}

// The header and footer keep the whole name and draw as much of it as their
// room on the page holds: whole, or its start followed by "…".
void TestReportsRules::petName()
{
    QFETCH(QString, name);
    PDFPageRenderViewSmall page;
    page.setCategory(QStringLiteral("Average Analysis"));
    page.setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    page.setPetName(name);
    page.setPageNumber(QStringLiteral("1"));
    page.setPrintTime(QStringLiteral("2024-02-01, 09:30:00"));
    // Showing the page runs its layouts and gives the labels their final places; hiding it again
    // keeps those. Without this step the widths read below would not be those of the finished
    // page.
    page.show();
    page.hide();
    // The page less its layout margins, which are the same four numbers as in the small page's
    // form tree.
    const QRect inside = page.rect().marginsRemoved(QMargins(12, 20, 12, 12));
    for (const char *which : { "nameLabel", "userLabel" }) {
        auto *label = qobject_cast<ElidingLabel *>(page.label(which));
        QVERIFY2(label, which);
        // text() keeps the complete name, while shownText() is what is drawn. The checks below
        // need both: the first must be untouched, the second must fit.
        QCOMPARE(label->text(), name);
        // The label's rectangle is moved into page coordinates first, since the two labels have
        // different parents and their own positions are relative to those.
        QVERIFY2(inside.contains(QRect(label->mapTo(&page, QPoint()), label->size())), which);
        const QString shown = label->shownText();
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        if (shown != name) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // More than ten characters means at least ten of the name plus the "…". chopped(1)
            // takes the "…" off again, and what is left must be the true start of the name.
            QVERIFY2(shown.size() > 10 && name.startsWith(shown.chopped(1)), qPrintable(shown));
        }
    }
    // The name fits where the page leaves room for it.
    if (name.size() <= 30)
        QCOMPARE(qobject_cast<ElidingLabel *>(page.label("nameLabel"))->shownText(), name);
    // The footer's other labels keep their room beside a long name.
    for (const char *which : { "pageLabel", "printedLabel" }) {
        QLabel *label = page.label(which);
        // Their row has no spacing and a long user name in it. A label narrower than its size hint
        // would have its text cut off.
        QVERIFY2(label->width() >= label->sizeHint().width(), which);
        QVERIFY2(inside.contains(QRect(label->mapTo(&page, QPoint()), label->size())), which);
    }
}

void TestReportsRules::unitClearOfName_data()
{
    QTest::addColumn<PageMaker>("make");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("name");
    const PageMaker small = [] { return new PDFPageRenderViewSmall; };
    const PageMaker large = [] { return new PDFPageRenderView; };
    const QString korean = LongNames::korean(120), latin = LongNames::latin(200);
    // Two languages, two units, four names and both page sizes make 32 rows. Language and unit
    // change the width of the unit line, the name changes the pressure on it from the side.
    for (const char *language : { "en_US", "ko_KR" }) {
        for (const char *unit : { "mg/dL", "mmol/L" }) {
            const QList<QPair<const char *, QString>> names { { "short", QStringLiteral("Rex") },
                { "30 Korean", korean.left(30) }, { "120 Korean", korean }, { "200 Latin", latin } };
            for (const auto &name : names) {
                QTest::addRow("small, %s, %s, %s", language, unit, name.first)
                    << small << QString(language) << QString(unit) << name.second;
                QTest::addRow("large, %s, %s, %s", language, unit, name.first)
                    << large << QString(language) << QString(unit) << name.second;
            }
        }
    }
}

// The unit line of the header shows whole beside the name and date of birth,
// whatever the length of the name: the name gives way, cut with "…".
void TestReportsRules::unitClearOfName()
{
    QFETCH(PageMaker, make);
    QFETCH(QString, language);
    QFETCH(QString, unit);
    QFETCH(QString, name);
    // Has to stand before the page is made, because the page looks up its fixed captions while it
    // is being built.
    Language shown(language);
    QVERIFY(shown.loaded());
    // The page takes the unit from the settings in its constructor, so the row's unit is needed
    // just around make(). The former value is written back straight afterwards, before a check
    // further down can end the test early.
    const QString before = Settings::instance()->getGlucoseUnit();
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    QScopedPointer<ReportPage> page(make());
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), before);
    // The category shares its row with the unit line, so a caption in the row's language is used;
    // its width is part of what the unit line has to live with.
    page->setCategory(QCoreApplication::translate("ViewReportMain", "REPORT_AVERAGE_ANALYSIS_GRAPH"));
    page->setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    page->setPetName(name);
    page->setPetBirth(QStringLiteral("2019-06-30"));
    page->setPetSex(QStringLiteral("FS"));
    page->setPetSpecies(QStringLiteral("Cat"));
    page->show();
    page->hide();
    // The labels compared sit in different containers, so their rectangles can be held against
    // each other only after both are mapped to the page.
    const auto rectOf = [&page](const char *label) {
        QLabel *l = page->label(label);
        return QRect(l->mapTo(page.data(), QPoint()), l->size());
    };
    QLabel *unitLabel = page->label("glucoseUnitLabel");
    QVERIFY2(unitLabel->text().contains(unit), qPrintable(unitLabel->text()));
    // The text's width is measured with the label's own font and compared with the room inside the
    // label, since a QLabel simply clips what does not fit.
    const int textWidth = unitLabel->fontMetrics().horizontalAdvance(unitLabel->text());
    QVERIFY2(textWidth <= unitLabel->contentsRect().width(),
        qPrintable(QStringLiteral("%1 px in %2 px").arg(textWidth).arg(unitLabel->contentsRect().width())));
    // Clear of the captions and values beside it by half a line at least, so
    // that a printer's slightly wider glyphs still leave a blank between.
    const int gap = unitLabel->fontMetrics().height() / 2;
    // Widened to the left and right only: the rows above and below may come close, but a neighbour
    // in the same line may not.
    const QRect unitRoom = rectOf("glucoseUnitLabel").adjusted(-gap, 0, gap, 0);
    for (const char *other : { "nameTitle", "nameLabel", "birthTitle", "birthLabel" })
        QVERIFY2(!unitRoom.intersects(rectOf(other)), other);
    // The name shows as much as its room holds, never less than its start.
    const QString shownName = qobject_cast<ElidingLabel *>(page->label("nameLabel"))->shownText();
    QVERIFY2(shownName == name || (shownName.endsWith(QChar(0x2026)) && shownName.size() > 10), qPrintable(shownName));
    if (name.size() == 120)
        page->grab().save(TestPaths::artifactDir()
            + QStringLiteral("/reports_header_%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag()))
                  .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_")));
}

void TestReportsRules::sexAndSpecies_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("sexText");
    QTest::addColumn<QString>("species");
    QTest::addColumn<QString>("speciesText");
    QTest::newRow("M Dog") << "M" << "Male" << "Dog" << "Dog";
    QTest::newRow("FS Cat") << "FS" << "Female (N.)" << "Cat" << "Cat";
    // The codes are compared with their case. "mn" and "dog" are not recognised and give the same
    // texts as empty input, "Male" and "Cat".
    QTest::newRow("mn dog") << "mn" << "Male" << "dog" << "Cat";
    QTest::newRow("empty") << "" << "Male" << "" << "Cat";
    QTest::newRow("MN") << "MN" << "Male (N.)" << "Dog" << "Dog";
    QTest::newRow("F") << "F" << "Female" << "Dog" << "Dog";
}

void TestReportsRules::sexAndSpecies()
{
    QFETCH(QString, sex);
    QFETCH(QString, sexText);
    QFETCH(QString, species);
    QFETCH(QString, speciesText);
    PDFPageRenderViewSmall page;
    page.setPetSex(sex);
    page.setPetSpecies(species);
    QCOMPARE(page.label("genderLabel")->text(), sexText);
    // Despite its name, this label shows the species.
    QCOMPARE(page.label("insuranceLabel")->text(), speciesText);
    page.setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    QCOMPARE(page.label("durationLabel")->text(), QStringLiteral("2024-01-01~2024-01-31"));
    // Read without the page ever being shown, so the size has to be right before any layout has
    // run. The width is the page's 892 less the two side margins of 12.
    QCOMPARE(page.contentSize(), QSize(868, 1000));
    QCOMPARE(page.size(), QSize(892, 1263));
}

void TestReportsRules::rowsStackAboveSpacer()
{
    PDFPageRenderViewSmall page;
    // A QPointer turns null when its object is deleted. That makes it possible to ask about the
    // labels after clearContent without touching freed memory.
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    page.addRowWidget(first);
    page.addRowWidget(second);
    QCOMPARE(page.firstContentWidget(), first.data());
    auto *layout = page.findChild<QWidget *>(QStringLiteral("contentView"))->layout();
    // Two rows and the spacer, which must stay last: it takes up the remaining height, so the rows
    // sit at the top. New rows therefore go in ahead of it and not at the end.
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(1)->widget(), second.data());
    QVERIFY(layout->itemAt(2)->spacerItem());
    // Deletes the row widgets at once and not through the event loop, as none runs before the
    // checks. A caller must not use a row pointer after this.
    page.clearContent();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

namespace {
// The page form and the constructor's style sheets; %1 to %9 are the values
// in which the larger page differs.
const char kPageTree[] = R"(%1
 verticalLayout_2 QVBoxLayout spacing=%2 margins=%3
  logoLabel QLabel min=0x%4 max=16777215x80%8 style="font: 45px; font-family: "Arial"; font-style: italic; font-weight: bold; color: #501c3b;"
  titleLabel QLabel indent=%9 style="font: 17px; font-family: "Arial"; color: #501c3b; font-weight: demi-bold;"
  line QFrame hline style="color: rgb(142, 83, 119);"
  horizontalLayout_2 QHBoxLayout spacing=12 margins=0,0,0,0
   verticalLayout QVBoxLayout spacing=0 margins=0,0,0,0
    widget_3 QWidget
     horizontalLayout_4 QHBoxLayout spacing=8 margins=0,0,0,0
      categoryLabel QLabel min=0x40 indent=%9 style="font: 20px; font-weight: demi-bold;"
      glucoseUnitLabel QLabel min=0x40 align=center indent=0 style="font: 12px; font-weight: demi-bold;"
    widget_2 QWidget
     horizontalLayout_3 QHBoxLayout spacing=8 margins=0,0,0,0
      durationLabel QLabel min=0x40 indent=10 style="font: 16px; font-weight: demi-bold;"
   gridLayout QGridLayout spacing=0/0 margins=0,0,0,0
    nameTitle QLabel @0,0 min=200x22 max=100x22 style="font: 12px; font-weight: demi-bold;"
    nameLabel ElidingLabel @0,1 min=0x22 max=16777215x22 style="font: 12px; font-weight: demi-bold;"
    birthTitle QLabel @1,0 min=200x22 max=100x22 style="font: 12px; font-weight: demi-bold;"
    birthLabel QLabel @1,1 min=0x22 max=16777215x22 style="font: 12px; font-weight: demi-bold;"
    genderTitle QLabel @2,0 min=200x22 max=100x22 style="font: 12px; font-weight: demi-bold;"
    genderLabel QLabel @2,1 min=0x22 max=16777215x22 style="font: 12px; font-weight: demi-bold;"
    insuranceTitle QLabel @3,0 min=200x22 max=100x22 style="font: 12px; font-weight: demi-bold;"
    insuranceLabel QLabel @3,1 min=0x22 max=16777215x22 style="font: 12px; font-weight: demi-bold;"
  line_2 QFrame hline width=2 style="color: rgb(142, 83, 119);"
  spacer 20x10 Minimum/Fixed
  contentView QWidget min=%5 max=%6
    QVBoxLayout spacing=0 margins=0,0,0,0
  spacer 20x%7 Minimum/Fixed
  line_3 QFrame hline style="color: rgb(142, 83, 119);"
  widget QWidget
   horizontalLayout QHBoxLayout spacing=0 margins=0,0,0,0
    userLabel ElidingLabel min=0x25 max=16777215x25 policy=Ignored/Preferred style="font: 13px; font-weight: demi-bold;"
    pageLabel QLabel min=0x25 max=16777215x25 align=center style="font: 13px; font-weight: demi-bold;"
    printedLabel QLabel min=0x25 max=16777215x25 policy=Ignored/Preferred align=right|vcenter style="font: 13px; font-weight: demi-bold;")";
} // namespace

// The nine arguments are, in order: head line, spacing, margins, logo minimum height, content
// minimum, content maximum, height of the spacer below the content, extra logo properties and
// caption indent. arg() with several strings fills them in one pass, so text put in for one marker
// is not searched for the next.
void TestReportsRules::pageTree_data()
{
    QTest::addColumn<PageMaker>("make");
    QTest::addColumn<QString>("tree");
    QTest::newRow("small") << PageMaker([] { return new PDFPageRenderViewSmall; })
                           << QString::fromUtf8(kPageTree).arg(
                                  QStringLiteral("PDFPageRenderViewSmall 892x1263 min=892x1263 max=16777215x16777215"),
                                  QStringLiteral("2"), QStringLiteral("12,20,12,12"), QStringLiteral("50"),
                                  QStringLiteral("868x1000"), QStringLiteral("868x1000"), QStringLiteral("9"),
                                  QStringLiteral(" indent=10"), QStringLiteral("10"));
    QTest::newRow("large") << PageMaker([] { return new PDFPageRenderView; })
                           << QString::fromUtf8(kPageTree).arg(
                                  QStringLiteral("PDFPageRenderView 1190x1684 min=1190x1684 max=1190x1684"),
                                  QStringLiteral("4"), QStringLiteral("24,40,24,24"), QStringLiteral("100"),
                                  QStringLiteral("1142x1340"), QStringLiteral("1142x1320"), QStringLiteral("18"),
                                  QStringLiteral(" align=left|bottom indent=20"), QStringLiteral("20"));
}

void TestReportsRules::pageTree()
{
    QFETCH(PageMaker, make);
    QFETCH(QString, tree);
    QScopedPointer<ReportPage> page(make());
    QCOMPARE(shownTree(page.data(), tree), tree.split(QLatin1Char('\n')));

    // Laid out, the header's boxes keep their heights and the content area its size.
    page->show();
    page->hide();
    // In the large form the content area's minimum height, 1340, is above its maximum, 1320. The
    // size expected after layout is the minimum.
    QCOMPARE(page->contentSize(), page->findChild<QWidget *>(QStringLiteral("contentView"))->minimumSize());
    for (const char *name :
        { "nameLabel", "birthLabel", "genderLabel", "insuranceLabel", "nameTitle", "insuranceTitle" })
        QCOMPARE(page->label(name)->height(), 22);
    for (const char *name : { "userLabel", "pageLabel", "printedLabel" })
        QCOMPARE(page->label(name)->height(), 25);
    // This label has a minimum height but no maximum, so unlike the boxes above it may grow, and
    // only the lower bound is checked.
    QVERIFY(page->label("categoryLabel")->height() >= 40);
}

void TestReportsRules::pageFonts()
{
    // The constructor's style sheets win over the form's fonts.
    PDFPageRenderViewSmall page;
    // The page is not shown in this test, and a style sheet reaches a widget's font and palette
    // when the widget is polished. Without this call and the one per label, the fonts from the
    // form would be read.
    page.ensurePolished();
    const QList<QPair<const char *, int>> sizes = { { "logoLabel", 45 }, { "titleLabel", 17 }, { "categoryLabel", 20 },
        { "durationLabel", 16 }, { "glucoseUnitLabel", 12 }, { "nameTitle", 12 }, { "nameLabel", 12 },
        { "userLabel", 13 }, { "printedLabel", 13 } };
    for (const auto &size : sizes) {
        QLabel *l = page.label(size.first);
        l->ensurePolished();
        // QFontInfo reports the font really chosen by the system, in pixels, so it can be held
        // against the "px" figures of the style sheets.
        QCOMPARE(QFontInfo(l->font()).pixelSize(), size.second);
    }
    QLabel *logo = page.label("logoLabel");
    QVERIFY(logo->font().italic());
    QCOMPARE(logo->font().weight(), int(QFont::Bold));
    QCOMPARE(logo->palette().color(QPalette::WindowText), QColor(0x50, 0x1c, 0x3b));
}

void TestReportsRules::markupShowsAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold") << "<b>Rex</b>";
    // The marker is filled in by the test with the path of a picture it has just made, so the tag
    // points at a file that can be loaded.
    QTest::newRow("image") << "<img src=\"file://%1\">";
    QTest::newRow("link") << "<a href=\"https://example.org\">Rex</a> & <i>Bella</i>";
}

void TestReportsRules::markupShowsAsText()
{
    QFETCH(QString, name);
    // A file the markup points at, red so that a loaded copy would show.
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath(QStringLiteral("red.png"))));
    // arg() is called only where the name has the marker; on a string without one Qt would print a
    // warning.
    name = name.contains(QLatin1String("%1")) ? name.arg(dir.filePath(QStringLiteral("red.png"))) : name;

    PDFPageRenderViewSmall page;
    page.setPetName(name);
    page.setCategory(name);
    page.setDurationText(name);
    page.setPageNumber(name);
    page.setPrintTime(name);
    page.show();
    page.hide();
    for (const char *label :
        { "nameLabel", "userLabel", "categoryLabel", "durationLabel", "pageLabel", "printedLabel" }) {
        QLabel *l = page.label(label);
        // A QLabel starts out as AutoText, which guesses from the content whether it is rich text.
        // With PlainText the tags are drawn as letters.
        QCOMPARE(l->textFormat(), Qt::PlainText);
        // The plain text with its tags is longer than what the markup would show, so a label that
        // sized itself for rendered markup would be too narrow here.
        QVERIFY2(l->sizeHint().width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()), label);
    }
    QImage image(page.size(), QImage::Format_ARGB32);
    page.render(static_cast<QPaintDevice *>(&image), QPoint(), QRegion(),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Counts pixels of exactly the picture's colour. The checks above look at properties; this one
    // looks at what is drawn and would notice a picture loaded by whatever way.
    int reds = 0;
    for (int y = 0; y < image.height(); ++y) {
        // In this format a scan line is an array of 32-bit values, one for each pixel, so it can
        // be read as QRgb directly.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            reds += line[x] == qRgba(255, 0, 0, 255);
    }
    QCOMPARE(reds, 0);
    image.save(TestPaths::artifactDir() + QStringLiteral("/reports_page_markup_") + QTest::currentDataTag()
        + QStringLiteral(".png"));
}

namespace {
// A slot layout in the grid shows spacing -1: none is set, and a grid whose
// two spacings differ passes none on.
// The report-type area, alike in both forms.
const char kReportTypeArea[] = R"(      widget_4 QWidget min=0x200 max=16777215x200 policy=Preferred/Expanding
       verticalLayout_3 QVBoxLayout spacing=0 margins=10,10,10,0
        label_2 QLabel max=16777215x20 style="color: #501c3b;\nfont: bold 17px;"
        widget_6 QWidget
         horizontalLayout_4 QHBoxLayout spacing=0 margins=0,0,0,0
          spacer 40x20 Preferred/Minimum
          gridLayout QGridLayout spacing=50/0 margins=0,0,0,0
           checkBoxLayout_all QVBoxLayout spacing=-1 margins=0,0,0,0 @0,0 span=2
            UiCheckBox
           checkBoxLayout_trend QVBoxLayout spacing=-1 margins=0,0,0,0 @1,0
            UiCheckBox
           checkBoxLayout_average QVBoxLayout spacing=-1 margins=0,0,0,0 @1,1
            UiCheckBox
           checkBoxLayout_daily QVBoxLayout spacing=-1 margins=0,0,0,0 @2,0
            UiCheckBox
           checkBoxLayout_logbook QVBoxLayout spacing=-1 margins=0,0,0,0 @2,1
            UiCheckBox
           checkBoxLayout_diarylist QVBoxLayout spacing=-1 margins=0,0,0,0 @3,0
            UiCheckBox
          spacer 40x20 Preferred/Minimum)";

const char kMailTree[] = R"(MailDialogView 510x500 min=510x500 max=510x500
 verticalLayout_7 QVBoxLayout spacing=0 margins=0,0,0,0
  widget_10 QWidget style="border: 5px solid;\nborder-color: #ce93b1;"
   verticalLayout QVBoxLayout spacing=0 margins=5,5,5,5
    widget QWidget style="border:0px solid;"
     verticalLayout_5 QVBoxLayout spacing=10 margins=0,0,0,10
%3
      widget_3 QWidget min=0x2 max=16777215x2 style="background-image: url(:/images/common/icon/dotline.png);"
      widget_2 QWidget policy=Preferred/Expanding
       verticalLayout_2 QVBoxLayout spacing=10 margins=10,0,10,0
        label QLabel max=16777215x20 style="color: #501c3b;\nfont: bold 17px;"
        calendarLayout QVBoxLayout spacing=10 margins=0,0,0,0
         UICalendarFromToView
        widget_5 QWidget
         verticalLayout_4 QVBoxLayout spacing=0 margins=0,0,0,0
          widget_8 QWidget
           horizontalLayout_7 QHBoxLayout spacing=0 margins=0,0,0,0
%1
          widget_9 QWidget
           horizontalLayout_3 QHBoxLayout spacing=0 margins=0,0,0,0
%2
      widget_7 QWidget
       horizontalLayout QHBoxLayout spacing=0 margins=0,0,0,0
        verticalLayout_6 QVBoxLayout spacing=7 margins=0,0,0,0
         UiHIconTextButton)";

const char kPrintTree[] = R"(PrintDialogView 510x500 min=510x500 max=510x500
 verticalLayout QVBoxLayout spacing=0 margins=0,0,0,0
  widget_11 QWidget style="border: 5px solid;\nborder-color: #ce93b1;"
   verticalLayout_8 QVBoxLayout spacing=0 margins=5,5,5,5
    widget QWidget style="border:0px solid;\n"
     verticalLayout_5 QVBoxLayout spacing=10 margins=0,0,0,10
%3
      widget_2 QWidget min=0x2 max=16777215x2 style="background-image: url(:/images/common/icon/dotline.png);"
      widget_10 QWidget policy=Preferred/Expanding
       verticalLayout_7 QVBoxLayout spacing=10 margins=10,0,10,0
        label QLabel style="color: #501c3b;\nfont: bold 17px;"
        calenderLayout QVBoxLayout spacing=10 margins=0,0,0,0
         UICalendarFromToView
        widget_3 QWidget
         verticalLayout_2 QVBoxLayout spacing=10 margins=0,0,0,0
          widget_5 QWidget
           verticalLayout_4 QVBoxLayout spacing=0 margins=0,0,0,0
            widget_8 QWidget
             horizontalLayout_7 QHBoxLayout spacing=0 margins=0,0,0,0
%1
            widget_9 QWidget
             horizontalLayout_3 QHBoxLayout spacing=0 margins=0,0,0,0
%2
      widget_7 QWidget
       horizontalLayout QHBoxLayout spacing=0 margins=0,0,0,0
        verticalLayout_6 QVBoxLayout spacing=0 margins=0,0,0,0
         UiHIconTextButton)";

// One row of four period slots, each holding its button, with fixed gaps.
QString periodRow(int depth, const QStringList &names, int bottom)
{
    const QString indent(depth, QLatin1Char(' '));
    QStringList lines;
    for (const QString &name : names) {
        // The gap goes in front of each button but the first, so four names give four slots and
        // three spacers, eleven lines in all. The depth differs between the dialogs because the
        // rows are nested two levels deeper in the print form.
        if (!lines.isEmpty())
            lines << indent + QStringLiteral("spacer 20x20 Fixed/Minimum");
        lines << indent + name + QStringLiteral(" QVBoxLayout spacing=0 margins=0,0,0,%1").arg(bottom)
              << indent + QStringLiteral(" UiHIconTextButton");
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

void TestReportsRules::dialogTree_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("tree");
    // The slot names must be in the order in which they stand in the form, since the tree compares
    // line by line. The first row of buttons has a bottom margin of 10, the second one of 5.
    const QStringList first = { "pbnBtnLayout1", "pbnBtnLayout3", "pbnBtnLayout7", "pbnBtnLayout14" };
    const QStringList second = { "pbnBtnLayout30", "pbnBtnLayout60", "pbnBtnLayout90", "pbnBtnLayoutall" };
    QTest::newRow("mail") << true
                          << QString::fromUtf8(kMailTree).arg(
                                 periodRow(12, first, 10), periodRow(12, second, 5), QLatin1String(kReportTypeArea));
    QTest::newRow("print") << false
                           << QString::fromUtf8(kPrintTree)
                                  .arg(periodRow(14, first, 10), periodRow(14, second, 5),
                                      QLatin1String(kReportTypeArea));
}

void TestReportsRules::dialogTree()
{
    QFETCH(bool, mail);
    QFETCH(QString, tree);
    // The dialog gets the addresses of these dates. They are declared before it and so outlive it.
    const QDate from(2024, 3, 1), to(2024, 3, 10);
    // The cast is needed because the two branches would otherwise have unrelated pointer types,
    // for which the conditional operator finds no common one.
    QScopedPointer<ReportDialog> dialog(mail ? static_cast<ReportDialog *>(new MailDialogView(&from, &to, 0, 2))
                                             : new PrintDialogView(&from, &to, 0, 2));
    // The scoped pointer owns the dialog. If closing it also deleted it, the object would be
    // destroyed twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(shownTree(dialog.data(), tree), tree.split(QLatin1Char('\n')));
    QCOMPARE(dialog->windowTitle(), mail ? QStringLiteral("Send Email") : QStringLiteral("Print"));

    // Laid out: the report-type area keeps 200 px, the separator 2 px, and the
    // period area takes what the action strip leaves.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    QCOMPARE(dialog->size(), QSize(510, 500));
    QWidget *types = dialog->findChild<QWidget *>(QStringLiteral("widget_4"));
    // The two forms use the same names for different things: widget_2 is the period area of the
    // mail dialog but the separator of the print dialog. The lookup must therefore follow the
    // dialog's kind.
    QWidget *separator = dialog->findChild<QWidget *>(mail ? QStringLiteral("widget_3") : QStringLiteral("widget_2"));
    QWidget *period = dialog->findChild<QWidget *>(mail ? QStringLiteral("widget_2") : QStringLiteral("widget_10"));
    QWidget *strip = dialog->findChild<QWidget *>(QStringLiteral("widget_7"));
    QCOMPARE(types->height(), 200);
    QCOMPARE(separator->height(), 2);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // it, and the 10 is the layout's spacing.
    QCOMPARE(separator->y(), types->geometry().bottom() + 1 + 10);
    QCOMPARE(period->y(), separator->geometry().bottom() + 1 + 10);
    QCOMPARE(strip->y(), period->geometry().bottom() + 1 + 10);
    // Closes the sum: of the 490 px inside the border, 200 and 2 are fixed, 30 go to three gaps
    // and 10 to the bottom margin, which leaves 248 px for period area and strip together.
    QCOMPARE(strip->parentWidget()->height() - 10, strip->geometry().bottom() + 1);
    // Every button of the form lies whole inside the frame.
    const QRect inside = dialog->rect().marginsRemoved(QMargins(5, 5, 5, 5));
    // The buttons are nested at different depths, so each is mapped to the dialog before it is
    // held against the frame.
    for (QWidget *w : dialog->findChildren<UiHIconTextButton *>())
        QVERIFY2(inside.contains(QRect(w->mapTo(dialog.data(), QPoint()), w->size())), qPrintable(w->objectName()));
    dialog->grab().save(TestPaths::artifactDir() + QStringLiteral("/reports_dialog_") + QTest::currentDataTag()
        + QStringLiteral(".png"));
}

namespace {
// The report screen's form alone, as the screen applies it to itself.
class ReportScreenForm : public QWidget {
public:
    // setupUi also sets the object name, which is why the expected tree starts with ViewReportMain
    // and not with this class. The three button slots stay empty, since nothing fills them here.
    ReportScreenForm() { ui.setupUi(this); }
    Ui::ViewReportMain ui;
};

const char kReportScreenTree[] = R"(ViewReportMain 835x568 min=0x0 max=16777215x16777215
 verticalLayout QVBoxLayout spacing=10 margins=20,0,20,10
  widget QWidget min=0x60 max=16777215x60
   horizontalLayout_2 QHBoxLayout spacing=6 margins=0,0,0,0
    label QLabel min=53x48 max=53x48 style="background-color: rgba(255,255,255,0);\n"
    spacer 10x20 Fixed/Minimum
    label_2 QLabel style="QLabel {\n	font: bold 27px;\n	background-color: rgba(255,255,255,0);\n	color: #7d4a69;\n}"
    spacer 40x20 Expanding/Minimum
    mailBtnLayout QVBoxLayout spacing=6 margins=0,0,0,0
    printBtnLayout QVBoxLayout spacing=6 margins=0,0,0,0
    exportBtnLayout QVBoxLayout spacing=6 margins=0,0,0,0
    spacer 20x20 Fixed/Minimum
  widget_2 QWidget min=0x5 max=16777215x5 style="border-image: url(:/images/common/icon/underline.png);"
  widget_5 QWidget
   horizontalLayout QHBoxLayout spacing=0 margins=0,0,0,0
    widget_6 QWidget
     verticalLayout_3 QVBoxLayout spacing=10 margins=0,0,0,0
      widget_4 QWidget
       horizontalLayout_3 QHBoxLayout spacing=0 margins=0,0,0,0
        QComboBox
        spacer 10x20 Fixed/Minimum
        QComboBox
        spacer 10x20 Fixed/Minimum
        UICalendarFromToView
      widget_3 QWidget policy=Preferred/Expanding
       verticalLayout_2 QVBoxLayout spacing=0 margins=0,0,0,0
        contentLayout QVBoxLayout spacing=0 margins=0,0,0,0)";

// Spacing and margins a row leaves to the style show as those of the view.
const char kServiceViewTree[] = R"(ReportView 809x322 min=0x0 max=16777215x16777215
 verticalLayout QVBoxLayout spacing=0 margins=0,0,0,0
  horizontalLayout QHBoxLayout spacing=0 margins=0,14,0,14
   spacer 40x20 Minimum/Minimum
   label_2 QLabel
   spacer 10x20 Minimum/Minimum
   label QLabel
   spacer 40x20 Expanding/Minimum
   QToolButton
   QToolButton
   spacer 40x20 Fixed/Minimum
  horizontalLayout_2 QHBoxLayout spacing=0 margins=0,5,0,6
   spacer 20x20 Fixed/Minimum
   QComboBox
   spacer 8x20 Minimum/Minimum
   QComboBox
   spacer 8x20 Minimum/Minimum
   QComboBox
   spacer 8x20 Minimum/Minimum
   QComboBox
   spacer 8x20 Minimum/Minimum
   QPushButton
   spacer 20x20 Fixed/Minimum
  verticalLayout_2 QVBoxLayout spacing=0 margins=0,0,0,0
   chartView QWidget max=50000x50000 policy=Expanding/Expanding)";
} // namespace

void TestReportsRules::screenTree_data()
{
    QTest::addColumn<WidgetMaker>("make");
    QTest::addColumn<QString>("tree");
    QTest::newRow("report screen") << WidgetMaker([] { return new ReportScreenForm; })
                                   << QString::fromUtf8(kReportScreenTree);
    QTest::newRow("service view") << WidgetMaker([] {
        QTcpServer closed;
        // Listening is used to obtain a free port number. The server is a local of this lambda and
        // is gone when the lambda returns, so the view gets no answer.
        closed.listen(QHostAddress::LocalHost);
        // Must come before the view is built, which contacts the service from its own code. An
        // answer would empty the layout, as serviceViewTakesAnswer shows, and there would be no
        // tree left to compare.
        ReportView::setServicePort(closed.serverPort());
        return new ReportView;
    }) << QString::fromUtf8(kServiceViewTree);
}

void TestReportsRules::screenTree()
{
    QFETCH(WidgetMaker, make);
    QFETCH(QString, tree);
    QScopedPointer<QWidget> screen(make());
    QCOMPARE(shownTree(screen.data(), tree), tree.split(QLatin1Char('\n')));
    QCOMPARE(screen->windowTitle(), QStringLiteral("Form"));
}

void TestReportsRules::formTexts_data()
{
    QTest::addColumn<QString>("className");
    // A lower bound for the number of keys found in the sources. Without it a wrong class name or
    // folder would give an empty set, and the loop over it would pass without checking a text.
    QTest::addColumn<int>("atLeast");
    QTest::newRow("small page") << "PDFPageRenderViewSmall" << 4;
    QTest::newRow("large page") << "PDFPageRenderView" << 4;
    QTest::newRow("print") << "PrintDialogView" << 4;
    QTest::newRow("mail") << "MailDialogView" << 2;
}

void TestReportsRules::formTexts()
{
    QFETCH(QString, className);
    QFETCH(int, atLeast);
    using namespace TranslationTables;
    // Reads the translation sources and not the compiled table, so a gap is reported by key and
    // language.
    const Table english = readTable(TestPaths::source(QStringLiteral("translations/reports_en_US.ts")));
    const Table korean = readTable(TestPaths::source(QStringLiteral("translations/reports_ko_KR.ts")));
    const QSet<QString> keys = usedKeys(QStringLiteral("reports"), className);
    QVERIFY2(keys.size() >= atLeast, qPrintable(QStringList(keys.values()).join(QStringLiteral(", "))));
    // value() gives an empty result for a missing context or key, so a key that is absent and one
    // that is left blank both fail here, with the key in the message.
    for (const QString &key : keys) {
        QVERIFY2(
            !english.value(className).value(key).isEmpty(), qPrintable(QStringLiteral("no English text for ") + key));
        QVERIFY2(
            !korean.value(className).value(key).isEmpty(), qPrintable(QStringLiteral("no Korean text for ") + key));
    }
}

void TestReportsRules::pageForm_data()
{
    QTest::addColumn<PageMaker>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // The small page has a minimum but no upper limit, the large one is fixed, so the maximum
    // needs a column apart from the size.
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("contentSize");
    QTest::addColumn<QMargins>("margins");
    QTest::newRow("small") << PageMaker([] { return new PDFPageRenderViewSmall; }) << "PDFPageRenderViewSmall"
                           << QSize(892, 1263) << QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) << QSize(868, 1000)
                           << QMargins(12, 20, 12, 12);
    QTest::newRow("large") << PageMaker([] { return new PDFPageRenderView; }) << "PDFPageRenderView"
                           << QSize(1190, 1684) << QSize(1190, 1684) << QSize(1142, 1340) << QMargins(24, 40, 24, 24);
}

void TestReportsRules::pageForm()
{
    QFETCH(PageMaker, make);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, maximum);
    QFETCH(QSize, contentSize);
    QFETCH(QMargins, margins);
    QScopedPointer<ReportPage> page(make());
    QCOMPARE(page->objectName(), name);
    QCOMPARE(page->size(), size);
    QCOMPARE(page->minimumSize(), size);
    QCOMPARE(page->maximumSize(), maximum);
    page->setCategory(QStringLiteral("Logbook"));
    page->setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    page->setPetName(QStringLiteral("Wellington Bartholomew the Third"));
    page->setPetBirth(QStringLiteral("2015-03-04"));
    page->setPetSex(QStringLiteral("FS"));
    page->setPetSpecies(QStringLiteral("Dog"));
    page->setPageNumber(QStringLiteral("12"));
    page->setPrintTime(QStringLiteral("2024-02-01 09:30"));
    // Thirty rows of 30 px make 900 px, which fits the 1000 px of the small page and the 1340 px
    // of the large one. The content area is well filled, but has no reason to grow.
    for (int row = 0; row < 30; ++row) {
        auto *cell = new QLabel(QStringLiteral("row %1").arg(row + 1));
        cell->setFixedHeight(30);
        cell->setStyleSheet(QStringLiteral("border: 1px solid #ce93b1; font: 16px;"));
        page->addRowWidget(cell);
    }
    page->show();
    page->hide();

    QCOMPARE(page->contentSize(), contentSize);
    const QRect content(page->contentPosition(), page->contentSize());
    const QRect inside = page->rect().marginsRemoved(margins);
    QVERIFY(inside.contains(content));
    // Every header and footer text lies inside the margins, whole and clear of the content area.
    const QWidget *contentView = page->findChild<QWidget *>(QStringLiteral("contentView"));
    int headerAndFooter = 0;
    for (const QLabel *l : page->findChildren<QLabel *>()) {
        // The row cells are labels as well and would be found by the same search. They lie inside
        // the content area by design, so the checks for header and footer must pass them over.
        if (contentView->isAncestorOf(l))
            continue;
        ++headerAndFooter;
        const QRect box(l->mapTo(page.data(), QPoint()), l->size());
        QVERIFY2(inside.contains(box), qPrintable(l->objectName()));
        QVERIFY2(!box.intersects(content), qPrintable(l->objectName()));
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }
    // Five captions at the top, eight labels in the grid and three in the footer. The exact count
    // also shows that the loop did not pass over a label by mistake.
    QCOMPARE(headerAndFooter, 16);

    QImage image(page->size(), QImage::Format_ARGB32);
    // Starts from transparent so that the pixel read below proves something: opaque white in the
    // far corner means the page itself painted its background over its full size.
    image.fill(Qt::transparent);
    page->render(static_cast<QPaintDevice *>(&image), QPoint(), QRegion(),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QCOMPARE(image.pixel(page->width() - 1, page->height() - 1), qRgba(255, 255, 255, 255));
    QVERIFY(image.save(TestPaths::artifactDir() + QStringLiteral("/reports_page_") + QTest::currentDataTag()
        + QStringLiteral(".png")));
}

void TestReportsRules::pagesShowSameTexts_data()
{
    // The setter is stored as a call on the common base class, so the same row can be applied to
    // both page types.
    QTest::addColumn<PageCall>("call");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("text");
    QTest::newRow("category") << PageCall([](ReportPage &p) { p.setCategory(QStringLiteral("Logbook")); })
                              << "categoryLabel"
                              << "Logbook";
    QTest::newRow("duration") << PageCall([](ReportPage &p) {
        p.setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    }) << "durationLabel"
                              << "2024-01-01~2024-01-31";
    QTest::newRow("duration text") << PageCall([](ReportPage &p) { p.setDurationText(QStringLiteral("All Data")); })
                                   << "durationLabel"
                                   << "All Data";
    QTest::newRow("long name") << PageCall([](ReportPage &p) { p.setPetName(QString(66, QLatin1Char('a'))); })
                               << "userLabel" << QString(66, QLatin1Char('a'));
    // The expected text is taken from the same conversion the settings offer, so the row does not
    // fix a date format.
    QTest::newRow("birth") << PageCall([](ReportPage &p) { p.setPetBirth(QStringLiteral("2015-03-04 10:00:00")); })
                           << "birthLabel" << Settings::instance()->isoDateToDisplayText("2015-03-04 10:00:00");
    QTest::newRow("sex MN") << PageCall([](ReportPage &p) { p.setPetSex(QStringLiteral("MN")); }) << "genderLabel"
                            << "Male (N.)";
    QTest::newRow("sex fs") << PageCall([](ReportPage &p) { p.setPetSex(QStringLiteral("fs")); }) << "genderLabel"
                            << "Male";
    QTest::newRow("species Dog") << PageCall([](ReportPage &p) { p.setPetSpecies(QStringLiteral("Dog")); })
                                 << "insuranceLabel"
                                 << "Dog";
    QTest::newRow("species dog") << PageCall([](ReportPage &p) { p.setPetSpecies(QStringLiteral("dog")); })
                                 << "insuranceLabel"
                                 << "Cat";
    QTest::newRow("page") << PageCall([](ReportPage &p) { p.setPageNumber(QStringLiteral("3")); }) << "pageLabel"
                          << "3";
    QTest::newRow("printed") << PageCall([](ReportPage &p) { p.setPrintTime(QStringLiteral("2024-02-01 09:30")); })
                             << "printedLabel"
                             << "2024-02-01 09:30";
}

void TestReportsRules::pagesShowSameTexts()
{
    QFETCH(PageCall, call);
    QFETCH(QString, labelName);
    QFETCH(QString, text);
    PDFPageRenderViewSmall small;
    PDFPageRenderView large;
    call(small);
    call(large);
    // The named label is checked on the large page only. The comparison of the full lists after it
    // carries the result over to the small page and also catches a setter that touches another
    // label.
    QCOMPARE(large.label(labelName.toLatin1().constData())->text(), text);
    QCOMPARE(labelTexts(large), labelTexts(small));
    QCOMPARE(labelTexts(large).size(), 16);
}

void TestReportsRules::translationContexts()
{
    ContextEcho echo;
    // Qt asks the translator installed last first, so this one answers ahead of the English table,
    // which stays installed below it.
    QCoreApplication::installTranslator(&echo);
    PDFPageRenderViewSmall small;
    PDFPageRenderView large;
    // Removed as soon as both pages are built. Captions set in the constructor keep the echoed
    // text, and a check that fails later does not leave the echo installed.
    QCoreApplication::removeTranslator(&echo);
    for (ReportPage *page : { static_cast<ReportPage *>(&small), static_cast<ReportPage *>(&large) }) {
        const QString own = page->metaObject()->className();
        // Captions from the constructor use each page's own class as context: the small page looks
        // up PDFPageRenderViewSmall, the large one PDFPageRenderView.
        QVERIFY(page->label("glucoseUnitLabel")->text().startsWith(own + ":LOG_BOOK_GLUCOSE_UNIT ("));
        QCOMPARE(page->label("insuranceTitle")->text(), own + ":PET_SPEICES");
        // Sex and species are looked up when they are set, so the echo is needed again just around
        // the two setters.
        QCoreApplication::installTranslator(&echo);
        page->setPetSex(QStringLiteral("F"));
        page->setPetSpecies(QStringLiteral("Dog"));
        QCoreApplication::removeTranslator(&echo);
        // Here both pages use the context PDFPageRenderView, the small one too. These keys
        // therefore have to be translated in that context, whichever page is shown.
        QCOMPARE(page->label("genderLabel")->text(), QStringLiteral("PDFPageRenderView:PET_SEX_FEMALE"));
        QCOMPARE(page->label("insuranceLabel")->text(), QStringLiteral("PDFPageRenderView:PET_SPEICES_DOG"));
    }
}

void TestReportsRules::serviceDump_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("dump");
    // The dump starts with the count in brackets, then gives one line per record with tabs between
    // id, glucose, date, a field that is empty here, and time.
    QTest::newRow("two records") << QByteArray(R"({"0":{"id":"1","glucose":"95","dDate":"2015-01-01","time":"08:00"},)"
                                               R"("1":{"id":"2","glucose":"120","dDate":"2015-01-02","time":"09:30"}})")
                                 << "(2)\n1\t95\t2015-01-01\t\t08:00\n2\t120\t2015-01-02\t\t09:30\n";
    // Two entries give two lines, but both are blank: an id that is a number and not a string does
    // not show, and neither does the record filed under "5" after a gap.
    QTest::newRow("gap and number") << QByteArray(R"({"0":{"id":7},"5":{"id":"x"}})") << "(2)\n\t\t\t\t\n\t\t\t\t\n";
    // The length is given because the byte array would otherwise end at the zero byte, and the
    // text behind it, which the parser has to ignore, would not be part of the input.
    QTest::newRow("zero byte cuts") << QByteArray("{\"0\":{\"id\":\"1\"}}\0garbage", 23) << "(1)\n1\t\t\t\t\n";
    QTest::newRow("not json") << QByteArray("<html>") << "(0)\n";
}

void TestReportsRules::serviceDump()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, dump);
    // Both functions are static, so this runs without a view, a server or an event loop.
    QCOMPARE(ReportView::dumpRecords(ReportView::parseBody(body)), dump);
}

void TestReportsRules::serviceViewTakesAnswer_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("answer") << true;
    QTest::newRow("refused") << false;
}

void TestReportsRules::serviceViewTakesAnswer()
{
    QFETCH(bool, listening);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            request += socket->readAll();
            // A request may arrive in several pieces, and this slot runs for each. The blank line
            // ends the header of a GET, so answering waits for it.
            if (!request.contains("\r\n\r\n"))
                return;
            const QByteArray body = R"({"0":{"id":"1","glucose":"95","dDate":"2015-01-01","time":"08:00"}})";
            // The content length is computed from the body, so the two cannot drift apart when the
            // record is changed.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // The socket closes after the written data has gone out, so the answer is not cut
            // short.
            socket->disconnectFromHost();
        });
    });
    // Read before the server may be closed, because a closed server no longer reports its port. In
    // the refused case the number is then one on which nobody listens.
    const int port = server.serverPort();
    if (!listening)
        server.close();
    // The view sends its request without a further call from here, so the port must be known
    // before it is built.
    ReportView::setServicePort(port);
    ReportView view;
    QVERIFY(view.layout()->count() > 0);
    if (listening) {
        // Server and view live in this thread, so nothing moves until events are processed. The
        // macro runs the event loop and repeats the comparison until it holds or its time is up.
        QTRY_COMPARE(view.reply().size(), 1);
        // The quotes around the times arrive as %22 and the blanks as %20. Comparing the start
        // leaves out the rest of the request, which depends on the Qt version in use.
        QVERIFY(request.startsWith("GET /helloSqlite?id=1&from=%222015-01-01%2000:00:00%22&to=%222015-01-05%2023:59:59%22"));
        // Once the answer is in, the view clears its layout; in the refused case below it has to
        // stay filled.
        QCOMPARE(view.layout()->count(), 0);
    } else {
        // The expected result is that nothing changes, so there is no condition to wait for. The
        // fixed time gives the refusal a chance to arrive and be handled.
        QTest::qWait(300);
        QVERIFY(view.reply().isEmpty());
        QVERIFY(view.layout()->count() > 0);
    }
}

// Creates a QApplication, which the widgets need, before the test object runs. The include after
// it brings in the meta-object code, needed here because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestReportsRules)
#include "tst_reports_rules.moc"
