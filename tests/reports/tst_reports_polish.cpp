// Rows placed on a report page the page maker's way look exactly as rows
// placed and polished the ordinary way, under a dialog's style sheet.
#include "TestPaths.h"
#include "app/Settings.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/LogBook1TableViewCell.h"
#include "logbook/LogBook2.h"
#include "logbook/ReadingRecords.h"
#include "reports/PDFPageRenderViewSmall.h"
#include "reports/PagePolish.h"

#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <memory>

using RowMaker = std::function<QWidget *()>;
// Lets a RowMaker travel through QVariant, which addColumn and QFETCH need to carry the makers in
// a test table.
Q_DECLARE_METATYPE(RowMaker)

namespace {

// Only value and time vary; the other fields are fixed so that the slot has marks to draw besides
// its number.
GlucoseReading reading(const QString &value, const QString &time)
{
    return GlucoseReading::fromJson(QJsonObject { { "glucose_data", value }, { "time", time }, { "manual", "Y" },
        { "memo", "after a walk" }, { "insulin_type", "Humulin 70/30" }, { "flag_cs", "cs" } });
}

// A page under a host styled as the dialogs are, with one row on it, drawn;
// inspect sees the row as it was drawn.
QImage drawnPage(const RowMaker &make, bool makersWay, const std::function<void(QWidget *)> &inspect = {})
{
    // The host owns the page through Qt's parent link, so both end with this function. A caller
    // gets nothing but the image and whatever inspect copied out.
    QWidget host;
    host.setStyleSheet(Settings::instance()->styleSheet());
    host.resize(510, 500);
    host.show();
    auto *page = new PDFPageRenderViewSmall(&host);
    // The page keeps its own size but starts at the host's bottom edge, y = 500, so it is a child
    // of a shown window without covering any of its visible area.
    page->setGeometry(0, host.height(), page->width(), page->height());
    if (makersWay)
        PagePolish::keepOffScreen(page);
    QWidget *row = make();
    page->addRowWidget(row);
    // The row is marked after it is placed and before the page is shown, because Qt polishes
    // widgets no later than their first show. Marking it after show() would leave nothing for the
    // two ways to differ in.
    if (makersWay) {
        PagePolish::markPolished(row);
        PagePolish::keepOffScreen(row);
    }
    // Showing the page polishes and lays out its children. It can be hidden again at once, since
    // render() also draws a hidden widget.
    page->show();
    page->hide();
    QImage image(page->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without the fill, two equal pages could compare as
    // different wherever the page paints nothing.
    image.fill(Qt::transparent);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (makersWay)
        PagePolish::dropPolishRequests();
    // Runs while the host still lives. The row must not be kept beyond this call, so inspect has
    // to copy what it finds.
    if (inspect)
        inspect(row);
    return image;
}

// What of a logbook day's readings shows outside its sub-row's room (the
// lines are the last pixel row of the sub-row above and of its own; a clear
// pixel row stays between them and what the cell shows) or squeezed below
// its own height; empty when all stands whole.
QString marksOffRoom(const LogBook1TableViewCell *cell)
{
    const int unit = LogBook1TableViewCell::rowHeightUnit();
    QString why;
    // Findings are appended to one string instead of stopping at the first, so a failed test lists
    // every mark that is out of place.
    if (cell->height() != cell->subRowCount() * unit)
        why += QStringLiteral("row height %1 for %2 sub-rows of %3; ")
                   .arg(cell->height())
                   .arg(cell->subRowCount())
                   .arg(unit);
    for (int row = 0; row < cell->subRowCount(); ++row) {
        // With a unit of 30, sub-row 1 covers y 30 to 59. Its room starts at 31 and is 27 high, so
        // it ends at 57: the lines are at 29 and 59, the clear rows at 30 and 58.
        const QRect room(0, row * unit + 1, cell->width(), unit - 3);
        for (int column = 1; column <= 5; ++column) {
            const LogBook1ColumnView *slot = cell->slotCell(row, column);
            // A slot without a value text counts as holding no reading, and its other labels are
            // not looked at.
            if (!slot || slot->valueLabel->text().isEmpty())
                continue;
            const QList<QPair<const char *, QLabel *>> shown { { "value", slot->valueLabel },
                { "time", slot->timeLabel }, { "ketone", slot->ketoneLabel }, { "control", slot->csLabel },
                { "memo", slot->memoLabel }, { "manual", slot->manualLabel }, { "insulin", slot->insulinLabel } };
            for (const auto &named : shown) {
                const QLabel *label = named.second;
                // Mapped into the cell's coordinates, the same ones room is given in, because a
                // label's own position is relative to its parent.
                const QRect at(label->mapTo(cell, QPoint()), label->size());
                const QPixmap icon = label->pixmap(Qt::ReturnByValue);
                // An icon label needs the height of its pixmap, a text label one line of its font.
                // A 20 pixel icon in an 18 pixel label is thus reported even when the label lies
                // inside the room.
                const int needed = icon.isNull() ? label->fontMetrics().height() : icon.height();
                // isVisibleTo(cell) is asked instead of isVisible(), since the page is already
                // hidden when drawnPage calls inspect. All seven labels must be showing, so a
                // reading checked here has to carry every mark.
                if (!label->isVisibleTo(cell) || !room.contains(at) || label->height() < needed)
                    why += QStringLiteral("row %1 column %2 %3 \"%4\" at %5,%6 %7x%8 needs %9, room to %10; ")
                               .arg(row)
                               .arg(column)
                               .arg(QLatin1String(named.first))
                               .arg(label->text())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(at.width())
                               .arg(at.height())
                               .arg(needed)
                               .arg(room.bottom());
            }
        }
    }
    return why;
}

} // namespace

class TestReportsPolish : public QObject {
    Q_OBJECT

private slots:
    void rowLooksTheSame_data()
    {
        // The table holds functions, not widgets: each row is drawn twice, and every drawing needs
        // a fresh widget for its own page.
        QTest::addColumn<RowMaker>("make");
        QTest::newRow("logbook day") << RowMaker([] {
            // Fills both sub-rows of column 1 and only the upper one of column 3, so filled and
            // empty slots are compared in one row.
            auto *cell = new LogBook1TableViewCell(2);
            cell->setDate(QStringLiteral("2024-03-15"));
            cell->setReading(reading("64", "2024-03-15T07:26:00"), QStringLiteral("#0078ea"), 0, 1);
            cell->setReading(reading("377", "2024-03-15T11:26:00"), QStringLiteral("#ec0000"), 1, 1);
            cell->setReading(reading("133", "2024-03-15T15:25:00"), QStringLiteral("#501c3b"), 0, 3);
            return static_cast<QWidget *>(cell);
        });
        QTest::newRow("statistics row") << RowMaker([] {
            auto *cell = new Logbook2TableViewCell(1);
            for (int c = 1; c < 7; ++c)
                cell->setText(c, QString::number(100 + c));
            return static_cast<QWidget *>(cell);
        });
        QTest::newRow("statistics header") << RowMaker([] { return new Logbook2TableViewHeader(nullptr); });
        QTest::newRow("diary row") << RowMaker([] {
            auto *cell = new DiarylistTableviewCell(nullptr);
            cell->setText(0, QStringLiteral("2024-03-15"), QString());
            cell->setText(1, QStringLiteral("AM 7:26"), QString());
            cell->setText(2, QStringLiteral("64"), QStringLiteral("#0078ea"));
            cell->setText(3, QStringLiteral("after a walk"), QString());
            cell->setManual(true);
            return static_cast<QWidget *>(cell);
        });
        QTest::newRow("diary header") << RowMaker([] {
            auto *header = new DiarylistTableviewHeader(nullptr);
            header->setText(0, QStringLiteral("Date"));
            header->setText(3, QStringLiteral("Memo"));
            return static_cast<QWidget *>(header);
        });
        // No style sheet of its own: the dialog's rules for labels and
        // buttons (font, colour, height) reach its children only through
        // the ordinary polish.
        QTest::newRow("unstyled row") << RowMaker([] {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->addWidget(new QLabel(QStringLiteral("Glucose 120")));
            layout->addWidget(new QPushButton(QStringLiteral("Edit")));
            layout->addStretch();
            return row;
        });
    }

