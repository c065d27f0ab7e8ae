#pragma once

// The real agent behind a recording proxy, a temporary settings folder, the
// English table and one owner with one pet, for the manual-entry tests.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "NotificationRecorder.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "shell/ExitConfirmDialog.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

class ManualEntryFixture {
public:
    // Starts everything; the pet becomes current. TZ is pinned first.
    bool start(const char *tz = "Europe/Berlin")
    {
        qputenv("TZ", tz);
        tzset();
        if (!agent.start())
            return false;
        settings = std::make_unique<TempSettings>(TempSettings::externalAgent(proxy.url()));
        if (!translator.load(QStringLiteral(":/linguist_en_US.qm")))
            return false;
        QCoreApplication::installTranslator(&translator);
        owner = seed::addOwner(agent);
        pet = seed::addPet(agent, owner);
        VetData::instance()->presetCurrentPetIdx(pet);
        return !pet.isEmpty();
    }

    // The pet's insulin names as the health page stores them.
    void setInsulins(const QString &petIdx, const QString &names)
    {
        QJsonObject health
            = agent.command(QStringLiteral("getHealthinfo"), { { "pet_idx", petIdx } }).value("healthinfo").toObject();
        health.insert("pet_idx", petIdx);
        health.insert("is_insulin", "Y");
        health.insert("insulins", names);
        health.insert("glucose_unit", "mg/dL");
        agent.command(QStringLiteral("setHealthinfo"), health);
    }

    // The pet's stored readings, newest first.
    QList<QJsonObject> stored(const QString &unit = QStringLiteral("mg/dL"))
    {
        return seed::readings(
            agent.command(QStringLiteral("getLogbook1"), seed::allData(pet, QStringLiteral("des"), unit)));
    }

    QList<QJsonObject> sent(const QString &cmd) const { return proxy.sent(cmd); }

    static QString lastBalloon() { return lastBalloonText(); }
    static QStringList balloonTexts()
    {
        QStringList texts;
        for (UIBalloonAlertView *b : UIBalloonAlertView::balloons())
            texts << b->text();
        return texts;
    }
    static void clearBalloons() { qDeleteAll(UIBalloonAlertView::balloons()); }

    static void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    void settle() { proxy.settle(); }

    // Answers the next confirmation question with OK or Cancel once it shows.
    static void answerNextQuestion(bool ok, bool *asked = nullptr)
    {
        QTimer::singleShot(0, [ok, asked]() {
            QTRY_VERIFY_WITH_TIMEOUT(visibleQuestion(), 10000);
            if (asked)
                *asked = true;
            ExitConfirmDialog *question = visibleQuestion();
            click(ok ? question->okButton() : question->cancelButton());
        });
    }
    static ExitConfirmDialog *visibleQuestion()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }

    // Points the application at a port where nobody answers, and back.
    void agentDown(bool down)
    {
        Settings::instance()->setValue(QStringLiteral("database_url_0"),
            down ? QStringLiteral("http://127.0.0.1:%1/").arg(AgentProcess::freePort()) : proxy.url());
    }

    AgentProcess agent;
    AgentProxy proxy { agent };
    std::unique_ptr<TempSettings> settings;
    QTranslator translator;
    QString owner;
    QString pet;
};
