#include "DatamanagerView.h"

#include "DownloadView.h"
#include "ui_DatamanagerView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QDebug>

// The export and import dialogs come with their own part of the program;
// until then their buttons only log.
#if __has_include("exchange/DataLoadView.h") && __has_include("exchange/DataSendView.h")
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#define KANORO_HAS_EXCHANGE 1
#endif

DatamanagerView::DatamanagerView(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DatamanagerView)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->setupUi(this);
    ui->widget_13->raise();
    ui->dataManagerWidget->raise();

    m_importButton = new UiHIconTextButton(QStringLiteral(":/images/data_management/importData_normal.png"),
        QStringLiteral(":/images/data_management/importData_over.png"), true, true, nullptr);
    m_importButton->disabledImage = QStringLiteral(":/images/data_management/importData_disabled.png");
    ui->importBtnLayout->addWidget(m_importButton);
    connect(m_importButton, &UiHIconTextButton::onClickedButton, this, &DatamanagerView::onClickDataLoad);

    m_exportButton = new UiHIconTextButton(QStringLiteral(":/images/data_management/exportData_normal.png"),
        QStringLiteral(":/images/data_management/exportData_over.png"), true, true, nullptr);
    m_exportButton->disabledImage = QStringLiteral(":/images/data_management/exportData_disabled.png");
    ui->exportBtnLayout->addWidget(m_exportButton);
    connect(m_exportButton, &UiHIconTextButton::onClickedButton, this, &DatamanagerView::onClickDataSend);

    m_downloadButton = new UiHIconTextButton(QStringLiteral(":/images/data_management/downloadData_normal.png"),
        QStringLiteral(":/images/data_management/downloadData_over.png"), false, true, nullptr);
    m_downloadButton->setText(tr("DATA_MANAGE_DOWNLOAD"), 196);
    m_downloadButton->setTextStyleSheet(QStringLiteral("color: #501c3b;"));
    m_downloadButton->setOverTextStyleSheet(QStringLiteral("color: #ffffff;"));
    ui->downloadBtnLayout->addWidget(m_downloadButton);
    connect(m_downloadButton, &UiHIconTextButton::onClickedButton, this, &DatamanagerView::onClickDownload);
}

DatamanagerView::~DatamanagerView()
{
    delete ui;
}

void DatamanagerView::viewclose()
{
    close();
}

void DatamanagerView::onClickDataLoad()
{
#ifdef KANORO_HAS_EXCHANGE
    auto *dialog = new DataLoadView(nullptr);
    dialog->exec();
#else
    qWarning() << "the import dialog is not part of this build";
#endif
}

void DatamanagerView::onClickDataSend()
{
#ifdef KANORO_HAS_EXCHANGE
    auto *dialog = new DataSendView(0, nullptr, nullptr, -1, nullptr);
    dialog->exec();
#else
    qWarning() << "the export dialog is not part of this build";
#endif
}

void DatamanagerView::onClickDownload()
{
    DownloadView::openOver(QApplication::activeWindow());
}
