#pragma once

#include "app/LoadNotice.h"

#include <QJsonObject>
#include <QLabel>

// A notice over a page that says what the page exists to show could not be
// loaded: a record, which then cannot be changed there, or readings, so that
// an empty page is not taken for a pet without any. It floats over the middle
// of the page (the page's layout is left alone), keeps its look while the
// page is disabled and stays until the page hides it.
class UiRecordNotice : public QLabel {
    Q_OBJECT

public:
    explicit UiRecordNotice(QWidget *page, LoadNotice::Subject subject = LoadNotice::Subject::Record);

    void showNotice(LoadNotice::Stand stand = LoadNotice::Stand::Failed);
    // For the answer to a reading page's load: hidden when it brought the
    // page's data, shown otherwise. Returns whether it brought them.
    bool showFor(const QJsonObject *reply);
    // The page's newest load has passed the bound and still waits.
    void showNotYet() { showNotice(LoadNotice::Stand::NotYet); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    LoadNotice::Subject m_subject;
};
