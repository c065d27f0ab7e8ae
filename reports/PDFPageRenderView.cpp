/*
 * Builds the larger page from its form; setupUi must create the widgets before finishForm receives
 * them.
 */
#include "PDFPageRenderView.h"

#include "ui_PDFPageRenderView.h"

PDFPageRenderView::PDFPageRenderView(QWidget *parent)
    : ReportPage(parent)
    , ui(new Ui::PDFPageRenderView)
{
    ui->setupUi(this);
    finishForm(widgetsOf(*ui), "PDFPageRenderView");
}

PDFPageRenderView::~PDFPageRenderView()
{
    delete ui;
}
