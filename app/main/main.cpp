#include "app/AgentStartupCheck.h"
#include "app/Logging.h"
#include "app/Settings.h"
#include "app/Single_Application.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "platform/AgentLauncher.h"
#include "platform/TerminationSignals.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainView.h"

#include <QDebug>
#include <QIcon>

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
        qDebug() << "main window shown" << mainView.metaObject()->className() << mainView.isVisible();
        VetData::instance();
        // What went wrong at start, told over the window until confirmed.
        const auto tell = [&mainView](const QString &title, const QString &text) {
            auto *dialog = new ExitConfirmDialog(1, title, text, nullptr);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->centerOn(&mainView);
            dialog->show();
        };
        // Settings lost since an earlier start are said once, rather than
        // letting English, mg/dL and default targets pass for the user's.
        if (Settings::instance()->wereResetAtStart(earlierStart)) {
            const QString text = Settings::instance()->resetMessage();
            qWarning().noquote() << "settings reset to defaults:" << text;
            tell(Settings::resetTitle(), text);
        }
        // The agent we start may not be running (its program missing, its
        // port held by another program or by an agent that refuses our key,
        // such as another user's) or not be able to open its database
        // file: say so once, rather than letting empty views suggest the data
        // is gone.
        AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
        check.setKeySource([] { return Settings::instance()->getAgentKey(); });
        if (Settings::instance()->shouldStartAgent()) {
            QObject::connect(
                &check, &AgentStartupCheck::finished, &mainView, [&tell, &check](AgentStartupCheck::State state) {
                    const QString text
                        = AgentStartupCheck::message(state, AgentLauncher::localPort(), check.databaseFile());
                    if (!text.isEmpty())
                        tell(AgentStartupCheck::title(state), text);
                });
            check.start();
        }
        result = QApplication::exec();
    }
    return result;
}

int main(int argc, char **argv)
{
    Logging::install();
    return qMain(argc, argv);
}
