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

bool PrintDialogView::printOn(QPrinter *printer)
{
    // A job for a queue that is gone, or that refuses jobs, goes nowhere
    // though Qt takes it for printed: the queue removed or stopped taking
    // jobs while the system dialog was open, or the print system stopped
    // before the job was handed over in end().
    const auto queueThere = [printer] {
        return printer->outputFormat() != QPrinter::NativeFormat || PrintQueue::takesJobs(printer->printerName());
    };
    if (!queueThere()) {
        qWarning() << "printer" << printer->printerName() << "is gone";
        return false;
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
        return false;
    }
    painter.translate(offset);
    painter.scale(scale, scale);
    m_maker->renderForPrinting(&painter);
    const bool ended = painter.end();
    const float inches = float(paper.width() / 10 / 2.54);
    qDebug() << "printed on" << paper << "mm at" << printer->resolution() << "dpi, page"
             << ReportRules::kPageWidth / inches << "px an inch, scale" << scale << "for" << ReportRules::kPageWidth
             << "px, at" << offset;
    if (!ended || !queueThere()) {
        qWarning() << "the print did not reach printer" << printer->printerName();
        return false;
    }
    return true;
}

void PrintDialogView::prepareCompleteForPrint()
{
    if (!m_maker)
        return;
    m_prepared = true;
    if (m_maker->outcome() != PDFMakerModel::Done) {
        // Pages with a report missing are not printed.
        showBalloon(PDFMakerModel::outcomeMessage(m_maker->outcome()));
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
    const bool printed = accepted && printOn(&printer);
    dropMaker();
    if (!accepted)
        return;
    if (!printed) {
        // Closing as if printed would hide that nothing came out.
        showBalloon(tr("PRINT_START_FAIL_POPUP"));
        return;
    }
    accept();
}

void PrintDialogView::printPreview(QPrinter *printer)
{
    if (!m_maker)
        return;
    const bool printed = printOn(printer);
    dropMaker();
    if (!printed) {
        showBalloon(tr("PRINT_START_FAIL_POPUP"));
        return;
    }
    accept();
}
