#include "DrRelationTableViewCell.h"

#include "ui_DrRelationTableViewCell.h"
#include "uikit/UIButton.h"

DrRelationTableViewCell::DrRelationTableViewCell(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::DrRelationTableViewCell)
{
    ui->setupUi(this);
    // Doctors' names are shown as typed.
    ui->relDr1Label->setTextFormat(Qt::PlainText);
    ui->relDr2Label->setTextFormat(Qt::PlainText);
    setMinimumHeight(30);
    m_deleteButton = new UIButton(nullptr, false);
    const QImage image(QStringLiteral(":/images/icon/delete.png"));
    m_deleteButton->setImage(image, 0);
    m_deleteButton->setImage(image, 1);
    ui->drRelDelLayout->addWidget(m_deleteButton);
    connect(
        m_deleteButton, &UIButton::onClicked, this, qOverload<UIButton *>(&DrRelationTableViewCell::onClickedDelBtn));
}

DrRelationTableViewCell::~DrRelationTableViewCell()
{
    delete ui;
}

void DrRelationTableViewCell::setText(int column, QString text, bool hideDeleteButton)
{
    if (text.size() > 20)
        text = text.left(20) + QStringLiteral("...");
    if (column == 0)
        ui->relDr1Label->setText(text);
    else if (column == 1)
        ui->relDr2Label->setText(text);
    if (hideDeleteButton)
        m_deleteButton->hide();
}

void DrRelationTableViewCell::onClickedDelBtn(UIButton *)
{
    emit onClickedDelBtn(row);
}

void DrRelationTableViewCell::paintEvent(QPaintEvent *) { }
