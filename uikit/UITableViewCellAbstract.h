#pragma once

#include <QWidget>

class QHBoxLayout;

// Base of every row and header widget of the table: the row number, the mark
// set by the owning view, and press and release turned into signals.
class UITableViewCellAbstract : public QWidget {
    Q_OBJECT

public:
    explicit UITableViewCellAbstract(QWidget *parent = nullptr);
    ~UITableViewCellAbstract() override;

    void addSubview(QWidget *view);

    // Written by the table body each time it creates the cell for a row.
    int row = -1;
    // The row's mark, set by the owning view and shown by subclasses.
    bool selected = false;
    bool hovered = false;

signals:
    void willSelect(UITableViewCellAbstract *sender);
    void didSelect(UITableViewCellAbstract *sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *cellLayout = nullptr;
};
