#include "PDFPageRenderView.h"

namespace {
// The logo's and the content area's maximum heights lie below their minimum
// ones; the widgets take the minimum, and the content area then runs into the
// gap below it, which leaves the footer clear.
const ReportPage::Form kLargeForm = {
    "PDFPageRenderView", // name
    QSize(1190, 1684), // size
    true, // fixedSize
    4, // spacing
    QMargins(24, 40, 24, 24), // margins
    100, // logoMinHeight
    80, // logoMaxHeight
    Qt::AlignLeft | Qt::AlignBottom, // logoAlignment
    20, // indent
    10, // gapAboveContent
    18, // gapBelowContent
    QSize(1142, 1340), // contentMinimum
    QSize(1142, 1320), // contentMaximum
};
} // namespace

PDFPageRenderView::PDFPageRenderView(QWidget *parent)
    : ReportPage(kLargeForm, parent)
{
}
