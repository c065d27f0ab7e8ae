/*
 * Builds the small page from its form; deleting ui frees only the pointers, as Qt's parent-child
 * ownership destroys the widgets.
 */
#include "PDFPageRenderViewSmall.h"

#include "ui_PDFPageRenderViewSmall.h"

PDFPageRenderViewSmall::PDFPageRenderViewSmall(QWidget *parent)
    : ReportPage(parent)
    , ui(new Ui::PDFPageRenderViewSmall)
{
    ui->setupUi(this);
    finishForm(widgetsOf(*ui), "PDFPageRenderViewSmall");
}

PDFPageRenderViewSmall::~PDFPageRenderViewSmall()
{
    delete ui;
}
