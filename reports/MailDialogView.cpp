#include "MailDialogView.h"

#include "PDFMakerModel.h"
#include "app/VetData.h"
#include "platform/FileSecurity.h"
#include "ui_MailDialogView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {
QString mailFolder;
// Attachments older than this are of no further use to a mail client.
const int kKeepDays = 7;

void removeOldAttachments(const QString &folder)
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-kKeepDays);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (file.lastModified() < limit && !QFile::remove(file.filePath()))
            qWarning() << "old mail attachment cannot be removed:" << file.filePath();
    }
}
} // namespace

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
    // Closed while its run was on: its overlay goes with it, wherever it lies.
    if (m_progress)
        m_progress->onClose();
    delete ui;
}

void MailDialogView::setMailFolder(const QString &folder)
{
    mailFolder = folder;
}

void MailDialogView::OnClickedSendMailButton()
{
    if (m_maker || m_waitingForClient)
        return; // a PDF is being made or handed over
    checkDataforReport();
}

void MailDialogView::startReport()
{
    // Not the shared temporary folder: the report holds a pet's health data.
    const QString folder = mailFolder.isEmpty() ? FileSecurity::privateFolder(QStringLiteral("mail")) : mailFolder;
    if (folder.isEmpty()) {
        qWarning() << "no private folder for the mail attachment";
        showBalloon(tr("MAIL_DIALOG_NO_PRIVATE_FOLDER"));
        return;
    }
    removeOldAttachments(folder);
    m_progress = new UIAlertView(UIAlertView::ProgressRing, QColor(0, 0, 4));
    m_progress->showAlert();
    m_pdfPath.clear();
    m_maker = new PDFMakerModel(folder, reportFlags(), 1, this);
    setMakerDates(m_maker);
    m_maker->setPetList({ VetData::instance()->currentPetIndex() });
    connect(m_maker, SIGNAL(progress(float)), m_progress, SLOT(setProgress(float)));
    connect(m_maker, SIGNAL(complete(bool)), this, SLOT(exportComplete(bool)));
    m_maker->start();
}

void MailDialogView::exportComplete(bool error)
{
    const PDFMakerModel::Outcome outcome = m_maker ? m_maker->outcome() : PDFMakerModel::Done;
    if (error && (outcome == PDFMakerModel::WriteFailed || outcome == PDFMakerModel::Refused)) {
        // Only this run's overlay: the newest may belong to a request that is
        // still out (a logbook page's header asks for the test schedule).
        if (m_progress)
            m_progress->onClose();
        // Nothing was made to send, and why is said here: with room made on
        // the disk, or the data service back, the same choices may be sent
        // again.
        m_maker->showFailure();
        m_maker->deleteLater();
        m_maker = nullptr;
        return;
    }
    const QString file = m_maker ? m_maker->pdfFileList.value(m_maker->pdfFileList.size() - 1) : QString();
    if (m_maker) {
        m_maker->deleteLater();
        m_maker = nullptr;
    }
    if (error || !QFileInfo(file).isFile()) {
        qWarning() << "no report to mail:" << file;
        finishMail(SendMail::PdfMakingFailed);
        return;
    }
    m_pdfPath = file;
    // The overlay stays while the desktop and the client answer; the hand-over
    // lives on by itself should the dialog be closed first.
    m_waitingForClient = true;
    connect(SendMail::sendMail(QString(), file), &SendMail::handedOver, this, &MailDialogView::finishMail);
}

void MailDialogView::finishMail(SendMail::SendMailResult result)
{
    m_waitingForClient = false;
    if (m_progress)
        m_progress->onClose();
    done(1);
    emit sendMailComplete(result);
}
