/*
 * A frameless dialog that takes its content from its form and owns it.
 */
#include "InfoView.h"

#include "ui_InfoView.h"

InfoView::InfoView(QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::InfoView)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui->setupUi(this);
}

InfoView::~InfoView()
{
    delete ui;
}
