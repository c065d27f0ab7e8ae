#include "UITableViewCommonCells.h"

#include "UiCheckBox.h"
#include "ui_UITableViewCellCommon3Column.h"
#include "ui_UITableViewHeaderCommon3Column.h"
#include "ui_UITableViewCellCommon4Column.h"
#include "ui_UITableViewHeaderCommon4Column.h"
#include "ui_UITableViewCellCommon5Column.h"
#include "ui_UITableViewHeaderCommon5Column.h"

#include <QBoxLayout>
#include <QPainter>

namespace CommonCellPainting {

static const QColor kGridColor(179, 179, 179);

static void paintSeparators(QPainter &p, const QBoxLayout *columns)
{
    for (int k = 1; k < columns->count(); ++k) {
        const QWidget *column = columns->itemAt(k)->widget();
        if (!column)
            continue;
        const QRect g = column->geometry();
        p.drawLine(g.left(), g.top(), g.left(), g.bottom());
    }
}

void paintRow(QPainter &p, const QWidget *cell, const QBoxLayout *columns, bool selected)
{
    const QRect r = cell->rect();
    if (selected)
        p.fillRect(r, QColor(230, 230, 230));
    p.setPen(QPen(kGridColor, 1));
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    paintSeparators(p, columns);
}

void paintHeader(QPainter &p, const QWidget *cell, const QBoxLayout *columns)
{
    const QRect r = cell->rect();
    p.fillRect(r, QColor(212, 212, 212));
    p.setPen(QPen(kGridColor, 1));
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    p.drawLine(0, 0, r.width() - 1, 0);
    paintSeparators(p, columns);
}

QString shortenFirstColumn(const QString &text)
{
    if (text.length() > 13)
        return text.left(13) + QStringLiteral("...");
    return text;
}

}


UITableViewCellCommon3Column::UITableViewCellCommon3Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewCellCommon3Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
}

UITableViewCellCommon3Column::~UITableViewCellCommon3Column()
{
    delete ui;
}

QLabel *UITableViewCellCommon3Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2};
    return labels.value(column, nullptr);
}

void UITableViewCellCommon3Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(column == 0 ? CommonCellPainting::shortenFirstColumn(text) : text);
}

QString UITableViewCellCommon3Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewCellCommon3Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintRow(p, this, ui->horizontalLayout, selected);
}

UITableViewHeaderCommon3Column::UITableViewHeaderCommon3Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewHeaderCommon3Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
}

UITableViewHeaderCommon3Column::~UITableViewHeaderCommon3Column()
{
    delete ui;
}

QLabel *UITableViewHeaderCommon3Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2};
    return labels.value(column, nullptr);
}

void UITableViewHeaderCommon3Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(text);
}

QString UITableViewHeaderCommon3Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewHeaderCommon3Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintHeader(p, this, ui->horizontalLayout);
}

UITableViewCellCommon4Column::UITableViewCellCommon4Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewCellCommon4Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
}

UITableViewCellCommon4Column::~UITableViewCellCommon4Column()
{
    delete ui;
}

QLabel *UITableViewCellCommon4Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2, ui->label3};
    return labels.value(column, nullptr);
}

void UITableViewCellCommon4Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(column == 0 ? CommonCellPainting::shortenFirstColumn(text) : text);
}

QString UITableViewCellCommon4Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewCellCommon4Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintRow(p, this, ui->horizontalLayout, selected);
}

UITableViewHeaderCommon4Column::UITableViewHeaderCommon4Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewHeaderCommon4Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
}

UITableViewHeaderCommon4Column::~UITableViewHeaderCommon4Column()
{
    delete ui;
}

QLabel *UITableViewHeaderCommon4Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2, ui->label3};
    return labels.value(column, nullptr);
}

void UITableViewHeaderCommon4Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(text);
}

QString UITableViewHeaderCommon4Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewHeaderCommon4Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintHeader(p, this, ui->horizontalLayout);
}

UITableViewCellCommon5Column::UITableViewCellCommon5Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewCellCommon5Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
    m_checkBox = new UiCheckBox(QString(), false, false, 0, nullptr);
    ui->checkBoxLayout->addWidget(m_checkBox);
    connect(m_checkBox, &UiCheckBox::onChecked, this, &UITableViewCellCommon5Column::checkBoxChanged);
}

UITableViewCellCommon5Column::~UITableViewCellCommon5Column()
{
    delete ui;
}

QLabel *UITableViewCellCommon5Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2, ui->label3};
    return labels.value(column, nullptr);
}

void UITableViewCellCommon5Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(text);
}

QString UITableViewCellCommon5Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewCellCommon5Column::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

void UITableViewCellCommon5Column::checkBoxChanged()
{
    emit checkBoxStateChanged(row, m_checkBox->isChecked() ? 2 : 0);
}

void UITableViewCellCommon5Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintRow(p, this, ui->horizontalLayout, selected);
}

UITableViewHeaderCommon5Column::UITableViewHeaderCommon5Column(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UITableViewHeaderCommon5Column)
{
    ui->setupUi(this);
    setMinimumSize(0, height());
    setMaximumSize(16777215, height());
    m_checkBox = new UiCheckBox(QString(), false, false, 0, nullptr);
    ui->checkBoxLayout->addWidget(m_checkBox);
    connect(m_checkBox, &UiCheckBox::onChecked, this, &UITableViewHeaderCommon5Column::checkBoxChanged);
}

UITableViewHeaderCommon5Column::~UITableViewHeaderCommon5Column()
{
    delete ui;
}

QLabel *UITableViewHeaderCommon5Column::label(int column) const
{
    const QList<QLabel *> labels{ui->label0, ui->label1, ui->label2, ui->label3};
    return labels.value(column, nullptr);
}

void UITableViewHeaderCommon5Column::setText(int column, const QString &text)
{
    if (!label(column))
        return;
    label(column)->setText(text);
}

QString UITableViewHeaderCommon5Column::text(int column) const
{
    QLabel *l = label(column);
    return l ? l->text() : QString();
}

void UITableViewHeaderCommon5Column::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

void UITableViewHeaderCommon5Column::checkBoxChanged()
{
    emit checkBoxStateChanged(m_checkBox->isChecked() ? 2 : 0);
}

void UITableViewHeaderCommon5Column::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CommonCellPainting::paintHeader(p, this, ui->horizontalLayout);
}
