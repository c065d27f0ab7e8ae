#pragma once

#include "ReportDialog.h"
#include "platform/SendMail.h"

#include <QPointer>

class UIAlertView;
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
    // The PDF of the last run, also when no mail client took it.
    QString pdfPath() const { return m_pdfPath; }

signals:
    void sendMailComplete(SendMail::SendMailResult result);

public slots:
    void OnClickedSendMailButton();
    void exportComplete(bool error);

private slots:
    // The end of the run: overlay closed, dialog closed, result passed on.
    void finishMail(SendMail::SendMailResult result);

protected:
    void startReport() override;

private:
    Ui::MailDialogView *ui;
    QPointer<UIAlertView> m_progress;
    QString m_pdfPath;
    bool m_waitingForClient = false;
};
