/*
 * Fills and styles a small pop-up of a title row above a value with its unit. set2RowsString
 * unhides the rows and passes the texts to setTexts, which also fits the width, so a caller should
 * position the pop-up after that.
 */
#include "AverageGlucoseAnalysisDialog.h"

#include "GraphChart.h"
#include "ui_AverageGlucoseAnalysisDialog.h"

AverageGlucoseAnalysisDialog::AverageGlucoseAnalysisDialog(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AverageGlucoseAnalysisDialog)
{
    ui->setupUi(this);
    // Kept now because setFixedWidth later overwrites the minimum. Without it, one wide text would
    // raise the floor for all later, shorter ones.
    m_leastWidth = minimumWidth();
}

AverageGlucoseAnalysisDialog::~AverageGlucoseAnalysisDialog()
{
    delete ui;
}

void AverageGlucoseAnalysisDialog::set2RowsString(QString title, QString value, QString unit)
{
    // Comes first, since hidden rows take no part in a layout's size and the width is measured in
    // setTexts.
    setRowsHidden(false, false);
    setTexts(title, value, unit);
}

void AverageGlucoseAnalysisDialog::setTexts(QString title, QString value, QString unit)
{
    // Long titles get a tighter line height so two lines fit the row.
    if (title.size() > 18)
        title = QStringLiteral("<div style=\"line-height:%1%; display:table-cell; vertical-align:middle; \">%2</div>")
                    .arg(60)
                    .arg(title);
    ui->label1->setText(title);
    ui->label2->setText(value);
    ui->UnitLabel->setText(unit);
    // The form's width is the least; an average with its unit that needs more
    // widens the pop-up rather than being cut.
    setFixedWidth(GraphChart::popupWidth(this, m_leastWidth, { ui->widget }));
}

// True hides. The unit has no flag of its own and follows the value.
void AverageGlucoseAnalysisDialog::setRowsHidden(bool title, bool value)
{
    ui->label1->setHidden(title);
    ui->label2->setHidden(value);
    ui->UnitLabel->setHidden(value);
}

// The background colour also paints the border, so the title row and the frame match.
void AverageGlucoseAnalysisDialog::setColors(QString background, QString text)
{
    ui->label1->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2; font: bold 18px; font-family: 'Arial Unicode MS'")
            .arg(background, text));
    ui->borderWidget->setStyleSheet(
        QStringLiteral("border:3px solid; border-color:%1; border-radius: 9px;").arg(background));
}

// For a title of 19 characters or more this returns the text with its HTML wrapper.
QString AverageGlucoseAnalysisDialog::titleText() const
{
    return ui->label1->text();
}
QString AverageGlucoseAnalysisDialog::valueText() const
{
    return ui->label2->text();
}
QString AverageGlucoseAnalysisDialog::unitText() const
{
    return ui->UnitLabel->text();
}

bool AverageGlucoseAnalysisDialog::close()
{
    return QWidget::close();
}
