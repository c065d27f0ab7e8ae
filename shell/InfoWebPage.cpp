/*
 * Builds the web view for the information page and filters where it may go. The constructor
 * switches off scripts and plug-ins and delegates links, so clicks reach the view's owner as
 * linkClicked, while other navigation passes acceptNavigationRequest.
 */
#include "InfoWebPage.h"

#include "InfoPageRules.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

InfoWebPage::InfoWebPage(const QStringList &localPages, QObject *parent)
    : QWebPage(parent)
    , m_localPages(localPages)
{
    QWebSettings *web = settings();
    web->setAttribute(QWebSettings::JavascriptEnabled, false);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

QWebView *InfoWebPage::createView(const QStringList &localPages)
{
    auto *view = new QWebView;
    // The view is the page's parent, so deleting the view deletes its page too.
    view->setPage(new InfoWebPage(localPages, view));
    view->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    return view;
}

bool InfoWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // The "about" scheme, as in about:blank, is let through ahead of the address rules, which
    // would refuse it.
    if (url.scheme() != QLatin1String("about") && !InfoPageRules::isAllowedAddress(url, m_localPages)) {
        qWarning() << "refused" << url.toString();
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
