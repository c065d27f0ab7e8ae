#pragma once

#include <QLabel>

// A notice over a page that says its record could not be loaded and so
// cannot be changed there. It floats over the middle of the page (the page's
// layout is left alone) and keeps its look while the page is disabled.
class UiRecordNotice : public QLabel {
    Q_OBJECT

public:
    explicit UiRecordNotice(QWidget *page);

    static QString noticeText();
    void showNotice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
