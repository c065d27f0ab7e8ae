/*
 * Keeps a scrolling column of rows in which only some rows own a cell widget. The content layout
 * holds one item per row, in row order, followed by one expanding spacer; item i is the cell or
 * the placeholder of row i, and rowBottoms holds the matching running bottom edges. reloadData
 * asks the delegate for estimates, lays out placeholders and loads the first rows. Scrolling and
 * resizing then ask the model which rows the band needs and hand them to loadRow, which corrects
 * the geometry to the real height. Layout, rowBottoms, loadedCells and the cells' row numbers must
 * change together.
 */
#include "UITableScrollView.h"

#include "UITableViewCellAbstract.h"
#include "UITableViewDelegate.h"

#include <QDebug>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

UITableScrollArea::UITableScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
}

void UITableScrollArea::scrollContentsBy(int dx, int dy)
{
    // Qt passes a negative dy when the view moves down, so subtracting it makes the offset grow: a
    // dy of -30 adds 30. The signal goes out after the base call, when the content has already
    // moved and verticalOffset reads the new place.
    contentOffset.rx() -= dx;
    contentOffset.ry() -= dy;
    QScrollArea::scrollContentsBy(dx, dy);
    emit contentOffsetChanged(contentOffset);
}

UITableScrollViewModel::UITableScrollViewModel(QObject *parent)
    : QObject(parent)
{
}

// Extends the block of loaded rows both ways, taking the rows between minRow and maxRow as loaded.
// With rows 50 high, rows 5 to 7 loaded, offset 150 and height 300, it goes up to row 3, whose
// bottom 200 is past 150, and down to row 9, whose top is 450, and returns 4, 3, 8, 9.
QList<int> UITableScrollViewModel::loadableCellIndexes(int offset, int height) const
{
    QList<int> rows;
    const int count = qMin(numberOfRows, rowBottoms.size());
    int minRow = -1;
    int maxRow = -1;
    for (const UITableViewCellAbstract *cell : loadedCells) {
        minRow = minRow < 0 ? cell->row : qMin(minRow, cell->row);
        maxRow = qMax(maxRow, cell->row);
    }
    int from;
    if (!loadedCells.isEmpty() && maxRow > 0) {
        for (int row = qMin(minRow, count) - 1; row >= 0; --row) {
            if (rowBottoms.at(row) > offset)
                rows.append(row);
            else
                break;
        }
        from = maxRow + 1;
    } else {
        // With no cell, or row 0 alone, the search starts at the first row reaching below the
        // offset. Row 0 may then be listed although it is loaded, so the callers check cellAtRow
        // first.
        from = 0;
        while (from < count && rowBottoms.at(from) <= offset)
            ++from;
    }
    for (int row = from; row < count; ++row) {
        if (rowTop(row) <= offset + height)
            rows.append(row);
        else
            break;
    }
    qDebug() << "height =" << height << "reload indexes" << rows << "loaded cells" << loadedCells.size();
    return rows;
}

UITableScrollView::UITableScrollView(QWidget *parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    m_model = new UITableScrollViewModel;

    m_scrollArea = new UITableScrollArea;
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(m_verticalScrollBarPolicy);
    m_scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    m_scrollArea->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFrameShadow(QFrame::Plain);
    m_scrollArea->setLineWidth(0);

    m_contentWidget = new QWidget;
    m_scrollArea->setWidget(m_contentWidget);
    m_scrollArea->setWidgetResizable(true);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_contentWidget->setLayout(m_contentLayout);
    // Has to stay last in the layout: it soaks up spare height below a short table, and the code
    // relies on count() - 1 being the number of row items.
    m_contentLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));

    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_scrollArea);
    setLayout(outer);

    QScroller::grabGesture(m_scrollArea->viewport(), QScroller::TouchGesture);

    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        &UITableScrollView::verticalScrollbarRangeChanged);
    connect(m_scrollArea, &UITableScrollArea::contentOffsetChanged, this, &UITableScrollView::contentOffsetChanged);
}

UITableScrollView::~UITableScrollView()
{
    delete m_model;
}

