#include "DialogForQXAuth.h"

#include "platform/AgentLauncher.h"
#include "ui_DialogForQXAuth.h"

#include <QDebug>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

DialogForQXAuth::DialogForQXAuth(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogForQXAuth)
{
    ui->setupUi(this);
    resize(720, 502);
    ui->webView_qx->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    ui->webView_qx->settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    ui->webView_qx->setUrl(QUrl(QStringLiteral("about:blank")));
    // Always the local agent's own page, whatever agent the settings name.
    ui->webView_qx->load(QUrl(AgentLauncher::localUrl() + QStringLiteral("/auth"), QUrl::TolerantMode));
    connect(ui->webView_qx, &QWebView::urlChanged, this, &DialogForQXAuth::URLChanged);
    connect(ui->webView_qx, &QWebView::loadFinished, this, &DialogForQXAuth::finishLoading);
}

DialogForQXAuth::~DialogForQXAuth()
{
    // The view reports its stopped load while it is being destroyed, after the form.
    disconnect(ui->webView_qx, nullptr, this, nullptr);
    delete ui;
}

void DialogForQXAuth::URLChanged()
{
    qDebug() << "urlChanged : " << ui->webView_qx->url();
}

void DialogForQXAuth::finishLoading(bool)
{
    qDebug() << "finishLoading : " << ui->webView_qx->url();
    takeAnswer(ui->webView_qx->page()->mainFrame()->findFirstElement(QStringLiteral("body")).toPlainText());
}

bool DialogForQXAuth::takeAnswer(const QString &bodyText)
{
    const QStringList parts = bodyText.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    m_firstAnswer = parts.at(0);
    m_secondAnswer = parts.at(1);
    close();
    deleteLater();
    return true;
}
