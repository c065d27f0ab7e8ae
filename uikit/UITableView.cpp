/*
 * Stacks an optional header above a scrolling table body and forwards the table calls to that
 * body. setDelegate hands the delegate to the scroll view and asks it for the header; the rows are
 * fetched by the scroll view itself. In return the scroll view reports the width its scroll bar
 * takes, and the header's right margin follows it.
 */
#include "UITableView.h"

#include "UITableScrollView.h"
#include "UITableViewDelegate.h"

#include <QLayout>
#include <QVBoxLayout>

UITableView::UITableView(QWidget *parent)
    : QWidget(parent)
{
    // Created without a parent; setLayout below makes this widget its parent and so its owner.
    m_scrollView = new UITableScrollView(nullptr);
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_scrollView);
    setLayout(m_layout);
    setStyleSheet(QStringLiteral("background-color: rgb(241, 241, 241);"));
    // A QWidget subclass paints its style-sheet background only when asked.
    setAttribute(Qt::WA_StyledBackground);
    connect(m_scrollView, &UITableScrollView::verticalScrollBarVisibleChanged, this,
        &UITableView::verticalScrollBarVisibleChanged);
}

UITableView::~UITableView() = default;

void UITableView::setDelegate(UITableViewDelegate *delegate)
{
    if (delegate == m_delegate)
        return;
    // No reload happens here, so a filled table keeps its rows until reloadData is called.
    m_delegate = delegate;
    m_scrollView->setDelegate(delegate);
    if (!delegate)
        return;
    // Position 0 puts the header above the scroll view, and the layout makes this widget its
    // parent.
    if (QWidget *header = delegate->viewForHeader())
        m_layout->insertWidget(0, header);
}

void UITableView::reloadData()
{
    m_scrollView->reloadData();
}

void UITableView::reloadDataForVisibleCells()
{
    m_scrollView->reloadDataForVisibleCells();
}

UITableViewCellAbstract *UITableView::cellAtRow(int row) const
{
    return m_scrollView->cellAtRow(row);
}

QList<UITableViewCellAbstract *> UITableView::visibleCells() const
{
    return m_scrollView->visibleCells();
}

QList<int> UITableView::visibleCellIndexes() const
{
    return m_scrollView->visibleCellIndexes();
}

void UITableView::reloadCellsAtIndexes(const QList<int> &rows)
{
    m_scrollView->reloadCellsAtIndexes(rows);
}

void UITableView::removeCellsAtIndexes(const QList<int> &rows)
{
    m_scrollView->removeCellsAtIndexes(rows);
}

QWidget *UITableView::headerView() const
{
    QLayoutItem *item = m_layout->itemAt(0);
    return item ? item->widget() : nullptr;
}

void UITableView::verticalScrollBarVisibleChanged(int width)
{
    // The header's last column ends where the scroll bar begins.
    QWidget *top = headerView();
    if (!top || !top->layout())
        return;
    // Only the right margin is replaced: 14 for a bar 14 wide, 0 when there is nothing to scroll.
    QMargins margins = top->layout()->contentsMargins();
    margins.setRight(width);
    top->layout()->setContentsMargins(margins);
}
