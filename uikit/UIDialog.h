#pragma once

#include <QDialog>

// Base of every modal dialog: deletes itself when closed, centres itself on
// the main window when run and keeps waiting overlays as large as itself.
class UIDialog : public QDialog {
    Q_OBJECT

public:
    explicit UIDialog(QWidget *parent = nullptr);
    ~UIDialog() override;

    int exec() override;
    void centerOn(QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