    void rowLooksTheSame()
    {
        QFETCH(RowMaker, make);
        // Both calls use the same maker and differ only in the flag, so a difference in the images
        // comes from the way the row was placed.
        const QImage ordinary = drawnPage(make, false);
        const QImage makers = drawnPage(make, true);
        QVERIFY(!ordinary.isNull());
        // The comparison is exact, pixel by pixel. The pictures are saved before the check below,
        // because a failing QVERIFY returns from the test at once.
        if (ordinary != makers) {
            const QString name
                = TestPaths::artifactDir() + QStringLiteral("/reports_polish_") + QTest::currentDataTag();
            ordinary.save(name + QStringLiteral("_ordinary.png"));
            makers.save(name + QStringLiteral("_makers.png"));
        }
        QVERIFY(ordinary == makers);
    }

    // A day's row holds each reading's value, time and icons above the line
    // under its sub-row, as the page draws it, in both languages and units.
    void logbookRowHoldsItsReadings_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("low");
        // The unit is tested only through the value texts, and no unit setting is changed. At 18
        // mg/dL to 1 mmol/L, 377 becomes 20.9 and 64 becomes 3.6.
        QTest::newRow("English, mg/dL") << "en_US"
                                        << "377"
                                        << "64";
        QTest::newRow("English, mmol/L") << "en_US"
                                         << "20.9"
                                         << "3.6";
        QTest::newRow("Korean, mg/dL") << "ko_KR"
                                       << "377"
                                       << "64";
        QTest::newRow("Korean, mmol/L") << "ko_KR"
                                        << "20.9"
                                        << "3.6";
    }
    void logbookRowHoldsItsReadings()
    {
        QFETCH(QString, language);
        QFETCH(QString, high);
        QFETCH(QString, low);
        // Set before drawnPage calls the maker, so the cell is built under this language.
        Settings::instance()->setValue(QStringLiteral("language_type"), language);
        // A guard, so that the language goes back to English for later tests even when a check
        // below returns early.
        const auto restore = qScopeGuard(
            [] { Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("en_US")); });
        // Unlike reading() above, this also sets flag_ketone, since marksOffRoom looks for the
        // ketone label in each filled slot.
        const auto marked = [](const QString &value, const QString &time) {
            QJsonObject o { { "glucose_data", value }, { "time", time }, { "manual", "Y" }, { "memo", "walk" },
                { "insulin_type", "Humulin 70/30" }, { "flag_cs", "cs" }, { "flag_ketone", "kt" } };
            return GlucoseReading::fromJson(o);
        };
        // Uses both sub-rows of column 1 and the last column that marksOffRoom visits, 5.
        const RowMaker day = [&] {
            auto *cell = new LogBook1TableViewCell(2);
            cell->setDate(QStringLiteral("2024-03-15"));
            cell->setReading(marked(high, "2024-03-15T07:26:00"), QStringLiteral("#ec0000"), 0, 1);
            cell->setReading(marked(low, "2024-03-15T23:59:00"), QStringLiteral("#0078ea"), 1, 1);
            cell->setReading(marked(high, "2024-03-15T15:25:00"), QStringLiteral("#501c3b"), 0, 5);
            return static_cast<QWidget *>(cell);
        };
        QString why;
        // The cast holds because day makes no other type of row. Only the text is taken out, as
        // the cell does not outlive the call.
        const QImage page = drawnPage(
            day, true, [&why](QWidget *row) { why = marksOffRoom(static_cast<LogBook1TableViewCell *>(row)); });
        // Saved whether or not the check passes. Each run of characters other than letters becomes
        // one underscore, so "English, mg/dL" gives "English_mg_dL".
        page.save(TestPaths::artifactDir()
            + QStringLiteral("/reports_logbook_row_%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "_")));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // The marker stands in for the second polish only: afterwards the
    // widgets count as polished and a later polish changes nothing.
    void placedRowIsPolished()
    {
        // This host is never shown, so the polish that comes with a first show plays no part in
        // the result.
        QWidget host;
        host.setStyleSheet(Settings::instance()->styleSheet());
        auto *page = new PDFPageRenderViewSmall(&host);
        auto *cell = new LogBook1TableViewCell(1);
        page->addRowWidget(cell);
        PagePolish::markPolished(cell);
        // findChildren goes down through all levels but leaves out the cell itself, which is why
        // the cell is checked separately afterwards.
        for (QWidget *w : cell->findChildren<QWidget *>())
            QVERIFY2(w->testAttribute(Qt::WA_WState_Polished), qPrintable(w->metaObject()->className()));
        QVERIFY(cell->testAttribute(Qt::WA_WState_Polished));
    }
};

// Supplies a main() with a QApplication, which the widgets need.
QTEST_MAIN(TestReportsPolish)
#include "tst_reports_polish.moc"
