#pragma once

#include "app/AgentStartupCheck.h"

#include <QObject>
#include <QPointer>

class ExitConfirmDialog;
class QWidget;

// What the start check finds about the data service, told over the window in
// one dialog at a time: that our agent is still opening the database, or
// that another Kanoro's data service is still opening or checking it, or
// that another program holds the port, then what keeps it from the
// database, if anything. A later word takes the place of the one before; a
// word about something that ends while Kanoro runs (see AgentRecovery) goes
// once it has ended, when the records show, or gives way to what lasts
// instead. A word of that kind the user closed is not said again while it
// lasts. Any word about trouble goes once the records show.
class StartCheckNotice : public QObject {
    Q_OBJECT

public:
    // local: the agent is the one Kanoro starts; of an external one only a
    // refused key and its database are told.
    StartCheckNotice(AgentStartupCheck *check, QWidget *window, bool local, QObject *parent = nullptr);

    // The dialog shown now; null when none is.
    ExitConfirmDialog *dialog() const { return m_dialog; }

private:
    // What a word tells, as one key: every wait for the database is one
    // wait, whoever opens it; any other trouble is its state. kNothing: no
    // word.
    static constexpr int kNothing = -1;
    static constexpr int kDatabaseWait = -2;
    static int wordOf(AgentStartupCheck::State state);
    // Whether what the word tells ends while Kanoro runs.
    static bool passes(int word, const AgentStartupCheck::FileTrouble &trouble);

    void finished(AgentStartupCheck::State state);
    void stillOpening();
    void troubleChanged();
    void say(const QString &title, const QString &text, int word, bool passing);
    void closeDialog();

    AgentStartupCheck *m_check;
    QPointer<QWidget> m_window;
    bool m_local;
    QPointer<ExitConfirmDialog> m_dialog;
    // What the word said last tells: it stops being true once that has
    // ended.
    int m_says = kNothing;
    bool m_saysPassing = false;
    // What the user closed the word about, while it lasts.
    int m_dismissed = kNothing;
};
