// The lazily loading table, its delegate interface, the cell base and the
// common column cells.

#include "KitTestSupport.h"
#include "TempSettings.h"
#include "uikit/UITableScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCommonCells.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UiCheckBox.h"

#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace KitTest;

// Tests a table that builds row cells only as they come into view, using a fake data source that
// logs what it is asked for. Most table tests set a Rows object as delegate, show the table, load
// the first screen, then scroll, resize, reload or remove. They compare the loaded row numbers and
// the running row bottoms in the scroll view's model with sums worked out from fixed cell heights.
// Other tests drive cells and headers on their own with simulated mouse events. The last one saves
// a picture of a filled and an empty table.
class SizedCell : public UITableViewCellAbstract {
    Q_OBJECT
public:
    explicit SizedCell(int height) { setFixedHeight(height); }
};

// A data source whose rows have an estimated and a real height.
class Rows : public UITableViewDelegate {
public:
    // By default the estimated and real heights agree at 40, so row n spans n * 40 to (n + 1) *
    // 40. A test that wants to see an estimate corrected passes two different values.
    explicit Rows(int rowCount = 0, int estimatedHeight = 40, int realHeight = 40)
        : count(rowCount)
        , estimate(estimatedHeight)
        , real(realHeight)
    {
    }

    int count;
    int estimate;
    int real;
    bool withHeader = false;
    int headerCalls = 0;
    int estimateCalls = 0;
    // Rows in the order their cells were asked for. A row built twice is listed twice, and tests
    // clear the list to watch just the loads that follow.
    QList<int> created;
    QList<int> selected;
    // Runs inside didSelectRowAtIndex, after the row is noted, so a test can call back into the
    // table while a click is still being handled. Empty unless a test sets it.
    std::function<void(int)> onSelect;

    int numberOfRows() override { return count; }
    QWidget *cellForRowAtIndex(int row) override
    {
        created.append(row);
        return new SizedCell(real);
    }
    bool canEditRowAtIndex(int) override { return false; }
    void commitEditRowAtIndex(TableViewEditingStyle, int) override { }
    // The count lets a test prove that an operation did not ask for the estimates again.
    int heightForRowAtIndex(int) override
    {
        ++estimateCalls;
        return estimate;
    }
    int heightForHeader() override { return 30; }
    // With withHeader off this returns null, and the table then has no header. The call is counted
    // either way.
    QWidget *viewForHeader() override
    {
        ++headerCalls;
        return withHeader ? new UITableViewHeaderCommon3Column : nullptr;
    }
    void didSelectRowAtIndex(int row) override
    {
        selected.append(row);
        if (onSelect)
            onSelect(row);
    }
    void didDeselectRowAtIndex(int) override { }
};

