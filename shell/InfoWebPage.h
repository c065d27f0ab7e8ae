#pragma once

#include <QStringList>
#include <QWebPage>

class QWebView;

// The information page's web page: no scripts or plug-ins, every link handed
// to the owner, and no navigation of its own to anything but http, https and
// the local information pages (a page from a plain-HTTP server must not take
// us anywhere else, for example with a refresh to another scheme).
class InfoWebPage : public QWebPage {
    Q_OBJECT

public:
    InfoWebPage(const QStringList &localPages, QObject *parent);

    // A new view with such a page, its horizontal scroll bar off.
    static QWebView *createView(const QStringList &localPages);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    QStringList m_localPages;
};
