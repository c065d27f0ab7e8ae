/*
 * Declares a table widget whose header and rows come from a UITableViewDelegate and are shown in a
 * UITableScrollView. Rows are addressed by index for lookup, reload and removal.
 */
#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;
class UITableScrollView;
class UITableViewCellAbstract;
class UITableViewDelegate;

// A header row above a lazily loading, vertically scrolling column of rows,
// all asked from the delegate.
class UITableView : public QWidget {
    Q_OBJECT

public:
    explicit UITableView(QWidget *parent = nullptr);
    ~UITableView() override;

    void setDelegate(UITableViewDelegate *delegate);
    void reloadData();
    void reloadDataForVisibleCells();
    UITableViewCellAbstract *cellAtRow(int row) const;
    QList<UITableViewCellAbstract *> visibleCells() const;
    QList<int> visibleCellIndexes() const;
    void reloadCellsAtIndexes(const QList<int> &rows);
    void removeCellsAtIndexes(const QList<int> &rows);
    QWidget *headerView() const;

    UITableScrollView *scrollView() const { return m_scrollView; }

private slots:
    void verticalScrollBarVisibleChanged(int width);

private:
    // Null until setDelegate() is called. The delegate's protected destructor keeps the table from
    // deleting it through this pointer.
    UITableViewDelegate *m_delegate = nullptr;
    UITableScrollView *m_scrollView;
    QVBoxLayout *m_layout;
};
