#include "app/Logging.h"
#include "app/Settings.h"
#include "app/Single_Application.h"
#include "app/Startup.h"
#include "app/VetData.h"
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
    // The base database is in place before the settings, created by the
    // language lookup, may start the agent on it.
    checkDataBaseFile();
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
        result = QApplication::exec();
    }
    return result;
}

int main(int argc, char **argv)
{
    Logging::install();
    return qMain(argc, argv);
}
