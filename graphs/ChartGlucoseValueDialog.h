#pragma once

#include <QWidget>
#include <climits>

namespace Ui {
class ChartGlucoseValueDialog;
}

// The hover pop-up of the line and scatter graphs: a coloured title row, the
// value with its unit and a grey bottom row inside a rounded border.
class ChartGlucoseValueDialog : public QWidget {
    Q_OBJECT
public:
    explicit ChartGlucoseValueDialog(QWidget *parent = nullptr);
    ~ChartGlucoseValueDialog() override;

    void set3RowsString(QString title, QString value, QString unit, QString bottomText, QString color);
    void set2RowsString(QString title, QString value, QString unit);
    void setTexts(QString title, QString value, QString unit, QString bottomText);
    void setRowsHidden(bool title, bool value, bool bottom);
    void setColor(QString color);

    QString titleText() const;
    QString valueText() const;
    QString unitText() const;
    QString bottomText() const;
    QString colorStyle() const;

    // Index, in the hovered series, of the point shown; INT_MAX when none.
    int currentIndex = INT_MAX;

public slots:
    bool close();

private:
    void fitWidth();
    void fitTitle();
    Ui::ChartGlucoseValueDialog *ui;
    int m_leastWidth = 0;
};
