#include "app/AgentStartupCheck.h"
#include "app/AgentTrouble.h"
#include "app/Logging.h"
#include "app/NotificationCenter.h"
#include "app/SetAsideWatch.h"
#include "app/Settings.h"
#include "app/Single_Application.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "platform/AgentLauncher.h"
#include "platform/TerminationSignals.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainView.h"
#include "shell/StartCheckNotice.h"

#include <QDebug>
#include <QIcon>
#include <QScopeGuard>

int qMain(int argc, char **argv)
{
    Single_Application app(argc, argv, QStringLiteral("Kanoro"));
    if (app.isRunning) {
        qCDebug(lcPlain, "Kanoro is already running");
        return 0;
    }
    TerminationSignals::quitOnTermination(&app);
    // The base database is in place before the settings, created by the
    // language lookup, may start the agent on it.
    const bool earlierStart = checkDataBaseFile() == Startup::CopyResult::Exists;
    loadTranslator();
    Settings::instance();
    Startup::logHostAddresses();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/kanoro_icon.png")));
    Startup::ensureNanumFont();
    const QString styleSheet = Settings::instance()->styleSheet();

    int result = 0;
    {
        MainView mainView(nullptr);
        mainView.setStyleSheet(styleSheet);
        mainView.show();
        // A closed terminal or a log-out ends Kanoro as its close button
        // does: the agent is told to exit rather than left holding the port.
        TerminationSignals::setOrderlyExit(
            [] { NotificationCenter::postNotification(nullptr, QStringLiteral("NOTI_SHUTDOWN_KANORO")); });
        const auto noOrderlyExit = qScopeGuard([] { TerminationSignals::setOrderlyExit(nullptr); });
        qDebug() << "main window shown" << mainView.metaObject()->className() << mainView.isVisible();
        VetData::instance();
        // What went wrong at start, told over the window until confirmed.
        const auto tell = [&mainView](const QString &title, const QString &text) {
            auto *dialog = new ExitConfirmDialog(1, title, text, nullptr);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->centerOn(&mainView);
            dialog->show();
        };
        // Settings this user lost since their earlier start are said once,
        // rather than letting English, mg/dL and default targets pass for theirs.
        // Records that are not where the last start found them are said once,
        // rather than letting a new, empty database pass for the user's.
        const QString folderNotice = Startup::dataFolderNotice(
            Settings::instance()->databaseFilePath, earlierStart, Startup::lastStartRecord());
        if (!folderNotice.isEmpty())
            tell(Startup::dataFolderNoticeTitle(), folderNotice);
        const QString modeNotice = Startup::membersCannotWriteNotice(Settings::instance()->databaseFilePath);
        if (!modeNotice.isEmpty())
            tell(Startup::dataFolderNoticeTitle(), modeNotice);
        if (Settings::instance()->wereResetAtStart()) {
            const QString text = Settings::instance()->resetMessage();
            qWarning().noquote() << "settings reset at start:" << text;
            tell(Settings::resetTitle(), text);
        }
        // The agent we start may not be running (its program missing, its
        // port held by another program or by an agent that refuses our key,
        // such as another user's) or not be able to open its database
        // file: say so once, rather than letting empty views suggest the data
        // is gone.
        Settings *settings = Settings::instance();
        const bool local = settings->shouldStartAgent();
        AgentStartupCheck check(
            local ? AgentLauncher::localUrl() : settings->getAgentUrl(), AgentLauncher::wasStarted());
        check.setKeySource([] { return Settings::instance()->getAgentKey(); });
        if (local)
            check.setLocalAgent(AgentLauncher::localPort(), settings->databaseFilePath);
        else
            check.setExternal(true);
        // A journal or log the agent moved aside, as written for another
        // file, is said once with where it lies, whenever it happens.
        SetAsideWatch setAside(settings->databaseFilePath, Startup::toldLogsRecord());
        QObject::connect(&setAside, &SetAsideWatch::noticed, &mainView,
            [&tell](const QString &text) { tell(Startup::dataFolderNoticeTitle(), text); });
        if (local)
            setAside.start();
        // One dialog at a time says how the service stands, and one about a
        // wait goes by itself once the records can be shown.
        StartCheckNotice notice(&check, &mainView, local);
        if (local || !settings->getAgentUrl().isEmpty())
            check.start();
        result = QApplication::exec();
    }
    return result;
}

int main(int argc, char **argv)
{
    Logging::install();
    return qMain(argc, argv);
}
