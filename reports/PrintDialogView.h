#pragma once

#include "ReportDialog.h"

class QPrinter;
namespace Ui {
class PrintDialogView;
}

// The print dialog: the chosen reports of the current pet, laid out and
// printed through the system print dialog.
class PrintDialogView : public ReportDialog {
    Q_OBJECT

public:
    PrintDialogView(const QDate *from, const QDate *to, int reportIndex, int durationIndex, QWidget *parent = nullptr);
    ~PrintDialogView() override;

public slots:
    void prepareCompleteForPrint();
    void OnClickedPrintPushButton();
    // Prints onto the given printer without asking (tests print to a PDF).
    void printPreview(QPrinter *printer);

protected:
    void startReport() override;

private:
    // How a print ended.
    enum PrintEnd {
        Printed,
        NotStarted, // the printer could not be started, or its queue is gone
        Refused, // the queue refuses jobs or is stopped
    };
    Ui::PrintDialogView *ui;
    // Draws every page.
    PrintEnd printOn(QPrinter *printer);
    // Closes the dialog after a print, or says why nothing was printed.
    void finishPrint(PrintEnd end, const QString &printerName);
    void dropMaker();

    // The maker's views are loaded; it waits for a printer.
    bool m_prepared = false;
};
