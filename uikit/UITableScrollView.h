#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QScrollArea>
#include <QSpacerItem>
#include <QWidget>

class QVBoxLayout;
class UITableViewCellAbstract;
class UITableViewDelegate;

// Reports every scroll step with the new content offset.
class UITableScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit UITableScrollArea(QWidget *parent = nullptr);

    QPoint contentOffset;

signals:
    void contentOffsetChanged(QPoint offset);

protected:
    void scrollContentsBy(int dx, int dy) override;
};

// Row geometry and the cells that exist now.
class UITableScrollViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int numberOfRows MEMBER numberOfRows)

public:
    explicit UITableScrollViewModel(QObject *parent = nullptr);

    // Rows to load for the band from offset to offset + height.
    QList<int> loadableCellIndexes(int offset, int height) const;
    int rowTop(int row) const { return row > 0 ? rowBottoms.at(row - 1) : 0; }
    int rowHeight(int row) const { return rowBottoms.at(row) - rowTop(row); }

    QList<int> rowBottoms;
    QList<UITableViewCellAbstract *> loadedCells;
    int numberOfRows = 0;
};

// The placeholder of a row that has no cell.
class SpacerItem : public QSpacerItem {
public:
    using QSpacerItem::QSpacerItem;
};

// The scrolling body of UITableView: rows get widgets only when they come
// into the visible band; the others are placeholders of the row's height.
class UITableScrollView : public QWidget {
    Q_OBJECT

public:
    explicit UITableScrollView(QWidget *parent = nullptr);
    ~UITableScrollView() override;

    void setDelegate(UITableViewDelegate *delegate);
    UITableViewDelegate *delegate() const { return m_delegate; }

    void reloadData();
    void reloadDataForVisibleCells();
    UITableViewCellAbstract *cellAtRow(int row) const;
    QList<UITableViewCellAbstract *> visibleCells() const;
    QList<int> visibleCellIndexes() const;
    void reloadCellsAtIndexes(const QList<int> &rows);
    void removeCellsAtIndexes(const QList<int> &rows);
    void refreshCellsForOffset(int offset);

    UITableScrollArea *scrollArea() const { return m_scrollArea; }
    UITableScrollViewModel *model() const { return m_model; }
    QWidget *contentWidget() const { return m_contentWidget; }
    int verticalOffset() const;

signals:
    void verticalScrollBarVisibleChanged(int width);

public slots:
    void verticalScrollbarRangeChanged(int min, int max);
    void willSelect(UITableViewCellAbstract *cell);
    void didSelect(UITableViewCellAbstract *cell);

private slots:
    void contentOffsetChanged(QPoint offset);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadRow(int row);
    void unloadRow(UITableViewCellAbstract *cell);
    void disposeItem(QLayoutItem *item);
    void insertPlaceholder(int position, int height);
    bool isPlaceholderAt(int position) const;
    bool isInBand(int y, int offset, int height) const { return y >= offset && y <= offset + height; }

    UITableViewDelegate *m_delegate = nullptr;
    QVBoxLayout *m_contentLayout;
    UITableScrollArea *m_scrollArea;
    UITableScrollViewModel *m_model;
    QWidget *m_contentWidget;
    Qt::ScrollBarPolicy m_verticalScrollBarPolicy = Qt::ScrollBarAsNeeded;
    int m_lastContentOffsetY = 0;
};
