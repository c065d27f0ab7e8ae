/*
 * Turns the two numbers entered in the form into a batch of generated readings and sends them as
 * one command through an SLObject. The reply comes back by signal, goes to PopupHandler for
 * checking, and ends the dialog.
 */
#include "DummyDataView.h"

#include "DownloadRules.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_DummyDataView.h"

#include <QDebug>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTime>

DummyDataView::DummyDataView(QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::DummyDataView)
{
    ui->setupUi(this);
    ui->day_lineEdit->setValidator(new QIntValidator(1, 1000, this));
    ui->count_lineEdit->setValidator(new QIntValidator(1, 1000, this));
    setWindowTitle(tr("DUMMY"));
}

DummyDataView::~DummyDataView()
{
    delete ui;
}

QString DummyDataView::isoDateTimeWithOffset(const QDateTime &dt)
{
    return Settings::toIsoDateTimeString(dt);
}

void DummyDataView::on_pushButton_clicked()
{
    // The validators let an empty field stand while it is edited, and toInt would read it as 0.
    if (ui->day_lineEdit->text().isEmpty() || ui->count_lineEdit->text().isEmpty())
        return;
    const int days = ui->day_lineEdit->text().toInt();
    const int perDay = ui->count_lineEdit->text().toInt();
    // The seed is the seconds since midnight, so 01:00:10 gives 3610, and two clicks within one
    // second draw the same numbers.
    QRandomGenerator generator(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
    const QJsonArray readings = DownloadRules::generateReadings(days, perDay, ui->mmol_radioButton->isChecked(),
        VetData::instance()->currentPetIdx(), QDate::currentDate(), [&generator] { return generator.generate(); });
    qDebug().noquote() << QJsonDocument(readings).toJson(QJsonDocument::Compact) << readings.size();

    auto *agent = new SLObject(nullptr);
    // Connected before the command is sent, so that no reply can arrive ahead of its slot.
    connect(agent, &SLObject::executeCmd, this, &DummyDataView::uploadGlucoseData_finished);
    agent->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("uploadData") }, { QStringLiteral("data"), readings } });
}

void DummyDataView::uploadGlucoseData_finished(QJsonObject *reply)
{
    PopupHandler::instance()->checkReply(reply, QStringLiteral("uploadData"));
    // Closes whatever the reply said.
    close();
}
