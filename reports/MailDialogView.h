#pragma once

#include "ReportDialog.h"
#include "platform/SendMail.h"

namespace Ui {
class MailDialogView;
}

// The mail dialog: the chosen reports of the current pet as one PDF in a
// private folder of the user, handed to the default mail client.
class MailDialogView : public ReportDialog {
    Q_OBJECT

public:
    MailDialogView(const QDate *from, const QDate *to, int reportIndex, int durationIndex, QWidget *parent = nullptr);
    ~MailDialogView() override;

    // Where the PDF goes; tests point it elsewhere.
    static void setMailFolder(const QString &folder);

signals:
    void sendMailComplete(SendMail::SendMailResult result);

public slots:
    void OnClickedSendMailButton();
    void exportComplete(bool error);

protected:
    void startReport() override;

private:
    Ui::MailDialogView *ui;
};
