#include "PDFPageRenderViewSmall.h"

namespace {
const ReportPage::Form kSmallForm = {
    "PDFPageRenderViewSmall", // name
    QSize(892, 1263), // size
    false, // fixedSize
    2, // spacing
    QMargins(12, 20, 12, 12), // margins
    50, // logoMinHeight
    80, // logoMaxHeight
    Qt::AlignLeft | Qt::AlignVCenter, // logoAlignment
    10, // indent
    10, // gapAboveContent
    9, // gapBelowContent
    QSize(868, 1000), // contentMinimum
    QSize(868, 1000), // contentMaximum
};
} // namespace

PDFPageRenderViewSmall::PDFPageRenderViewSmall(QWidget *parent)
    : ReportPage(kSmallForm, parent)
{
}