void UITableScrollView::setDelegate(UITableViewDelegate *delegate)
{
    if (delegate != m_delegate)
        m_delegate = delegate;
}

int UITableScrollView::verticalOffset() const
{
    return qAbs(m_contentWidget->y());
}

void UITableScrollView::disposeItem(QLayoutItem *item)
{
    if (!item)
        return;
    if (QWidget *widget = item->widget()) {
        // The cell may be the one whose press or release handler is running
        // further up the stack: take it out of sight now, delete it later.
        widget->hide();
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
        widget->deleteLater();
    }
    // Deleting a layout item does not delete its widget, which is why the cell needs its own
    // deleteLater.
    delete item;
}

void UITableScrollView::insertPlaceholder(int position, int height)
{
    m_contentLayout->insertItem(position, new SpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

bool UITableScrollView::isPlaceholderAt(int position) const
{
    QLayoutItem *item = m_contentLayout->itemAt(position);
    return item && !item->widget();
}

void UITableScrollView::loadRow(int row)
{
    if (!m_delegate || row < 0 || row >= m_model->rowBottoms.size())
        return;
    // Whatever holds the row's place goes first, so a caller reloading a row must already have
    // removed its old cell from loadedCells. Until the insertion below, the layout is one item
    // short, also while the delegate builds the cell.
    disposeItem(m_contentLayout->takeAt(row));

    QWidget *widget = m_delegate->cellForRowAtIndex(row);
    auto *cell = qobject_cast<UITableViewCellAbstract *>(widget);
    if (!cell) {
        // Nothing usable for this row: it stays an empty row of its height.
        if (widget) {
            qWarning() << "row" << row << "is not a table cell:" << widget;
            delete widget;
        }
        insertPlaceholder(row, m_model->rowHeight(row));
        return;
    }
    cell->row = row;
    m_model->loadedCells.append(cell);

    // The delegate's cell must arrive with its height set. If the bottoms are 50, 100, 150 and the
    // cell of row 1 is 70 high, its bottom becomes 120 and the difference of 20 moves the next one
    // to 170.
    const int height = cell->height();
    QList<int> &bottoms = m_model->rowBottoms;
    const int newBottom = m_model->rowTop(row) + height;
    const int diff = newBottom - bottoms.at(row);
    bottoms[row] = newBottom;
    if (diff != 0) {
        for (int i = row + 1; i < bottoms.size(); ++i)
            bottoms[i] += diff;
    }
    // Pin the cell to the height its row was measured with, so the layout
    // places every row where the geometry says it is.
    cell->setFixedHeight(height);
    m_contentLayout->insertWidget(row, cell);
    connect(cell, &UITableViewCellAbstract::willSelect, this, &UITableScrollView::willSelect);
    connect(cell, &UITableViewCellAbstract::didSelect, this, &UITableScrollView::didSelect);
}

// Swaps the cell for a placeholder of the row's height, so the rows below stay where they are. A
// row number outside the geometry gets height 0.
void UITableScrollView::unloadRow(UITableViewCellAbstract *cell)
{
    const int row = cell->row;
    m_model->loadedCells.removeAll(cell);
    const int position = m_contentLayout->indexOf(cell);
    if (position < 0)
        return;
    disposeItem(m_contentLayout->takeAt(position));
    insertPlaceholder(position, row >= 0 && row < m_model->rowBottoms.size() ? m_model->rowHeight(row) : 0);
}

void UITableScrollView::verticalScrollbarRangeChanged(int min, int max)
{
    const int width = (min != 0 || max != 0) ? m_scrollArea->verticalScrollBar()->sizeHint().width() : 0;
    emit verticalScrollBarVisibleChanged(width);
}

void UITableScrollView::reloadData()
{
    if (!m_delegate)
        return;
    setUpdatesEnabled(false);
    const int n = qMax(0, m_delegate->numberOfRows());
    m_model->rowBottoms.clear();
    m_model->loadedCells.clear();
    m_model->numberOfRows = n;

    if (m_verticalScrollBarPolicy == Qt::ScrollBarAsNeeded) {
        if (n == 0)
            m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        else if (m_scrollArea->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
            m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    verticalScrollbarRangeChanged(bar->minimum(), bar->maximum());

    while (m_contentLayout->count() > 1)
        disposeItem(m_contentLayout->takeAt(0));

    // Blocked so that the jump to the top does not call contentOffsetChanged in the middle of the
    // rebuild.
    m_scrollArea->blockSignals(true);
    m_scrollArea->ensureVisible(0, 0, 0, 0);
    m_scrollArea->blockSignals(false);

    QList<int> estimates;
    estimates.reserve(n);
    int bottom = 0;
    // The whole geometry has to exist before loadRow runs, since that shifts the bottoms of later
    // rows. Estimates of 40, 60 and 50 give 40, 100 and 150.
    for (int row = 0; row < n; ++row) {
        const int estimate = qMax(0, m_delegate->heightForRowAtIndex(row));
        estimates.append(estimate);
        bottom += estimate;
        m_model->rowBottoms.append(bottom);
    }
    for (int row = 0; row < n; ++row)
        insertPlaceholder(row, estimates.at(row));

    const int areaHeight = m_scrollArea->height();
    int sum = 0;
    for (int row = 0; row < n; ++row) {
        if (!isPlaceholderAt(row))
            continue;
        loadRow(row);
        if (UITableViewCellAbstract *cell = cellAtRow(row))
            sum += cell->height();
        // Real cell heights decide when to stop: with an area of 100 and cells of 40 the sums are
        // 40, 80 and 120, so three rows load. A row without a cell adds nothing.
        if (sum > areaHeight)
            break;
    }
    setUpdatesEnabled(true);
}

// Rebuilds the loaded cells, whether in the band or not, and jumps to the top only if rows were
// added; rows without a cell keep their old heights.
void UITableScrollView::reloadDataForVisibleCells()
{
    if (!m_delegate)
        return;
    const int n = qMax(0, m_delegate->numberOfRows());
    if (n > m_model->rowBottoms.size()) {
        // Rows were added: there are no placeholders for them, so rebuild.
        reloadData();
        return;
    }
    m_model->numberOfRows = n;
    while (m_model->rowBottoms.size() > n)
        m_model->rowBottoms.removeLast();
    // Rows past the new end leave the layout altogether.
    while (m_contentLayout->count() - 1 > n)
        disposeItem(m_contentLayout->takeAt(n));

    // loadRow appends to loadedCells, so the numbers are collected and the list emptied first.
    // Cells disposed of just above can still be read, because deleteLater only schedules their
    // end.
    QList<int> rows;
    for (const UITableViewCellAbstract *cell : qAsConst(m_model->loadedCells))
        rows.append(cell->row);
    m_model->loadedCells.clear();
    qDebug() << "reload rows" << rows;
    for (int row : qAsConst(rows)) {
        if (row < n)
            loadRow(row);
    }
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    verticalScrollbarRangeChanged(bar->minimum(), bar->maximum());
}

UITableViewCellAbstract *UITableScrollView::cellAtRow(int row) const
{
    for (UITableViewCellAbstract *cell : m_model->loadedCells) {
        if (cell->row == row)
            return cell;
    }
    return nullptr;
}

QList<UITableViewCellAbstract *> UITableScrollView::visibleCells() const
{
    const int offset = verticalOffset();
    const int height = m_scrollArea->height();
    qDebug() << "offset" << offset << "height" << height;
    QList<UITableViewCellAbstract *> cells;
    for (UITableViewCellAbstract *cell : m_model->loadedCells) {
        if (cell->row < 0 || cell->row >= m_model->rowBottoms.size())
            continue;
        // Either edge inside the band is enough, limits included: at offset 100 a row from 50 to
        // 100 still counts.
        if (isInBand(m_model->rowBottoms.at(cell->row), offset, height)
            || isInBand(m_model->rowTop(cell->row), offset, height))
            cells.append(cell);
    }
    return cells;
}

QList<int> UITableScrollView::visibleCellIndexes() const
{
    QList<int> rows;
    const QList<UITableViewCellAbstract *> cells = visibleCells();
    for (const UITableViewCellAbstract *cell : cells)
        rows.append(cell->row);
    return rows;
}

void UITableScrollView::reloadCellsAtIndexes(const QList<int> &rows)
{
    QList<UITableViewCellAbstract *> found;
    for (UITableViewCellAbstract *cell : qAsConst(m_model->loadedCells)) {
        if (rows.contains(cell->row))
            found.append(cell);
    }
    for (UITableViewCellAbstract *cell : qAsConst(found)) {
        if (cell->row < m_model->numberOfRows) {
            m_model->loadedCells.removeAll(cell);
            loadRow(cell->row);
        } else {
            unloadRow(cell);
        }
    }
}

// The rows must be ascending and free of duplicates: going backwards, 5 is removed before 2, so no
// pending number has shifted yet.
void UITableScrollView::removeCellsAtIndexes(const QList<int> &rows)
{
    for (int i = m_model->loadedCells.size() - 1; i >= 0; --i) {
        if (rows.contains(m_model->loadedCells.at(i)->row))
            m_model->loadedCells.removeAt(i);
    }
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows.at(i);
        if (row < 0 || row >= m_contentLayout->count() - 1 || row >= m_model->rowBottoms.size())
            continue;
        // Read before the removal, since it depends on the row's entry. Bottoms of 50, 100, 150
        // without row 1 become 50, 100.
        const int height = m_model->rowHeight(row);
        m_model->rowBottoms.removeAt(row);
        for (int j = row; j < m_model->rowBottoms.size(); ++j)
            m_model->rowBottoms[j] -= height;
        if (m_model->numberOfRows > 0)
            --m_model->numberOfRows;
        disposeItem(m_contentLayout->takeAt(row));
        // The rows below move up one position; their numbers follow.
        for (UITableViewCellAbstract *cell : qAsConst(m_model->loadedCells)) {
            if (cell->row > row)
                --cell->row;
        }
    }
}

void UITableScrollView::willSelect(UITableViewCellAbstract *) { }

void UITableScrollView::didSelect(UITableViewCellAbstract *cell)
{
    // Passes the cell's number as it is now, which removals above it may have lowered.
    if (m_delegate && cell)
        m_delegate->didSelectRowAtIndex(cell->row);
}

void UITableScrollView::contentOffsetChanged(QPoint offset)
{
    if (offset.y() == m_lastContentOffsetY)
        return;
    qDebug() << offset;
    qDebug() << m_contentWidget->geometry();
    // The offset argument only tells vertical from sideways movement; the band comes from the
    // content's real position. Cells that leave the band stay loaded here, and
    // refreshCellsForOffset is what unloads them.
    const QList<int> rows = m_model->loadableCellIndexes(verticalOffset(), m_scrollArea->height());
    for (int row : rows) {
        if (!cellAtRow(row))
            loadRow(row);
    }
    m_lastContentOffsetY = offset.y();
}

void UITableScrollView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While the table has no rows, showing it asks the delegate again; a filled one keeps its
    // cells.
    if (m_model->rowBottoms.size() != m_model->numberOfRows || m_model->numberOfRows == 0)
        reloadData();
}

void UITableScrollView::resizeEvent(QResizeEvent *event)
{
    m_scrollArea->resize(event->size());
    refreshCellsForOffset(verticalOffset());
}

void UITableScrollView::refreshCellsForOffset(int offset)
{
    const int limit = offset + m_scrollArea->height();
    const QList<UITableViewCellAbstract *> cells = m_model->loadedCells;
    for (UITableViewCellAbstract *cell : cells) {
        if (cell->row < 0 || cell->row >= m_model->rowBottoms.size())
            continue;
        const int bottom = m_model->rowBottoms.at(cell->row);
        const int top = m_model->rowTop(cell->row);
        const bool bottomOutside = bottom < offset || bottom > limit;
        const bool topOutside = top < offset || top > limit;
        // With offset 200 and height 300 a row from 100 to 150 loses its cell; one from 150 to 200
        // touches the band and keeps it.
        if (bottomOutside && topOutside)
            unloadRow(cell);
    }
    const QList<int> rows = m_model->loadableCellIndexes(offset, m_scrollArea->height());
    for (int row : rows) {
        if (!cellAtRow(row))
            loadRow(row);
    }
}
