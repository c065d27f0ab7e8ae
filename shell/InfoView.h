#pragma once

#include "uikit/UIDialog.h"

namespace Ui {
class InfoView;
}

// An information dialog with places for the version and help; nothing opens it.
class InfoView : public UIDialog {
    Q_OBJECT

public:
    explicit InfoView(QWidget *parent = nullptr);
    ~InfoView() override;

private:
    Ui::InfoView *ui;
};
