#include "StartCheckNotice.h"

#include "ExitConfirmDialog.h"
#include "app/AgentTrouble.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"

StartCheckNotice::StartCheckNotice(AgentStartupCheck *check, QWidget *window, bool local, QObject *parent)
    : QObject(parent)
    , m_check(check)
    , m_window(window)
    , m_local(local)
{
    connect(check, &AgentStartupCheck::finished, this, &StartCheckNotice::finished);
    connect(check, &AgentStartupCheck::stillOpening, this, &StartCheckNotice::stillOpening);
    connect(AgentTrouble::instance(), &AgentTrouble::changed, this, &StartCheckNotice::troubleChanged);
}

void StartCheckNotice::finished(AgentStartupCheck::State state)
{
    // An external agent is someone else's to start and stop: only a refused
    // key and its database are told.
    if (!m_local && state != AgentStartupCheck::ExternalKeyRefused && !AgentStartupCheck::isDatabaseProblem(state)) {
        troubleChanged();
        return;
    }
    // What stops the service lasts: every later action says it too.
    AgentTrouble::instance()->set(state, m_check->fileTrouble());
    const QString text = AgentStartupCheck::message(state, AgentLauncher::localPort(), m_check->databaseFile(),
        Settings::instance()->getAgentUrl(), m_check->fileTrouble());
    if (text.isEmpty()) {
        troubleChanged();
        return;
    }
    say(AgentStartupCheck::title(state), text, state == AgentStartupCheck::DatabaseBeingChecked);
}

void StartCheckNotice::stillOpening()
{
    // Another Kanoro's check, told already, is what our agent waits for.
    if (AgentTrouble::instance()->state() == AgentStartupCheck::DatabaseBeingChecked)
        return;
    say(AgentStartupCheck::openingTitle(), AgentStartupCheck::openingMessage(m_check->databaseFile()), true);
}

void StartCheckNotice::troubleChanged()
{
    const AgentTrouble *trouble = AgentTrouble::instance();
    // Found by any answer while the check still waits: the page loads that
    // met it are told here rather than by a second word later.
    if (trouble->state() == AgentStartupCheck::DatabaseBeingChecked) {
        if (m_check->state() == AgentStartupCheck::Checking || m_saysWait)
            say(AgentStartupCheck::title(trouble->state()), trouble->text(), true);
        return;
    }
    if (!m_saysWait || m_check->state() == AgentStartupCheck::Checking)
        return;
    // The wait is over: the records show, or what keeps them away lasts.
    if (trouble->lasts()) {
        say(AgentStartupCheck::title(trouble->state()), trouble->text(), false);
        return;
    }
    m_saysWait = false;
    if (m_dialog)
        m_dialog->close();
}

void StartCheckNotice::say(const QString &title, const QString &text, bool wait)
{
    m_saysWait = wait;
    if (m_dialog && m_dialog->windowTitle() == title) {
        m_dialog->setText(text);
        return;
    }
    if (m_dialog)
        m_dialog->close();
    qDebug().noquote() << "start notice:" << text;
    auto *dialog = new ExitConfirmDialog(1, title, text, nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->centerOn(m_window);
    dialog->show();
    m_dialog = dialog;
}
