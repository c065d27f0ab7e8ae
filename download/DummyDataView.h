#pragma once

#include "uikit/UIDialog.h"

#include <QDateTime>
#include <QJsonObject>

namespace Ui {
class DummyDataView;
}

// A developer's dialog that fills the current pet with generated readings in
// one "uploadData". It opens only with the developer key on (see DownloadView).
class DummyDataView : public UIDialog {
    Q_OBJECT

public:
    explicit DummyDataView(QWidget *parent = nullptr);
    ~DummyDataView() override;

    static QString isoDateTimeWithOffset(const QDateTime &dt);

private slots:
    void on_pushButton_clicked();
    void uploadGlucoseData_finished(QJsonObject *reply);

private:
    Ui::DummyDataView *ui;
};
