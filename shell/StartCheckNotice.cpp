#include "StartCheckNotice.h"

#include "ExitConfirmDialog.h"
#include "app/AgentRecovery.h"
#include "app/AgentTrouble.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"

namespace {

// A wait for the database is told as one, whoever is still opening it.
QString titleOf(AgentStartupCheck::State state)
{
    return AgentRecovery::waitsOnAnotherAgent(state) ? AgentStartupCheck::openingTitle()
                                                     : AgentStartupCheck::title(state);
}

} // namespace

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

int StartCheckNotice::wordOf(AgentStartupCheck::State state)
{
    return AgentRecovery::waitsOnAnotherAgent(state) ? kDatabaseWait : int(state);
}

bool StartCheckNotice::passes(int word, const AgentStartupCheck::FileTrouble &trouble)
{
    return word == kDatabaseWait || (word >= 0 && AgentRecovery::ends(AgentStartupCheck::State(word), trouble));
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
    say(titleOf(state), text, wordOf(state), passes(wordOf(state), m_check->fileTrouble()));
}

void StartCheckNotice::stillOpening()
{
    // Another Kanoro's open, told already, is what our agent waits for.
    if (AgentRecovery::waitsOnAnotherAgent(AgentTrouble::instance()->state()))
        return;
    // Our agent may not have named its file yet: it is the one it was given.
    QString file = m_check->databaseFile();
    if (file.isEmpty())
        file = Settings::instance()->databaseFilePath;
    say(AgentStartupCheck::openingTitle(), AgentStartupCheck::openingMessage(file), kDatabaseWait, true);
}

void StartCheckNotice::troubleChanged()
{
    const AgentTrouble *trouble = AgentTrouble::instance();
    const AgentStartupCheck::State state = trouble->state();
    // Found by any answer while the check still waits: the page loads that
    // met it are told here rather than by a second word later.
    if (AgentRecovery::waitsOnAnotherAgent(state)) {
        if (m_check->state() == AgentStartupCheck::Checking || m_saysPassing)
            say(titleOf(state), trouble->text(), kDatabaseWait, true);
        return;
    }
    if (m_says == kNothing || m_check->state() == AgentStartupCheck::Checking)
        return;
    // What was waited for is over: the records show, or what keeps them away
    // lasts. A word about what lasts until Kanoro starts again stays as it
    // was said until the records show.
    if (trouble->lasts()) {
        if (m_saysPassing)
            say(titleOf(state), trouble->text(), wordOf(state), passes(wordOf(state), trouble->trouble()));
        return;
    }
    m_says = kNothing;
    m_saysPassing = false;
    m_dismissed = kNothing;
    closeDialog();
}

void StartCheckNotice::say(const QString &title, const QString &text, int word, bool passing)
{
    m_says = word;
    m_saysPassing = passing;
    // The user closed it while it lasts: the pages' notices still say it,
    // and the records come by themselves.
    if (passing && word == m_dismissed) {
        closeDialog();
        return;
    }
    if (m_dialog && m_dialog->windowTitle() == title) {
        m_dialog->setText(text);
        return;
    }
    closeDialog();
    qDebug().noquote() << "start notice:" << text;
    auto *dialog = new ExitConfirmDialog(1, title, text, nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->centerOn(m_window);
    // Every close ends in the cancel signal; ours are not connected then.
    connect(dialog, &ExitConfirmDialog::onClickedCancel, this, [this] {
        m_dismissed = m_says;
        m_dialog = nullptr;
    });
    dialog->show();
    m_dialog = dialog;
}

void StartCheckNotice::closeDialog()
{
    if (!m_dialog)
        return;
    disconnect(m_dialog, nullptr, this, nullptr);
    m_dialog->close();
    m_dialog = nullptr;
}
