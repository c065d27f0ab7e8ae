#include "ReportView.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
int servicePort = 9000;

QString text(const QJsonObject &record, const char *key)
{
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}
} // namespace

ReportView::ReportView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportView"));
    resize(809, 322);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *page = new QVBoxLayout(this);
    page->setObjectName(QStringLiteral("verticalLayout"));
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);

    auto *title = new QHBoxLayout;
    title->setSpacing(0);
    title->setSizeConstraint(QLayout::SetMinimumSize);
    title->setContentsMargins(-1, 14, -1, 14);
    title->addSpacing(40);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label_2"));
    icon->setPixmap(QPixmap(QStringLiteral(":/images/maincontentview/viewReport_normal.png")));
    title->addWidget(icon);
    title->addSpacing(10);
    auto *caption = new QLabel(tr("REPORT"), this);
    caption->setObjectName(QStringLiteral("label"));
    caption->setFont(QFont(QStringLiteral("Nanum Gothic"), 24));
    title->addWidget(caption);
    title->addStretch();
    for (const char *name : { "toolButton", "toolButton_2" }) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setText(QStringLiteral("..."));
        title->addWidget(tool);
    }
    title->addSpacing(40);
    page->addLayout(title);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(-1, 5, -1, 6);
    controls->addSpacing(20);
    const struct {
        const char *name;
        int width;
    } boxes[] = { { "comboBox_4", 150 }, { "comboBox_3", 150 }, { "comboBox_2", 120 }, { "comboBox", 120 } };
    for (const auto &box : boxes) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(box.name));
        combo->setMinimumWidth(box.width);
        controls->addWidget(combo);
        controls->addSpacing(8);
    }
    auto *apply = new QPushButton(QStringLiteral("DATA_APPLY"), this);
    apply->setObjectName(QStringLiteral("pushButton"));
    apply->setMinimumHeight(40);
    controls->addWidget(apply);
    controls->addSpacing(20);
    page->addLayout(controls);

    auto *chartArea = new QVBoxLayout;
    auto *chart = new QWidget(this);
    chart->setObjectName(QStringLiteral("chartView"));
    chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart->setMaximumSize(50000, 50000);
    chartArea->addWidget(chart);
    page->addLayout(chartArea);

    requestToServer();
}

ReportView::~ReportView() = default;

void ReportView::setServicePort(int port)
{
    servicePort = port;
}

void ReportView::requestToServer()
{
    const QString id = QStringLiteral("1");
    const QString from = QStringLiteral("2015-01-01 00:00:00");
    const QString to = QStringLiteral("2015-01-05 23:59:59");
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ReportView::serviceRequestFinished);
    const QString url = QStringLiteral("http://127.0.0.1:%1/helloSqlite?id=%2&from=\"%3\"&to=\"%4\"")
                            .arg(servicePort)
                            .arg(id, from, to);
    qDebug() << "ReportView request" << url;
    manager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
}

QJsonObject ReportView::parseBody(const QByteArray &body)
{
    const int end = body.indexOf('\0');
    return QJsonDocument::fromJson(end < 0 ? body : body.left(end)).object();
}

QString ReportView::dumpRecords(const QJsonObject &records)
{
    QString dump = QStringLiteral("(%1)\n").arg(records.size());
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject record = records.value(QString::number(i)).toObject();
        dump += text(record, "id") + QLatin1Char('\t') + text(record, "glucose") + QLatin1Char('\t')
            + text(record, "dDate") + QStringLiteral("\t\t") + text(record, "time") + QLatin1Char('\n');
        qDebug() << record.value(QLatin1String("dDate")) << record.value(QLatin1String("dDate")).type();
    }
    return dump;
}

void ReportView::serviceRequestFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "ReportView::serviceRequestFinished ERROR";
    } else {
        const QByteArray body = reply->readAll();
        qDebug().noquote() << QString::fromUtf8(body.left(body.indexOf('\0') < 0 ? body.size() : body.indexOf('\0')));
        m_reply = parseBody(body);
        qDebug().noquote() << dumpRecords(m_reply);
        if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
            while (QLayoutItem *item = box->takeAt(0))
                delete item;
        }
    }
    reply->deleteLater();
}
