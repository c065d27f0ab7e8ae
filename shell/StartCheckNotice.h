#pragma once

#include "app/AgentStartupCheck.h"

#include <QObject>
#include <QPointer>

class ExitConfirmDialog;
class QWidget;

// What the start check finds about the data service, told over the window in
// one dialog at a time: that our agent is still opening the database, or
// that another Kanoro's data service is still checking it, then what keeps
// it from the database, if anything. A later word takes the place of the one
// before; a word about a wait goes by itself once the wait is over, when
// the records show, or gives way to what lasts instead.
class StartCheckNotice : public QObject {
    Q_OBJECT

public:
    // local: the agent is the one Kanoro starts; of an external one only a
    // refused key and its database are told.
    StartCheckNotice(AgentStartupCheck *check, QWidget *window, bool local, QObject *parent = nullptr);

    // The dialog shown now; null when none is.
    ExitConfirmDialog *dialog() const { return m_dialog; }

private:
    void finished(AgentStartupCheck::State state);
    void stillOpening();
    void troubleChanged();
    void say(const QString &title, const QString &text, bool wait);

    AgentStartupCheck *m_check;
    QPointer<QWidget> m_window;
    bool m_local;
    QPointer<ExitConfirmDialog> m_dialog;
    // The dialog says what is waited for, which stops being true once it ends.
    bool m_saysWait = false;
};
