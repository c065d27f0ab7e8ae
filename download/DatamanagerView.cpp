/*
 * Builds a frameless dialog with three picture buttons and opens another view for each click. The
 * constructor places the buttons in the form's layouts and ties each one's onClickedButton signal
 * to a slot. The import and export slots run their dialog with exec, so they return once it has
 * closed, while the download slot hands the active window to DownloadView.
 */
#include "DatamanagerView.h"

#include "DownloadView.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "ui_DatamanagerView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>

DatamanagerView::DatamanagerView(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DatamanagerView)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Nothing under ui may be touched before this call: it creates the form's widgets and fills in
    // the pointers.
    ui->setupUi(this);
    ui->widget_13->raise();
    ui->dataManagerWidget->raise();

    m_importButton = new UiHIconTextButton(QStringLiteral(":/images/data_management/importData_normal.png"),
        QStringLiteral(":/images/data_management/importData_over.png"), true, true, nullptr);
    m_importButton->disabledImage = QStringLiteral(":/images/data_management/importData_disabled.png");
    // The button is made without a parent; adding it to the form's layout gives it one, so Qt
    // deletes it with the dialog.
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
    // Frees just the struct of pointers; the widgets go later, as children of the dialog.
    delete ui;
}

void DatamanagerView::viewclose()
{
    close();
}

void DatamanagerView::onClickDataLoad()
{
    auto *dialog = new DataLoadView(nullptr);
    dialog->exec();
}

void DatamanagerView::onClickDataSend()
{
    auto *dialog = new DataSendView(0, nullptr, nullptr, -1, nullptr);
    dialog->exec();
}

void DatamanagerView::onClickDownload()
{
    // activeWindow is null while no window of the application has the focus, and openOver then
    // gets null.
    DownloadView::openOver(QApplication::activeWindow());
}
