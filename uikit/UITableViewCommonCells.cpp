/*
 * Builds and paints ready-made table rows and headers of three, four or five columns. Each
 * concrete class sets up its form, then hands the column layout and text labels to setColumns() of
 * the shared base, whose text, width and painting code works on them from then on. The five-column
 * classes add a check box and pass its changes on as signals.
 */
#include "UITableViewCommonCells.h"

#include "ElidingLabel.h"
#include "UiCheckBox.h"
#include "ui_UITableViewCellCommon3Column.h"
#include "ui_UITableViewCellCommon4Column.h"
#include "ui_UITableViewCellCommon5Column.h"
#include "ui_UITableViewHeaderCommon3Column.h"
#include "ui_UITableViewHeaderCommon4Column.h"
#include "ui_UITableViewHeaderCommon5Column.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

static const QColor kGridColor(179, 179, 179);

UITableViewCommonColumns::UITableViewCommonColumns(QWidget *parent, bool header, bool shortenFirstColumn)
    : UITableViewCellAbstract(parent)
    , m_header(header)
    , m_shortenFirstColumn(shortenFirstColumn)
{
}

// Must follow setupUi(): the labels exist only from then on, and height() is then the form's
// height, pinned here as minimum and maximum.
void UITableViewCommonColumns::setColumns(QBoxLayout *columns, const QList<QLabel *> &labels)
{
    m_columns = columns;
    m_labels = labels;
    // Rows show names, insulin names and file texts: as they stand, never as markup.
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
    // The form fixes the height; the width follows the table.
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
}

// A column outside the list, negative ones included, is ignored. With shortening on, a
// first-column text of 14 characters keeps its first 13 and gains three dots, while one of 13
// stays whole; text() then returns the shortened form.
void UITableViewCommonColumns::setText(int column, const QString &text)
{
    QLabel *label = m_labels.value(column, nullptr);
    if (!label)
        return;
    if (column == 0 && m_shortenFirstColumn && text.length() > 13)
        label->setText(text.left(13) + QStringLiteral("..."));
    else
        label->setText(text);
}

QString UITableViewCommonColumns::text(int column) const
{
    QLabel *label = m_labels.value(column, nullptr);
    return label ? label->text() : QString();
}

// The Ignored policy takes the label's own size hint out of the reckoning, so the stretch factors
// divide the width: shares 2, 1, 1 over 400 pixels of columns give 200, 100 and 100, unless a
// minimum width intervenes. Surplus shares or labels are left alone.
void UITableViewCommonColumns::setColumnShares(const QList<int> &shares)
{
    if (!m_columns)
        return;
    for (int i = 0; i < shares.size() && i < m_labels.size(); ++i) {
        QLabel *label = m_labels.at(i);
        QSizePolicy policy = label->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
        m_columns->setStretchFactor(label, shares.at(i));
    }
}

// Columns set to Ignored lose their text-based minimum, so this explicit one is what stops them
// from shrinking to nothing.
void UITableViewCommonColumns::setColumnMinimumWidths(const QList<int> &widths)
{
    for (int i = 0; i < widths.size() && i < m_labels.size(); ++i)
        m_labels.at(i)->setMinimumWidth(widths.at(i));
}

QString UITableViewCommonColumns::shownText(int column) const
{
    if (auto *eliding = qobject_cast<ElidingLabel *>(m_labels.value(column, nullptr)))
        return eliding->shownText();
    return text(column);
}

// Rows draw just their bottom edge, so stacked rows share one line; the header adds a top edge of
// its own. The mark is read from selected, a plain field, so whoever changes it must also call
// update().
void UITableViewCommonColumns::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (m_header)
        p.fillRect(r, QColor(212, 212, 212));
    else if (selected)
        p.fillRect(r, QColor(230, 230, 230));
    p.setPen(QPen(kGridColor, 1));
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    if (m_header)
        p.drawLine(0, 0, r.width() - 1, 0);
    if (!m_columns)
        return;
    // Starts at 1 since the first column needs no line on its left; spacers and nested layouts
    // have no widget and are skipped.
    for (int k = 1; k < m_columns->count(); ++k) {
        const QWidget *column = m_columns->itemAt(k)->widget();
        if (!column)
            continue;
        const QRect g = column->geometry();
        p.drawLine(g.left(), g.top(), g.left(), g.bottom());
    }
}

