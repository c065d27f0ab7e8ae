#pragma once

#include <QDialog>

class UiHIconTextButton;
namespace Ui {
class DatamanagerView;
}

// The data menu's page: a heading and three picture buttons, to download a
// meter, to export data and to import data.
class DatamanagerView : public QDialog {
    Q_OBJECT

public:
    explicit DatamanagerView(QWidget *parent = nullptr);
    ~DatamanagerView() override;

    UiHIconTextButton *importButton() const { return m_importButton; }
    UiHIconTextButton *exportButton() const { return m_exportButton; }
    UiHIconTextButton *downloadButton() const { return m_downloadButton; }

private slots:
    void viewclose();
    void onClickDataLoad();
    void onClickDataSend();
    void onClickDownload();

private:
    Ui::DatamanagerView *ui;
    UiHIconTextButton *m_importButton = nullptr;
    UiHIconTextButton *m_exportButton = nullptr;
    UiHIconTextButton *m_downloadButton = nullptr;
};
