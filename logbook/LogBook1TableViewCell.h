#pragma once

#include "ReadingRecords.h"
#include "uikit/UITableViewCellAbstract.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;

// One slot cell of the logbook grid: a reading's value in its colour, its
// time and the marks of the reading.
class LogBook1ColumnView : public QWidget {
    Q_OBJECT

public:
    explicit LogBook1ColumnView(QWidget *parent = nullptr);
    ~LogBook1ColumnView() override;

    void setValue(const QString &text, const QString &colour);
    void setTime(const QString &text);

    int column = 0;
    int row = 0;

    QLabel *valueLabel;
    QLabel *timeLabel;
    QLabel *ketoneLabel;
    QLabel *csLabel;
    QLabel *memoLabel;
    QLabel *manualLabel;
    QLabel *insulinLabel;

signals:
    void onClicked(int row, int column);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// One day of the logbook grid: the date and five slot columns, split into
// sub-rows where a slot holds several readings.
class LogBook1TableViewCell : public UITableViewCellAbstract {
    Q_OBJECT

public:
    LogBook1TableViewCell(int subRowCount, QWidget *parent = nullptr);
    ~LogBook1TableViewCell() override;

    // Height of one sub-row: 50 until the first row of the process is built,
    // then 60, or more where the interface's font needs more for a reading.
    static int rowHeightUnit();

    void setDate(const QString &text);
    void setReading(const GlucoseReading &reading, const QString &colour, int row, int column);

    LogBook1ColumnView *slotCell(int row, int column) const;
    QLabel *dateLabel() const { return m_dateLabel; }
    int subRowCount() const { return m_subRowCount; }

signals:
    void onClickedAtIndex(int index, int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onColumnClicked(int row, int column);

private:
    QString m_timeFormat;
    int m_subRowCount;
    QLabel *m_dateLabel;
    QGridLayout *m_grid;
};
