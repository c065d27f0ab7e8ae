#pragma once

#include "ReportPage.h"

namespace Ui {
class PDFPageRenderViewSmall;
}

// The report page the page maker lays out and renders: 892 x 1263 px with an
// 868 x 1000 px content area.
class PDFPageRenderViewSmall : public ReportPage {
    Q_OBJECT

public:
    explicit PDFPageRenderViewSmall(QWidget *parent = nullptr);
    ~PDFPageRenderViewSmall() override;

private:
    Ui::PDFPageRenderViewSmall *ui;
};
