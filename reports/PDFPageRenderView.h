#pragma once

#include "ReportPage.h"

namespace Ui {
class PDFPageRenderView;
}

// The same report page on a larger form (1190 x 1684 px, content area 1142 px
// wide). Nothing renders output with it; the page maker uses the small page.
class PDFPageRenderView : public ReportPage {
    Q_OBJECT

public:
    explicit PDFPageRenderView(QWidget *parent = nullptr);
    ~PDFPageRenderView() override;

private:
    Ui::PDFPageRenderView *ui;
};
