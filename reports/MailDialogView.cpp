#include "MailDialogView.h"

#include "PDFMakerModel.h"
#include "app/VetData.h"
#include "platform/FileSecurity.h"
#include "ui_MailDialogView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QDebug>
#include <QFileInfo>

namespace {
QString mailFolder;
}

MailDialogView::MailDialogView(const QDate *from, const QDate *to, int reportIndex, int durationIndex, QWidget *parent)
    : ReportDialog("MailDialogView", "MAIL", from, to, reportIndex, durationIndex, parent)
    , ui(new Ui::MailDialogView)
{
    ui->setupUi(this);
    setupView(slotsOf(*ui, ui->calendarLayout), QStringLiteral(":/images/report/email_normal.png"),
        QStringLiteral(":/images/report/email_over.png"));
    connect(actionButton(), &UiHIconTextButton::onClickedButton, this, &MailDialogView::OnClickedSendMailButton);
}

MailDialogView::~MailDialogView()
{
    delete ui;
}

void MailDialogView::setMailFolder(const QString &folder)
{
    mailFolder = folder;
}

void MailDialogView::OnClickedSendMailButton()
{
    if (m_maker)
        return; // a PDF is being made
    checkDataforReport();
}

void MailDialogView::startReport()
{
    // Not the shared temporary folder: the report holds a pet's health data.
    const QString folder = mailFolder.isEmpty() ? FileSecurity::privateFolder(QStringLiteral("mail")) : mailFolder;
    auto *alert = new UIAlertView(UIAlertView::ProgressRing, QColor(0, 0, 4));
    alert->showAlert();
    m_maker = new PDFMakerModel(folder, reportFlags(), 1, this);
    setMakerDates(m_maker);
    m_maker->setPetList({ VetData::instance()->currentPetIndex() });
    connect(m_maker, SIGNAL(progress(float)), alert, SLOT(setProgress(float)));
    connect(m_maker, SIGNAL(complete(bool)), this, SLOT(exportComplete(bool)));
    m_maker->start();
}

void MailDialogView::exportComplete(bool error)
{
    UIAlertView::dismissLast();
    const QString file = m_maker ? m_maker->pdfFileList.value(m_maker->pdfFileList.size() - 1) : QString();
    SendMail::SendMailResult result = SendMail::PdfMakingFailed;
    if (!error && QFileInfo(file).isFile())
        result = SendMail::sendMail(QString(), file);
    else
        qWarning() << "no report to mail:" << file;
    if (m_maker) {
        m_maker->deleteLater();
        m_maker = nullptr;
    }
    done(1);
    emit sendMailComplete(result);
}
