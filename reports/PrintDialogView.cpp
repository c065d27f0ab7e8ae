#include "PrintDialogView.h"

#include "PDFMakerModel.h"
#include "ReportRules.h"
#include "platform/PrintQueue.h"
#include "ui_PrintDialogView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QDebug>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

PrintDialogView::PrintDialogView(const QDate *from, const QDate *to, int reportIndex, int durationIndex, QWidget *parent)
    : ReportDialog("PrintDialogView", "PRINT", from, to, reportIndex, durationIndex, parent)
    , ui(new Ui::PrintDialogView)
{
    ui->setupUi(this);
    setupView(slotsOf(*ui, ui->calenderLayout), QStringLiteral(":/images/report/print_normal.png"),
        QStringLiteral(":/images/report/print_over.png"));
    connect(actionButton(), &UiHIconTextButton::onClickedButton, this, &PrintDialogView::OnClickedPrintPushButton);
}

PrintDialogView::~PrintDialogView()
{
    delete ui;
}

void PrintDialogView::OnClickedPrintPushButton()
{
    if (m_maker && !m_prepared)
        return; // a print is being prepared
    // A maker kept from a press that found no printer holds the choices of
    // that press: the new one starts over, and so answers every press.
    dropMaker();
    checkDataforReport();
}

void PrintDialogView::dropMaker()
{
    if (m_maker)
        m_maker->deleteLater();
    m_maker = nullptr;
    m_prepared = false;
}

void PrintDialogView::startReport()
{
    dropMaker();
    m_maker = new PDFMakerModel(reportFlags(), this);
    setMakerDates(m_maker);
    m_maker->preparePrint(this, SLOT(prepareCompleteForPrint()));
}

PrintDialogView::PrintEnd PrintDialogView::printOn(QPrinter *printer)
{
    // A job for a queue that is gone, or that refuses jobs, goes nowhere
    // though Qt takes it for printed: the queue removed or stopped taking
    // jobs while the system dialog was open, or the print system stopped
    // before the job was handed over in end(). A stopped queue would hold a
    // new job unseen; a job it already holds prints once it starts again.
    const auto queueState = [printer] {
        return printer->outputFormat() != QPrinter::NativeFormat ? PrintQueue::Ready
                                                                 : PrintQueue::state(printer->printerName());
    };
    switch (queueState()) {
    case PrintQueue::Missing:
        qWarning() << "printer" << printer->printerName() << "is gone";
        return NotStarted;
    case PrintQueue::Refusing:
    case PrintQueue::Stopped:
        qWarning() << "printer" << printer->printerName() << "does not take jobs";
        return Refused;
    case PrintQueue::Ready:
        break;
    }
    const QPageLayout layout = printer->pageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const double scale = ReportRules::pageScale(paper, margins, printer->resolution());
    const QPointF offset = ReportRules::pageOffset(paper, margins, printer->resolution());
    // The queue lists the job by it, and a PDF queue names its file after it.
    printer->setDocName(m_maker->documentName());
    // Drawing a long period's pages holds the window for seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QPainter painter;
    if (!painter.begin(printer)) {
        qWarning() << "printer could not be started";
        return NotStarted;
    }
    painter.translate(offset);
    painter.scale(scale, scale);
    m_maker->renderForPrinting(&painter);
    const bool ended = painter.end();
    const float inches = float(paper.width() / 10 / 2.54);
    qDebug() << "printed on" << paper << "mm at" << printer->resolution() << "dpi, page"
             << ReportRules::kPageWidth / inches << "px an inch, scale" << scale << "for" << ReportRules::kPageWidth
             << "px, at" << offset;
    const PrintQueue::State after = queueState();
    if (!ended || after == PrintQueue::Missing || after == PrintQueue::Refusing) {
        qWarning() << "the print did not reach printer" << printer->printerName();
        return ended && after == PrintQueue::Refusing ? Refused : NotStarted;
    }
    return Printed;
}

void PrintDialogView::finishPrint(PrintEnd end, const QString &printerName)
{
    // Closing as if printed would hide that nothing came out.
    if (end == NotStarted)
        showBalloon(tr("PRINT_START_FAIL_POPUP"));
    else if (end == Refused) // a name and what helps take longer to read
        showBalloon(tr("PRINT_QUEUE_REFUSES_JOBS_POPUP").arg(printerName), 10000);
    else
        accept();
}

void PrintDialogView::prepareCompleteForPrint()
{
    if (!m_maker)
        return;
    m_prepared = true;
    if (m_maker->outcome() != PDFMakerModel::Done) {
        // Pages with a report missing are not printed.
        m_maker->showFailure();
        dropMaker();
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        showBalloon(tr("PRINT_NO_INSTALLED_PRINT_POPUP"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, nullptr);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const PrintEnd end = accepted ? printOn(&printer) : NotStarted;
    dropMaker();
    if (accepted)
        finishPrint(end, printer.printerName());
}

void PrintDialogView::printPreview(QPrinter *printer)
{
    if (!m_maker)
        return;
    const PrintEnd end = printOn(printer);
    dropMaker();
    finishPrint(end, printer->printerName());
}
