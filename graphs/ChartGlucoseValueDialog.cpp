#include "ChartGlucoseValueDialog.h"

#include "GraphChart.h"
#include "app/Settings.h"
#include "ui_ChartGlucoseValueDialog.h"

#include <QDebug>
#include <QRegularExpression>

ChartGlucoseValueDialog::ChartGlucoseValueDialog(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ChartGlucoseValueDialog)
{
    ui->setupUi(this);
    m_leastWidth = minimumWidth();
}

ChartGlucoseValueDialog::~ChartGlucoseValueDialog()
{
    qDebug() << "value pop-up destroyed";
    delete ui;
}

void ChartGlucoseValueDialog::set3RowsString(
    QString title, QString value, QString unit, QString bottomText, QString color)
{
    setTexts(title, value, unit, bottomText);
    qDebug() << title << value << unit << bottomText << color;
    setColor(color);
    fitWidth();
    fitTitle();
}

// The form's width is the least; a value with its unit, or a bottom line, that
// needs more (a wider font than the form was drawn for, "13.9 mmol/L") widens
// the pop-up rather than being cut.
void ChartGlucoseValueDialog::fitWidth()
{
    setFixedWidth(GraphChart::popupWidth(this, m_leastWidth, { ui->widget, ui->label3 }));
}

// A title word wider than the pop-up (a date, a long caption) gets a smaller
// type instead of being cut.
void ChartGlucoseValueDialog::fitTitle()
{
    const int room = width() - 2 * 6;
    QFont font = ui->label1->font();
    int size = 17;
    auto widest = [&] {
        const QFontMetrics metrics(font);
        int w = 0;
        for (const QString &word : ui->label1->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            w = qMax(w, metrics.horizontalAdvance(word));
        return w;
    };
    font.setPixelSize(size);
    while (size > 11 && widest() > room)
        font.setPixelSize(--size);
    if (size < 17)
        ui->label1->setStyleSheet(ui->label1->styleSheet() + QStringLiteral(" font-size: %1px;").arg(size));
}

void ChartGlucoseValueDialog::set2RowsString(QString title, QString value, QString unit)
{
    setRowsHidden(false, false, true);
    setTexts(title, value, unit, QString());
}

void ChartGlucoseValueDialog::setTexts(QString title, QString value, QString unit, QString bottomText)
{
    ui->label1->setText(title);
    // "Hi" and "Lo" are no amounts: they read the same in either unit, and
    // alone ("Hi mg/dL" would pass for a figure).
    const bool mark = value == QLatin1String("Hi") || value == QLatin1String("Lo");
    if (unit == QLatin1String("mg/dL") || mark)
        ui->label2->setText(value);
    else
        ui->label2->setText(QString::asprintf("%.1f", value.toDouble()));
    ui->UnitLabel->setText(mark ? QString() : unit);
    // Alone, the mark takes the row's middle.
    ui->UnitLabel->setHidden(mark || ui->label2->isHidden());
    ui->label2->setAlignment(mark ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    ui->label3->setText(bottomText);
}

void ChartGlucoseValueDialog::setRowsHidden(bool title, bool value, bool bottom)
{
    ui->label1->setHidden(title);
    ui->label2->setHidden(value);
    ui->UnitLabel->setHidden(value);
    ui->label3->setHidden(bottom);
}

void ChartGlucoseValueDialog::setColor(QString color)
{
    ui->borderWidget->setStyleSheet(
        QStringLiteral("border: 3px solid; border-radius: 9px; border-color: %1;").arg(color));
    ui->label1->setStyleSheet(QStringLiteral("background-color: %1; color: rgb(255, 255, 255); font: bold 17px; "
                                             "font-family: %2;")
                                  .arg(color, Settings::instance()->fontFamily()));
}

QString ChartGlucoseValueDialog::titleText() const
{
    return ui->label1->text();
}
QString ChartGlucoseValueDialog::valueText() const
{
    return ui->label2->text();
}
QString ChartGlucoseValueDialog::unitText() const
{
    return ui->UnitLabel->text();
}
QString ChartGlucoseValueDialog::bottomText() const
{
    return ui->label3->text();
}
QString ChartGlucoseValueDialog::colorStyle() const
{
    return ui->borderWidget->styleSheet();
}

bool ChartGlucoseValueDialog::close()
{
    currentIndex = INT_MAX;
    return QWidget::close();
}
