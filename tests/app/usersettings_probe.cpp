// One start of Kanoro's settings as the program makes it, for tst_usersettings
// to run as another account: prints what the start found, then, when asked,
// saves on the settings page of the main window, as the user does.
//
//   usersettings_probe                 prints the start's findings and ends
//   usersettings_probe date INDEX      also picks that date format and saves
//   usersettings_probe language INDEX  also picks that language, saves, answers
//                                      the restart question with OK and waits
//                                      for the window to close
//
// Each finding is one line "name: value" (a value on one line).

#include "app/Settings.h"
#include "app/Startup.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainView.h"
#include "shell/SettingView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QtTest>
#include <cstdio>

namespace {

void say(const char *name, const QString &value)
{
    std::printf("%s: %s\n", name, value.toUtf8().constData());
    std::fflush(stdout);
}

void pick(SettingView *page, const char *combo, int index)
{
    auto *box = page->findChild<QComboBox *>(combo);
    box->setCurrentIndex(index);
    // The user's choice also sends "activated" (a language brings its defaults).
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
}

// Clicks OK on the restart question once it shows, inside its modal loop.
void answerTheQuestionWithOk(QObject *owner)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ExitConfirmDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            poll->stop();
            say("question", dialog->text().simplified());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            return;
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The first use of the settings, as in the program.
    loadTranslator();
    Settings *settings = Settings::instance();
    say("file", settings->fileName());
    say("lost", settings->wereResetAtStart() ? QStringLiteral("yes") : QStringLiteral("no"));
    say("language", settings->languageAtStart);
    say("date format", settings->getDateFormat());
    say("translated", QCoreApplication::translate("Settings", "SETTINGS_RESET_TITLE"));
    say("reset message", settings->resetMessage());
    say("agent", settings->getAgentUrl());
    // What the export dialog offers (read last: a missing one is stored).
    say("export folder", settings->getRecentExportPath());
    say("export type", settings->getRecentExportType());
    if (args.size() != 2)
        return 0;

    MainView window(nullptr);
    window.setStyleSheet(settings->styleSheet());
    window.show();
    QTest::mouseClick(window.menuButtons().at(5), Qt::LeftButton);
    auto *page = qobject_cast<SettingView *>(window.currentPage());
    if (!page) {
        say("page", QStringLiteral("missing"));
        return 2;
    }
    const bool language = args.at(0) == QLatin1String("language");
    pick(page, language ? "languageFormatComboBox" : "dateFormatComboBox", args.at(1).toInt());
    answerTheQuestionWithOk(&app);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    for (UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
        say("balloon", balloon->text());
    say("saved date format", settings->getDateFormat());
    say("saved language", settings->value(QStringLiteral("language_type")).toString());
    if (!language)
        return 0;
    // Kanoro said it would close for the new language: it must.
    QTimer::singleShot(15000, &app, [] {
        say("closed", QStringLiteral("no"));
        QApplication::exit(3);
    });
    const int result = QApplication::exec();
    if (result == 0)
        say("closed", QStringLiteral("yes"));
    return result;
}
