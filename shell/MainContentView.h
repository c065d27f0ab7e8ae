#pragma once

#include "HomeSummary.h"

#include <QGenericArgument>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QWebView;
class UiHIconTextButton;
class UiRecordNotice;
namespace Ui {
class MainContentView;
}

// The home screen: the current pet's 14-day average and reading count in a
// gauge, the application's and the latest release's versions with the update
// button, and the information page.
class MainContentView : public QWidget {
    Q_OBJECT

public:
    explicit MainContentView(QWidget *parent = nullptr);
    ~MainContentView() override;

    // The Settings.ini key naming the version-information server's host; with
    // none, no query is sent.
    static const char *const versionServerHostKey;

    void getPetSummary();
    void setSummaryUi();
    // The average's largest type size, and the width inside the ring it must fit.
    static constexpr int averageFontPixels = 90;
    static constexpr int ringInnerWidth = 176;
    QString circleFrameStyleSheet(
        double average, double beginTarget, double endTarget, double lowLimit, double highLimit) const;

    void getLatestVersion();
    int integerVersion(QString version) const;
    bool checkVersion();

    QString getInfoFilePath();
    void getCurrentInfoFromServer();
    bool checkVersionRevision(QString url);
    void setCurrentInfoTab(bool current);

    // What the view shows and holds, for its users and tests.
    Ui::MainContentView *form() const { return ui; }
    QWebView *pageView() const { return m_pageView; }
    UiHIconTextButton *updateButton() const { return m_updateButton; }
    QString downloadUrl() const { return m_downloadUrl; }
    HomeSummary::PetSummary summary() const { return m_summary; }
    UiRecordNotice *loadNotice() const { return m_notice; }

signals:
    void blockDrChildCombo(bool);
    void checkUsersListCount();

public slots:
    void labelTextChange(QString);
    void on_finished_petloaded();
    void currentPetChanged(int petIndex);
    void on_finished_getPetsummary(QJsonObject *result);
    void listsNotLoaded();
    void finished_getOwnerslist(QJsonObject *result);

    void on_finished_getLatestVersion(QNetworkReply *reply);
    void on_versionUpdateBtn_clicked();
    void on_finished_updateVersion(QNetworkReply *reply);
    void exitConfirmClickedOk(QGenericArgument arg);

    void getCurrentInfoFromLocal();
    QString getInfoFileName();
    QString getUrlStringPrefixOfInfoFile();
    void getLatestInfoFromServer();
    void on_finished_getInfoFromServer(QNetworkReply *reply);
    void linkClickedFromHompage(QUrl url);
    void on_currentInfoButton_clicked();
    void on_latestInfoButton_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Sends one query to the version-information server; false when no host is
    // configured and so nothing was sent.
    bool sendServerQuery(int port, const QString &key, void (MainContentView::*slot)(QNetworkReply *));
    void replacePageView();
    void fitAverageIntoRing();
    void askToDownload(const QString &address);
    QStringList localPages() const;

    Ui::MainContentView *ui;
    QWebView *m_pageView = nullptr;
    UiHIconTextButton *m_updateButton = nullptr;
    HomeSummary::PetSummary m_summary;
    UiRecordNotice *m_notice = nullptr;
    QString m_downloadUrl;
    QJsonObject m_ownersReply;
};
