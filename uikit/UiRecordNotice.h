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
    // The same for a load whose outcome the page's model tells.
    void showUnless(bool loaded);
    // The page's newest load has passed the bound and still waits.
    void showNotYet() { showNotice(LoadNotice::Stand::NotYet); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // A lasting failure of the data service began or ended: the notice says
    // what helps now.
    void troubleChanged();

    LoadNotice::Subject m_subject;
    LoadNotice::Stand m_stand = LoadNotice::Stand::Failed;
};

// Locks a page that would store what the user enters while a failure of the
// data service lasts (another user's program on its port, the service
// stopped, its database file removed), with a notice that says why and what
// helps; unlocks it once the failure is gone. Only what it locked itself is
// unlocked again.
class UiStoreLock : public QObject {
    Q_OBJECT

public:
    // form: what is locked (the page itself, or the part that stores). The
    // page's own notices, made before, keep their place: while one shows
    // (it says the same reason), the lock's stays hidden.
    UiStoreLock(QWidget *page, QWidget *form);
    bool isLocked() const { return m_locked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_form;
    UiRecordNotice *m_notice;
    QList<UiRecordNotice *> m_pageNotices;
    bool m_locked = false;
};