UITableViewCellCommon3Column::UITableViewCellCommon3Column(QWidget *parent)
    : UITableViewCommonColumns(parent, false, true)
    , ui(new Ui::UITableViewCellCommon3Column)
{
    ui->setupUi(this);
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2 });
}

UITableViewCellCommon3Column::~UITableViewCellCommon3Column()
{
    // Frees just the struct of pointers; the widgets it names are children of this cell and go
    // with QWidget.
    delete ui;
}

UITableViewHeaderCommon3Column::UITableViewHeaderCommon3Column(QWidget *parent)
    : UITableViewCommonColumns(parent, true, false)
    , ui(new Ui::UITableViewHeaderCommon3Column)
{
    ui->setupUi(this);
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2 });
}

UITableViewHeaderCommon3Column::~UITableViewHeaderCommon3Column()
{
    delete ui;
}

// Its columns fit their texts to their widths, so names stay whole until drawn.
UITableViewCellCommon4Column::UITableViewCellCommon4Column(QWidget *parent)
    : UITableViewCommonColumns(parent, false, false)
    , ui(new Ui::UITableViewCellCommon4Column)
{
    ui->setupUi(this);
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2, ui->label3 });
}

UITableViewCellCommon4Column::~UITableViewCellCommon4Column()
{
    delete ui;
}

UITableViewHeaderCommon4Column::UITableViewHeaderCommon4Column(QWidget *parent)
    : UITableViewCommonColumns(parent, true, false)
    , ui(new Ui::UITableViewHeaderCommon4Column)
{
    ui->setupUi(this);
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2, ui->label3 });
}

UITableViewHeaderCommon4Column::~UITableViewHeaderCommon4Column()
{
    delete ui;
}

UITableViewCellCommon5Column::UITableViewCellCommon5Column(QWidget *parent)
    : UITableViewCommonColumns(parent, false, false)
    , ui(new Ui::UITableViewCellCommon5Column)
{
    ui->setupUi(this);
    // Four labels for five columns: the fifth holds the check box, so setText() with column 4 does
    // nothing.
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2, ui->label3 });
    m_checkBox = new UiCheckBox(QString(), false, false, 0, nullptr);
    ui->checkBoxLayout->addWidget(m_checkBox);
    connect(m_checkBox, &UiCheckBox::onChecked, this, &UITableViewCellCommon5Column::checkBoxChanged);
}

UITableViewCellCommon5Column::~UITableViewCellCommon5Column()
{
    delete ui;
}

void UITableViewCellCommon5Column::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

// The box has already flipped when onChecked() arrives, so this reads the new state. The second
// value is that state, 2 or 0, not a column: checking row 3 emits (3, 2).
void UITableViewCellCommon5Column::checkBoxChanged()
{
    emit checkBoxStateChanged(row, m_checkBox->isChecked() ? 2 : 0);
}

UITableViewHeaderCommon5Column::UITableViewHeaderCommon5Column(QWidget *parent)
    : UITableViewCommonColumns(parent, true, false)
    , ui(new Ui::UITableViewHeaderCommon5Column)
{
    ui->setupUi(this);
    setColumns(ui->horizontalLayout, { ui->label0, ui->label1, ui->label2, ui->label3 });
    m_checkBox = new UiCheckBox(QString(), false, false, 0, nullptr);
    ui->checkBoxLayout->addWidget(m_checkBox);
    connect(m_checkBox, &UiCheckBox::onChecked, this, &UITableViewHeaderCommon5Column::checkBoxChanged);
}

UITableViewHeaderCommon5Column::~UITableViewHeaderCommon5Column()
{
    delete ui;
}

void UITableViewHeaderCommon5Column::setChecked(bool checked)
{
    // UiCheckBox::setChecked() raises no signal, so the header can be matched to its rows without
    // starting a loop.
    m_checkBox->setChecked(checked);
}

void UITableViewHeaderCommon5Column::checkBoxChanged()
{
    emit checkBoxStateChanged(m_checkBox->isChecked() ? 2 : 0);
}