class tst_Table : public QObject {
    Q_OBJECT

private:
    // Reads the row number each loaded cell carries. Sorting makes the comparison independent of
    // the order in which the model holds its cells.
    static QList<int> loadedRows(const UITableView &table)
    {
        QList<int> rows;
        for (const UITableViewCellAbstract *cell : table.scrollView()->model()->loadedCells)
            rows.append(cell->row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Both ends are included: range(0, 7) has eight rows. With from greater than to the list is
    // empty.
    static QList<int> range(int from, int to)
    {
        QList<int> rows;
        for (int i = from; i <= to; ++i)
            rows.append(i);
        return rows;
    }
    // Shows a table without header whose scroll area is `height` high.
    static void showTable(UITableView &table, Rows &rows, int height)
    {
        table.setDelegate(&rows);
        table.resize(240, height);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QApplication::processEvents();
        // A header takes part of the table's height, so the scroll area matches the requested
        // height only without one.
        if (!rows.withHeader)
            QCOMPARE(table.scrollView()->scrollArea()->height(), height);
    }
    // The same with the first screen of rows loaded.
    static void showLoaded(UITableView &table, Rows &rows, int height)
    {
        // The table is shown before the reload because the number of rows on the first screen
        // depends on the height the scroll area really has.
        showTable(table, rows, height);
        table.reloadData();
    }
    // A scroll bar cuts a value to its current range, so a target such as 2000 is reached only
    // once the layout has set that range.
    static void scrollTo(UITableView &table, int value)
    {
        QApplication::processEvents(); // let the layout set the scroll range
        table.scrollView()->scrollArea()->verticalScrollBar()->setValue(value);
    }

private slots:
    void initTestCase()
    {
        // Kept in a member, so the temporary settings stay in place for every test of the run.
        m_settings.reset(new TempSettings(TempSettings::externalAgent(QStringLiteral("http://127.0.0.1:9"))));
    }

    void firstScreen_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lastRow");
        QTest::newRow("300") << 300 << 7; // 320 > 300 at row 7
        QTest::newRow("320") << 320 << 8; // an equal sum goes on
        // Two rows make 80, which leaves room; the third makes 120 > 100, so row 2 is the last one
        // loaded.
        QTest::newRow("100") << 100 << 2;
    }
    // Checks the border from both sides: the last expected row has a cell and the one after it has
    // none.
    void firstScreen()
    {
        QFETCH(int, height);
        QFETCH(int, lastRow);
        Rows rows(100);
        UITableView table;
        showLoaded(table, rows, height);
        QCOMPARE(loadedRows(table), range(0, lastRow));
        QVERIFY(table.cellAtRow(lastRow));
        QVERIFY(!table.cellAtRow(lastRow + 1));
        QCOMPARE(table.cellAtRow(lastRow)->row, lastRow);
    }

    // Estimates of 30 meet real cells of 33. Nine cells make 297, still within 300, and the tenth
    // makes 330, so loading stops at row 9. Going by the estimates it would have gone on to row
    // 10, since ten times 30 equals the height.
    void estimatesAreCorrected()
    {
        Rows rows(50, 30, 33);
        UITableView table;
        showLoaded(table, rows, 300);
        QCOMPARE(loadedRows(table), range(0, 9));
        const QList<int> &bottoms = table.scrollView()->model()->rowBottoms;
        QCOMPARE(bottoms.at(9), 330);
        // Row 10 is not loaded, so it adds its estimate to the corrected bottom above it: 330 +
        // 30.
        QCOMPARE(bottoms.at(10), 360);
        // Each of the ten loaded rows added 3 to its estimate, and the shift carries down to the
        // last row: 1500 + 30 = 1530.
        QCOMPARE(bottoms.at(49), 50 * 30 + 10 * 3);
        QApplication::processEvents();
        QCOMPARE(table.scrollView()->scrollArea()->verticalScrollBar()->maximum(), 1530 - 300);
        // Cells sit where the geometry says.
        QCOMPARE(table.cellAtRow(9)->y(), 297);
    }

    void scrollingLoadsAndNeverUnloads()
    {
        Rows rows(100);
        UITableView table;
        showLoaded(table, rows, 300);
        scrollTo(table, 100);
        QCOMPARE(loadedRows(table), range(0, 10)); // row 10 begins at 400 = offset + height
        scrollTo(table, 0);
        QCOMPARE(loadedRows(table), range(0, 10));
        rows.created.clear();
        // Offset 5 shows the content down to 305, which lies within the rows already loaded, so no
        // new cell may be asked for.
        scrollTo(table, 5);
        QVERIFY(rows.created.isEmpty());

        // Dragging to the end loads every row on the way.
        scrollTo(table, table.scrollView()->scrollArea()->verticalScrollBar()->maximum());
        QCOMPARE(loadedRows(table), range(0, 99));
    }

    // Scrolling leaves cells loaded, while a resize drops those that do not touch the visible
    // band.
    void resizeUnloadsOutsideTheBand()
    {
        Rows rows(100);
        UITableView table;
        showLoaded(table, rows, 300);
        scrollTo(table, 2000);
        QCOMPARE(loadedRows(table), range(0, 57)); // top of 57 is 2280 <= 2300
        // A copy, not a reference: it has to keep the values from before the resize for the
        // comparison below.
        const QList<int> before = table.scrollView()->model()->rowBottoms;

        table.resize(240, 200);
        QApplication::processEvents();
        // Read after the resize, as the band is measured from wherever the view now stands.
        const int offset = table.scrollView()->verticalOffset();
        const QList<int> loaded = loadedRows(table);
        for (int row : loaded) {
            const int top = row * 40;
            const int bottom = top + 40;
            // A row may stay if its top or bottom lies in the band, edges included. At offset 2000
            // and height 200 that allows rows 49 (bottom 2000) to 55 (top 2200).
            QVERIFY2((top >= offset && top <= offset + 200) || (bottom >= offset && bottom <= offset + 200),
                qPrintable(QString::number(row)));
        }
        QVERIFY(!table.cellAtRow(0));
        QCOMPARE(table.scrollView()->model()->rowBottoms, before); // placeholders keep real heights

        // A row unloaded by the resize comes back as a new, unmarked cell.
        scrollTo(table, 0);
        QVERIFY(table.cellAtRow(0));
        QVERIFY(!table.cellAtRow(0)->selected);
    }

    void zeroRows()
    {
        Rows rows;
        rows.withHeader = true;
        UITableView table;
        // The spy is set up before the table is shown, so that it catches signals sent during the
        // showing.
        QSignalSpy width(table.scrollView(), &UITableScrollView::verticalScrollBarVisibleChanged);
        showTable(table, rows, 300);
        // The content layout holds one item more than there are rows, so an empty table has one.
        QCOMPARE(table.scrollView()->contentWidget()->layout()->count(), 1);
        QCOMPARE(table.scrollView()->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!width.isEmpty());
        QCOMPARE(width.last().at(0).toInt(), 0);
        QCOMPARE(table.headerView()->layout()->contentsMargins().right(), 0);

        // Every showing of an empty table asks again.
        const int asked = rows.created.size();
        // There is no reloadData call here: showing the table again must by itself bring in the
        // three rows and set the scroll bar back to appearing as needed.
        rows.count = 3;
        table.hide();
        table.show();
        QApplication::processEvents();
        QVERIFY(rows.created.size() > asked);
        QCOMPARE(table.scrollView()->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // The header sits outside the scroll area, so its right margin has to equal the scroll bar's
    // width while the bar is there and fall to 0 when it goes. A hundred rows of 40 overflow the
    // 300 high table; a single row does not.
    void headerFollowsScrollBar()
    {
        Rows rows;
        rows.withHeader = true;
        rows.count = 100;
        UITableView table;
        table.setDelegate(&rows);
        table.resize(300, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.reloadData();
        QApplication::processEvents();
        QScrollBar *bar = table.scrollView()->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(table.headerView()->layout()->contentsMargins().right(), bar->sizeHint().width());
        rows.count = 1;
        table.reloadData();
        QApplication::processEvents();
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(table.headerView()->layout()->contentsMargins().right(), 0);
    }

    void delegateAndHeader()
    {
        UITableView table;
        // Without a delegate there is no header, and headerView() gives back the scroll view
        // instead.
        QCOMPARE(table.headerView(), static_cast<QWidget *>(table.scrollView()));
        table.reloadData(); // no delegate: nothing happens

        Rows first;
        first.withHeader = true;
        table.setDelegate(&first);
        // Setting the same delegate again is ignored, so the header is asked for once, not twice.
        table.setDelegate(&first);
        QCOMPARE(first.headerCalls, 1);
        QWidget *firstHeader = table.headerView();
        QVERIFY(qobject_cast<UITableViewHeaderCommon3Column *>(firstHeader));
        QCOMPARE(firstHeader->parentWidget(), &table);

        Rows second;
        second.withHeader = true;
        table.setDelegate(&second);
        QVERIFY(table.headerView() != firstHeader);
        // The first header is not taken out of the layout when the second comes in; it is found at
        // index 1.
        QCOMPARE(table.layout()->itemAt(1)->widget(), firstHeader);
        QCOMPARE(first.created.size(), 0); // setting a delegate loads no rows
    }

    // A press sends willSelect alone; the delegate hears of the row at the release. The right
    // button counts too.
    void selectionOnRelease()
    {
        Rows rows(5);
        UITableView table;
        showLoaded(table, rows, 300);
        UITableViewCellAbstract *cell = table.cellAtRow(2);
        QSignalSpy will(cell, &UITableViewCellAbstract::willSelect);
        press(cell, Qt::RightButton);
        QCOMPARE(will.count(), 1);
        QVERIFY(rows.selected.isEmpty());
        release(cell, Qt::RightButton);
        QCOMPARE(rows.selected, QList<int> { 2 });
    }

    // Reloads the table from within the click handler of one of its own cells. The cell is still
    // running its release event at that point, so deleting it at once would leave that code
    // working on a dead object. The QPointer turns null when the cell is really gone.
    void reloadInsideTheRowsHandler()
    {
        Rows rows(5);
        UITableView table;
        showLoaded(table, rows, 300);
        QPointer<UITableViewCellAbstract> cell = table.cellAtRow(1);
        rows.onSelect = [&](int) {
            table.reloadData();
            table.reloadDataForVisibleCells();
        };
        release(cell.data());
        // The old cell is out of sight and unhooked, and goes on the next turn.
        QVERIFY(!cell.isNull());
        QVERIFY(cell->isHidden());
        QVERIFY(table.cellAtRow(1) != cell.data());
        // The old cell still sends didSelect when released, but the table no longer listens, so
        // the delegate hears nothing.
        QSignalSpy didSelect(cell.data(), &UITableViewCellAbstract::didSelect);
        rows.selected.clear();
        release(cell.data());
        QCOMPARE(didSelect.count(), 1);
        QVERIFY(rows.selected.isEmpty());
        // Carries out the pending deferred deletions here, without a return to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cell.isNull());
    }

    // Only loaded cells are rebuilt. Rows 0 to 7 come back 50 high while the rest keep their 40,
    // so the bottom of row 7 is 400 and that of row 19 is 400 + 12 * 40 = 880.
    void reloadVisibleCells()
    {
        Rows rows(20);
        UITableView table;
        showLoaded(table, rows, 300);
        const QList<int> before = loadedRows(table);
        const int estimates = rows.estimateCalls;
        UITableViewCellAbstract *old = table.cellAtRow(0);
        rows.real = 50;
        rows.created.clear();
        table.reloadDataForVisibleCells();
        QCOMPARE(loadedRows(table), before);
        // Unchanged, as rows out of view keep the heights they had.
        QCOMPARE(rows.estimateCalls, estimates);
        QVERIFY(table.cellAtRow(0) != old);
        QCOMPARE(table.scrollView()->model()->rowBottoms.at(before.last()), (before.last() + 1) * 50);
        QCOMPARE(table.scrollView()->model()->rowBottoms.at(19), (before.last() + 1) * 50 + (19 - before.last()) * 40);

        rows.count = 4; // fewer rows: the rest leave
        table.reloadDataForVisibleCells();
        QCOMPARE(loadedRows(table), range(0, 3));
        QCOMPARE(table.scrollView()->contentWidget()->layout()->count(), 5);
    }

    void removeRows()
    {
        Rows rows(10, 30, 30);
        UITableView table;
        showLoaded(table, rows, 120);
        const QList<int> before = table.scrollView()->model()->rowBottoms;
        // At height 120 rows 0 to 4 are loaded, so row 2 has a cell and row 5 only a placeholder:
        // one call removes both kinds.
        table.removeCellsAtIndexes({ 2, 5 });
        const QList<int> &after = table.scrollView()->model()->rowBottoms;
        QCOMPARE(after.size(), 8);
        QCOMPARE(table.scrollView()->model()->numberOfRows, 8);
        // Two rows of 30 left above these, so former row 6 with bottom 210 is now row 4 with
        // bottom 150.
        for (int formerRow = 6; formerRow <= 9; ++formerRow)
            QCOMPARE(after.at(formerRow - 2), before.at(formerRow) - 60);
        QCOMPARE(table.scrollView()->contentWidget()->layout()->count(), 9);
        // Cells below a removed row take their new row numbers.
        QCOMPARE(table.cellAtRow(2)->row, 2);
        QVERIFY(table.cellAtRow(2)->y() == 60 || !table.cellAtRow(2)->isVisible());
        table.removeCellsAtIndexes({ 42, -1 }); // out of range: skipped
        QCOMPARE(table.scrollView()->model()->numberOfRows, 8);
    }

    // Drives a cell without a table. A repeated enter leaves the hover flag set, and the middle
    // button selects like any other.
    void cellBase()
    {
        SizedCell cell(20);
        QSignalSpy will(&cell, &UITableViewCellAbstract::willSelect);
        QSignalSpy did(&cell, &UITableViewCellAbstract::didSelect);
        enter(&cell);
        QVERIFY(cell.hovered);
        enter(&cell);
        QVERIFY(cell.hovered);
        leave(&cell);
        QVERIFY(!cell.hovered);
        press(&cell, Qt::MiddleButton);
        release(&cell, Qt::MiddleButton);
        QCOMPARE(will.count(), 1);
        QCOMPARE(did.count(), 1);
        auto *label = new QWidget;
        // The cell becomes the parent of an added view, so both widgets are deleted along with it.
        cell.addSubview(label);
        cell.addSubview(new QWidget);
        QCOMPARE(cell.layout()->count(), 2);
        QCOMPARE(label->parentWidget(), &cell);
    }

    void commonCellText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString thirteen = QStringLiteral("ABCDEFGHIJKLM");
        const QString fourteen = thirteen + QLatin1Char('N');
        QTest::newRow("3 cell, 13 chars") << "cell3" << 0 << thirteen << thirteen;
        // Only column 0 of the three column cell is shortened: past 13 characters it keeps the
        // first 13 and adds three dots. The rows below show that its other columns and the other
        // classes keep the whole text.
        QTest::newRow("3 cell, 14 chars") << "cell3" << 0 << fourteen << thirteen + "...";
        QTest::newRow("4 cell, 14 chars whole") << "cell4" << 0 << fourteen << fourteen;
        QTest::newRow("3 cell, column 1 whole") << "cell3" << 1 << fourteen << fourteen;
        QTest::newRow("3 header whole") << "header3" << 0 << fourteen << fourteen;
        QTest::newRow("5 cell whole") << "cell5" << 0 << fourteen << fourteen;
        // A column outside the valid range is ignored on writing and reads back as an empty
        // string.
        QTest::newRow("3 cell, column 3 ignored") << "cell3" << 3 << fourteen << QString();
        QTest::newRow("4 header, column 4 ignored") << "header4" << 4 << fourteen << QString();
        QTest::newRow("5 header, column -1 ignored") << "header5" << -1 << fourteen << QString();
    }
    void commonCellText()
    {
        QFETCH(QString, kind);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QScopedPointer<QWidget> widget;
        // A generic lambda, so that one body serves all six cell and header classes.
        auto apply = [&](auto *cell) {
            // The scoped pointer takes the cell before the first check, because a failed QCOMPARE
            // returns early and the cell must still be deleted.
            widget.reset(cell);
            cell->setText(column, text);
            QCOMPARE(cell->text(column), shown);
            // The text must not spill into a neighbouring column: the others are empty or still
            // hold their initial "TextLabel".
            for (int c = 0; c < 4; ++c) {
                if (c != column)
                    QVERIFY(cell->text(c).isEmpty() || cell->text(c) == QLatin1String("TextLabel"));
            }
        };
        if (kind == "cell3")
            apply(new UITableViewCellCommon3Column);
        else if (kind == "cell4")
            apply(new UITableViewCellCommon4Column);
        else if (kind == "cell5")
            apply(new UITableViewCellCommon5Column);
        else if (kind == "header3")
            apply(new UITableViewHeaderCommon3Column);
        else if (kind == "header4")
            apply(new UITableViewHeaderCommon4Column);
        else
            apply(new UITableViewHeaderCommon5Column);
    }

    void commonCellSizes()
    {
        UITableViewCellCommon3Column cell3;
        QCOMPARE(cell3.height(), 30);
        QCOMPARE(cell3.maximumHeight(), 30);
        QCOMPARE(cell3.minimumWidth(), 0);
        UITableViewCellCommon5Column cell5;
        QCOMPARE(cell5.height(), 33);
        UITableViewHeaderCommon5Column header5;
        QCOMPARE(header5.size(), QSize(473, 33));
    }

    void fiveColumnCheckBoxes()
    {
        UITableViewCellCommon5Column cell;
        // Set by hand, since no table numbers this cell; the signal carries it as its first
        // argument.
        cell.row = 7;
        QSignalSpy changed(&cell, &UITableViewCellCommon5Column::checkBoxStateChanged);
        press(cell.checkBox(), Qt::RightButton);
        QCOMPARE(changed.count(), 1);
        // The second argument is the Qt::CheckState as a number: 0 is unchecked and 2 is checked.
        QCOMPARE(changed.at(0), (QList<QVariant> { 7, 0 }));
        press(cell.checkBox());
        QCOMPARE(changed.at(1), (QList<QVariant> { 7, 2 }));

        UITableViewHeaderCommon5Column header;
        QSignalSpy all(&header, &UITableViewHeaderCommon5Column::checkBoxStateChanged);
        // Setting the state from code sends no signal; only a press does. The press below clears
        // the box, so the header reports 0.
        header.setChecked(true);
        QCOMPARE(all.count(), 0);
        QVERIFY(header.checkBox()->isChecked());
        press(header.checkBox());
        QCOMPARE(all.count(), 1);
        QCOMPARE(all.at(0).at(0).toInt(), 0);
    }

    void selectedRowIsFilled()
    {
        UITableViewCellCommon3Column cell;
        cell.resize(200, 30);
        QImage plain(cell.size(), QImage::Format_ARGB32);
        plain.fill(Qt::white);
        // Empty render flags leave out the window background and the children, so only what the
        // cell paints itself lands on the white image. An unselected cell must leave the tested
        // pixel white.
        cell.render(&plain, QPoint(), QRegion(), QWidget::RenderFlags());
        cell.selected = true;
        QImage marked(cell.size(), QImage::Format_ARGB32);
        marked.fill(Qt::white);
        cell.render(&marked, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(plain.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(marked.pixelColor(5, 5), QColor(230, 230, 230));
        // The cell is 30 high, so y = 29 is its last pixel row, where a selected cell has a darker
        // line.
        QCOMPARE(marked.pixelColor(5, 29), QColor(179, 179, 179));
    }

    // Defined further down because it needs ReadingRows, which is declared after this class.
    void picture();

private:
    QScopedPointer<TempSettings> m_settings;
};

// A download list look-alike: five columns with check boxes.
class ReadingRows : public QWidget, public UITableViewDelegate {
public:
    UITableView *table;
    int marked = 2;
    ReadingRows()
    {
        setStyleSheet(QStringLiteral("QLabel { color: #501c3b; font: 13px; }"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        table = new UITableView;
        layout->addWidget(table);
        // The widget is its own data source. Setting the delegate asks for the header at once,
        // while rows are left for later.
        table->setDelegate(this);
    }
    int numberOfRows() override { return 40; }
    QWidget *cellForRowAtIndex(int row) override
    {
        auto *cell = new UITableViewCellCommon5Column;
        cell->setText(0, QStringLiteral("Pet %1").arg(row % 4 + 1));
        // The day drops by one every four rows, from 14 to 05 over the 40 rows; row 56 would reach
        // day 00. Row 5 reads day 13, 08:05.
        cell->setText(1,
            QStringLiteral("2026-12-%1 08:%2")
                .arg(14 - row / 4, 2, 10, QLatin1Char('0'))
                .arg(row % 60, 2, 10, QLatin1Char('0')));
        // Spreads the values between 90 and 339 without randomness, so each run draws the same
        // picture. Row 7 gives 90 + 259 % 250 = 99.
        cell->setText(2, QStringLiteral("%1 mg/dL").arg(90 + (row * 37) % 250));
        cell->setText(3, row % 3 == 0 ? QStringLiteral("after meal") : QString());
        cell->setChecked(row % 2 == 0);
        // Marks the row as selected directly on the new cell, so the picture shows a selected row
        // without a click.
        cell->selected = row == marked;
        return cell;
    }
    bool canEditRowAtIndex(int) override { return false; }
    void commitEditRowAtIndex(TableViewEditingStyle, int) override { }
    // Equals the real height of the five column cell, so loading a row shifts nothing below it.
    int heightForRowAtIndex(int) override { return 33; }
    int heightForHeader() override { return 33; }
    QWidget *viewForHeader() override
    {
        auto *header = new UITableViewHeaderCommon5Column;
        header->setText(0, QStringLiteral("Pet"));
        header->setText(1, QStringLiteral("Date and time"));
        header->setText(2, QStringLiteral("Glucose"));
        header->setText(3, QStringLiteral("Memo"));
        return header;
    }
    void didSelectRowAtIndex(int) override { }
    void didDeselectRowAtIndex(int) override { }
};

void tst_Table::picture()
{
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // The selector names the page by its object name, so the background colour is not handed down
    // to the tables inside.
    page.setStyleSheet(QStringLiteral("QWidget#page { background: #faf7f9; }"));
    auto *layout = new QVBoxLayout(&page);
    auto *rows = new ReadingRows;
    layout->addWidget(rows);
    auto *small = new UITableView;
    Rows plain;
    plain.withHeader = true;
    plain.count = 0;
    // Has to come before headerView() below: until a delegate supplies the header, that call
    // returns the scroll view and the cast would give null.
    small->setDelegate(&plain);
    small->setFixedHeight(80);
    auto *header = qobject_cast<UITableViewHeaderCommon3Column *>(small->headerView());
    header->setText(0, QStringLiteral("Insulin"));
    header->setText(1, QStringLiteral("Amount"));
    header->setText(2, QStringLiteral("Unit"));
    layout->addWidget(small);
    page.resize(600, 420);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QApplication::processEvents();
    // The image is not compared with a stored one; the test only requires that the file was
    // written.
    QVERIFY(QFile::exists(savePicture(&page, QStringLiteral("uikit_table.png"))));
}

QTEST_MAIN(tst_Table)
#include "tst_table.moc"
