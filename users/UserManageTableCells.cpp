#include "UserManageTableCells.h"

#include "app/Settings.h"
#include "ui_PetManageTableViewCell.h"
#include "ui_PetManageTableViewHeader.h"
#include "ui_UserManageTableViewHeader.h"
#include "ui_UserManageTableviewCell.h"
#include "uikit/UIButton.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

QString rowStyle()
{
    return QStringLiteral("QLabel {font: 15px ") + Settings::instance()->fontFamily()
           + QStringLiteral(";color: #7d4a69;}");
}

QString headerStyle()
{
    return QStringLiteral("QLabel {font: 15px ") + Settings::instance()->fontFamily()
           + QStringLiteral(";color: #501c3b;}");
}

UIButton *makeDeleteButton()
{
    auto *button = new UIButton(nullptr, false);
    button->setImage(QImage(QStringLiteral(":/images/common/button/delete_normal.png")), 0);
    button->setImage(QImage(QStringLiteral(":/images/common/button/delete_over.png")), 1);
    return button;
}

QString nameToolTip(const QString &text)
{
    return QStringLiteral("<span style=\"background-color:white;\">") + text.toHtmlEscaped()
           + QStringLiteral("</span>");
}

} // namespace

QString ownerGenderText(const QString &gender)
{
    return gender == QLatin1String("M") ? QCoreApplication::translate("Ownermanagement", "USER_INFO_MALE")
                                        : QCoreApplication::translate("Ownermanagement", "USER_INFO_FEMALE");
}

