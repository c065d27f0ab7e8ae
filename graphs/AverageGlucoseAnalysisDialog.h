/*
 * Declares a hover pop-up whose texts, visible rows and colours are set separately, and whose
 * width follows its texts.
 */
#pragma once

#include <QWidget>

namespace Ui {
class AverageGlucoseAnalysisDialog;
}

// The weekly bars' hover pop-up: the weekday's counts over its average and unit.
class AverageGlucoseAnalysisDialog : public QWidget {
    Q_OBJECT
public:
    explicit AverageGlucoseAnalysisDialog(QWidget *parent = nullptr);
    ~AverageGlucoseAnalysisDialog() override;

    void set2RowsString(QString title, QString value, QString unit);
    void setTexts(QString title, QString value, QString unit);
    // The flags mean hidden, not shown.
    void setRowsHidden(bool title, bool value);
    void setColors(QString background, QString text);

    QString titleText() const;
    QString valueText() const;
    QString unitText() const;

public slots:
    bool close();

private:
    Ui::AverageGlucoseAnalysisDialog *ui;
    // The form's own minimum width, which later fixed widths must not replace.
    int m_leastWidth = 0;
};