QString petSexText(const QString &sex)
{
    if (sex == QLatin1String("M"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_MALE");
    if (sex == QLatin1String("MN"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_MALE_M");
    if (sex == QLatin1String("F"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_FEMALE");
    return QCoreApplication::translate("Petmanagement", "PET_SEX_FEMALE_M");
}

QString shortenedRowName(const QString &fullName, int maxChars, int rowWidth)
{
    if (fullName.length() <= maxChars)
        return fullName;
    return fullName.left(rowWidth / 60) + QStringLiteral("...");
}

void paintManageRow(QWidget *row, const QList<QLabel *> &labels, bool header, bool selected)
{
    QPainter p(row);
    const int w = row->width();
    const int h = row->height();
    if (header)
        p.fillRect(row->rect(), QColor(212, 212, 212));
    else if (selected)
        p.fillRect(row->rect(), QColor(244, 196, 158));
    p.setPen(QPen(QColor(179, 179, 179), 1));
    if (header)
        p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, h - 1, w - 1, h - 1);
    for (const QLabel *label : labels) {
        const QRect g = label->geometry();
        p.drawLine(g.left(), g.top(), g.left(), g.bottom());
    }
}

// ---- owner row ----

UserManageTableviewCell::UserManageTableviewCell(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UserManageTableviewCell)
{
    ui->setupUi(this);
    setStyleSheet(rowStyle());
    ui->label0->setTextFormat(Qt::PlainText);
    m_deleteButton = makeDeleteButton();
    connect(m_deleteButton, &UIButton::onClicked, this, &UserManageTableviewCell::on_deleteButton_clicked);
    ui->deleteLayout->addWidget(m_deleteButton);
}

UserManageTableviewCell::~UserManageTableviewCell()
{
    delete ui;
}

void UserManageTableviewCell::setText(int column, const QString &text)
{
    switch (column) {
    case 0:
        m_fullName = text;
        ui->label0->setText(text);
        ui->label0->setToolTip(nameToolTip(text));
        break;
    case 1:
        ui->label1->setText(text);
        break;
    case 2:
        ui->label2->setText(text);
        break;
    default:
        break;
    }
}

QString UserManageTableviewCell::text(int column) const
{
    const QLabel *labels[] = {ui->label0, ui->label1, ui->label2};
    return column >= 0 && column < 3 ? labels[column]->text() : QString();
}

void UserManageTableviewCell::setDeleteButtonEnabled(bool enabled)
{
    m_deleteButton->setEnabled(enabled);
}

void UserManageTableviewCell::on_deleteButton_clicked()
{
    emit onClickedDeleteButton(row);
}

void UserManageTableviewCell::paintEvent(QPaintEvent *)
{
    paintManageRow(this, {ui->label0, ui->label1, ui->label2}, false, selected);
}

void UserManageTableviewCell::resizeEvent(QResizeEvent *event)
{
    UITableViewCellAbstract::resizeEvent(event);
    ui->label0->setText(shortenedRowName(m_fullName, 11, width()));
}

// ---- owner header ----

UserManageTableViewHeader::UserManageTableViewHeader(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::UserManageTableViewHeader)
{
    ui->setupUi(this);
    setStyleSheet(headerStyle());
}

UserManageTableViewHeader::~UserManageTableViewHeader()
{
    delete ui;
}

void UserManageTableViewHeader::setText(int column, const QString &text)
{
    QLabel *labels[] = {ui->label0, ui->label1, ui->label2};
    if (column >= 0 && column < 3)
        labels[column]->setText(text);
}

QString UserManageTableViewHeader::text(int column) const
{
    const QLabel *labels[] = {ui->label0, ui->label1, ui->label2};
    return column >= 0 && column < 3 ? labels[column]->text() : QString();
}

void UserManageTableViewHeader::paintEvent(QPaintEvent *)
{
    paintManageRow(this, {ui->label0, ui->label1, ui->label2}, true, false);
}

// ---- pet row ----

PetManageTableViewCell::PetManageTableViewCell(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::PetManageTableViewCell)
{
    ui->setupUi(this);
    setStyleSheet(rowStyle());
    ui->label0->setTextFormat(Qt::PlainText);
    m_deleteButton = makeDeleteButton();
    connect(m_deleteButton, &UIButton::onClicked, this, &PetManageTableViewCell::on_deleteButton_clicked);
    ui->deleteLayout->addWidget(m_deleteButton);
}

PetManageTableViewCell::~PetManageTableViewCell()
{
    delete ui;
}

void PetManageTableViewCell::setText(int column, const QString &text)
{
    switch (column) {
    case 0:
        m_fullName = text;
        ui->label0->setText(text);
        ui->label0->setToolTip(nameToolTip(text));
        break;
    case 1:
        ui->label1->setText(text);
        break;
    case 2:
        ui->label2->setText(text);
        break;
    case 3:
        ui->label3->setText(text);
        break;
    default:
        break;
    }
}

QString PetManageTableViewCell::text(int column) const
{
    const QLabel *labels[] = {ui->label0, ui->label1, ui->label2, ui->label3};
    return column >= 0 && column < 4 ? labels[column]->text() : QString();
}

void PetManageTableViewCell::setDeleteButtonEnabled(bool enabled)
{
    m_deleteButton->setEnabled(enabled);
}

void PetManageTableViewCell::on_deleteButton_clicked()
{
    emit onClickedDeleteButton(row);
}

void PetManageTableViewCell::paintEvent(QPaintEvent *)
{
    paintManageRow(this, {ui->label0, ui->label1, ui->label2, ui->label3}, false, selected);
}

void PetManageTableViewCell::resizeEvent(QResizeEvent *event)
{
    UITableViewCellAbstract::resizeEvent(event);
    ui->label0->setText(shortenedRowName(m_fullName, 12, width()));
}

// ---- pet header ----

PetManageTableViewHeader::PetManageTableViewHeader(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::PetManageTableViewHeader)
{
    ui->setupUi(this);
    setStyleSheet(headerStyle());
}

PetManageTableViewHeader::~PetManageTableViewHeader()
{
    delete ui;
}

void PetManageTableViewHeader::setText(int column, const QString &text)
{
    QLabel *labels[] = {ui->label0, ui->label1, ui->label2, ui->label3};
    if (column >= 0 && column < 4)
        labels[column]->setText(text);
}

QString PetManageTableViewHeader::text(int column) const
{
    const QLabel *labels[] = {ui->label0, ui->label1, ui->label2, ui->label3};
    return column >= 0 && column < 4 ? labels[column]->text() : QString();
}

void PetManageTableViewHeader::paintEvent(QPaintEvent *)
{
    paintManageRow(this, {ui->label0, ui->label1, ui->label2, ui->label3}, true, false);
}
