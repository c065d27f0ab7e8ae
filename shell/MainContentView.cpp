/*
 * Runs the home screen by asynchronous requests: construction loads the local information page,
 * asks the server for the latest version and asks the data service for the current pet's summary.
 * The version reply leads to checkVersion and then to a query for the running version's page,
 * which may take the place of the local one. Pet and list notifications lead back to
 * getPetSummary. m_summary holds the texts being shown, and m_pageView the web view in use, which
 * replacePageView swaps for a fresh one. Addresses from the server or a page pass InfoPageRules
 * before they are loaded or opened.
 */
#include "MainContentView.h"

#include "ExitConfirmDialog.h"
#include "InfoPageRules.h"
#include "InfoWebPage.h"
#include "VersionCheck.h"
#include "app/AgentTrouble.h"
#include "app/DayBounds.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_MainContentView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebView>

const char *const MainContentView::versionServerHostKey = "version_server_host";

MainContentView::MainContentView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MainContentView)
{
    ui->setupUi(this);

    m_updateButton = new UiHIconTextButton(QStringLiteral(":/images/home/download.png"),
        QStringLiteral(":/images/home/download_over.png"), true, false, nullptr);
    ui->versionUpdateBtnLayout->addWidget(m_updateButton);
    connect(m_updateButton, &UiHIconTextButton::onClickedButton, this, &MainContentView::on_versionUpdateBtn_clicked);

    ui->glucoseUnitLabel->setText(
        tr("LOG_BOOK_GLUCOSE_UNIT") + QStringLiteral(": ") + Settings::instance()->getGlucoseUnit());

    // Has to exist before getCurrentInfoFromLocal() below, which loads into it and connects its
    // links.
    m_pageView = InfoWebPage::createView(localPages());
    ui->webViewLayout->addWidget(m_pageView);

    ui->serverHtmlWidget->hide();
    ui->currentVersionNum_label->setText(VersionCheck::applicationVersion());
    // The alarm and the update button stay hidden until checkVersion() finds a newer release.
    ui->versionUpdateAlarmWidget->hide();
    ui->versionUpdateBtnWidget->hide();

    // Over the gauge: "---" there is no average of a pet without readings
    // while the summary could not be loaded.
    m_notice = new UiRecordNotice(ui->summarywidget, LoadNotice::Subject::Readings);

    // These three come after the widgets and the notice are made: without a current pet,
    // getPetSummary() uses m_notice at once instead of waiting for a reply.
    getCurrentInfoFromLocal();
    getLatestVersion();
    getPetSummary();

    // A summary the data service could not give while something kept it
    // from the records comes by itself once it answers again; without the
    // lists, their reload brings it.
    connect(AgentTrouble::instance(), &AgentTrouble::changed, this, [this] {
        // A notice not hidden marks a summary still owed. isHidden() tells whether the notice
        // itself was hidden, not whether it is on screen, so this works while the home screen is
        // covered or not shown.
        if (!AgentTrouble::instance()->lasts() && !m_notice->isHidden()
            && !VetData::instance()->currentPetIdx().isEmpty())
            getPetSummary();
    });

    // The slots are named as text, which the compiler does not check: renaming one or changing its
    // parameters means changing the text here as well.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_LISTS_NOT_LOADED"), "listsNotLoaded()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED"), "on_finished_petloaded()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "on_finished_petloaded()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
}

MainContentView::~MainContentView()
{
    // Mirrors the registrations in the constructor; an observer added there needs its removal here
    // under the same name.
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_LISTS_NOT_LOADED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    // Queries still running end with the view; their answers must not reach it.
    for (QNetworkAccessManager *manager : findChildren<QNetworkAccessManager *>())
        disconnect(manager, nullptr, this, nullptr);
    // The page view is a child widget and is destroyed only after this body, when the form is
    // gone, so its links must no longer reach the slots.
    if (m_pageView)
        disconnect(m_pageView, nullptr, this, nullptr);
    // Frees only the form's structure of pointers; the widgets themselves are children and go with
    // the QWidget base.
    delete ui;
}

void MainContentView::labelTextChange(QString) { }

// ---- Pet summary ----

void MainContentView::on_finished_petloaded()
{
    // Only selects the first pet; the summary is asked for when NOTI_CURRENT_PET_INDEX_CHANGED
    // reaches currentPetChanged().
    VetData::instance()->setCurrentPetIndex(0);
}

// The index is not needed, since getPetSummary() reads the current pet from VetData.
void MainContentView::currentPetChanged(int)
{
    getPetSummary();
}

void MainContentView::getPetSummary()
{
    VetData *data = VetData::instance();
    const QString petIdx = data->currentPetIdx();
    if (petIdx.isEmpty()) {
        m_summary.average = QLatin1String(HomeSummary::noValue);
        m_summary.count = QLatin1String(HomeSummary::noValue);
        setSummaryUi();
        // No pet for want of the owner and pet lists is no pet without readings.
        if (!data->listsMissing())
            m_notice->hide();
        else if (data->listsLate())
            m_notice->showNotYet();
        else
            m_notice->showNotice();
        return;
    }
    QJsonObject parameters;
    parameters.insert(QStringLiteral("pet_idx"), petIdx);
    parameters.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    // The range ends at the start of tomorrow, so today's readings lie before it: asked on 10
    // March, to_date is the start of 11 March.
    parameters.insert(QStringLiteral("to_date"), DayBounds::dayStartText(QDate::currentDate().addDays(1)));
    parameters.insert(QStringLiteral("days"), QStringLiteral("14"));
    QJsonObject command;
    command.insert(QStringLiteral("ver"), QStringLiteral("1.0"));
    command.insert(QStringLiteral("cmd"), QStringLiteral("getPetsummary"));
    command.insert(QStringLiteral("data"), QJsonArray { parameters });

    auto *agent = new SLObject(nullptr);
    // The reply is only good for the pet it was asked for.
    agent->setProperty("pet_idx", petIdx);
    connect(agent, &SLObject::executeCmd, this, &MainContentView::on_finished_getPetsummary);
    // petIdx is captured by value, so a slow answer for a pet that is no longer current leaves the
    // notice alone.
    connect(agent, &SLObject::notAnsweredInTime, this, [this, petIdx] {
        if (petIdx == VetData::instance()->currentPetIdx())
            m_notice->showNotYet();
    });
    agent->sendJsonCmd(command);
}

// With no current pet, getPetSummary() sends nothing and only picks the notice that suits the
// state of the lists. With a pet selected, its summary stays as it is.
void MainContentView::listsNotLoaded()
{
    if (VetData::instance()->currentPetIdx().isEmpty())
        getPetSummary();
}

void MainContentView::on_finished_getPetsummary(QJsonObject *result)
{
    // The sender is the SLObject that carries the pet's index as a property. If pet "3" was asked
    // for and "5" is current by the time the reply comes, the reply is dropped. A direct call has
    // no sender and skips this test.
    if (QObject *request = sender()) {
        const QString askedFor = request->property("pet_idx").toString();
        if (askedFor != VetData::instance()->currentPetIdx()) {
            qDebug() << "summary of pet" << askedFor << "arrived late, dropped";
            return;
        }
    }
    PopupHandler::instance()->checkReply(result, QString());
    m_notice->showFor(result);
    m_summary = HomeSummary::readReply(result);
    setSummaryUi();
}

void MainContentView::setSummaryUi()
{
    ui->glucoseValueLabel->setText(HomeSummary::averageText(m_summary.average, m_summary.unit));
    // Measures the label's text, so it has to follow the setText() above.
    fitAverageIntoRing();
    ui->glucoseCount->setText(m_summary.count);
    ui->postCircleWidget->setStyleSheet(HomeSummary::summaryStyleSheet(m_summary));
}

// The form draws the average at 90 px in a font Linux lacks; in the stand-in an
// mmol/L figure such as "16.7" is wider than the ring, so the figure gets the
// largest size up to 90 px that fits inside.
void MainContentView::fitAverageIntoRing()
{
    QLabel *label = ui->glucoseValueLabel;
    const QString style = QStringLiteral("font: 75 %1px \"Arial Unicode MS\";\ncolor: #30383b;");
    QFont font = label->font();
    // The style's weight 75 is the value of QFont::Bold in Qt 5; measuring in another weight would
    // give widths that do not match what is drawn.
    font.setWeight(QFont::Bold);
    int pixelSize = averageFontPixels;
    // Width shrinks roughly in step with size: a text 200 wide at 90 px is about 178 at 80 px and
    // 173 at 78 px, so 78 is the first to fit in 176. The loop ends at 30 without measuring, so 30
    // px is used even for a text that is still too wide.
    for (; pixelSize > 30; pixelSize -= 2) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= ringInnerWidth)
            break;
    }
    label->setStyleSheet(style.arg(pixelSize));
}

QString MainContentView::circleFrameStyleSheet(
    double average, double beginTarget, double endTarget, double lowLimit, double highLimit) const
{
    return HomeSummary::circleFrameStyleSheet(average, beginTarget, endTarget, lowLimit, highLimit);
}

// Keeps a copy of the reply, so the caller's object need not outlive the call; a null reply leaves
// the previous copy in place.
void MainContentView::finished_getOwnerslist(QJsonObject *result)
{
    if (!result)
        return;
    m_ownersReply = *result;
    qDebug() << m_ownersReply.value(QStringLiteral("return")).toObject().value(QStringLiteral("code")).toString();
}

// ---- Version check ----

bool MainContentView::sendServerQuery(int port, const QString &key, void (MainContentView::*slot)(QNetworkReply *))
{
    const QUrl url
        = VersionCheck::queryUrl(Settings::instance()->getTextValue(QLatin1String(versionServerHostKey)), port, key);
    if (!url.isValid()) {
        qDebug() << "no version-information server configured; not asking for" << key;
        return false;
    }
    // Each query has its own manager, so its finished signal belongs to this query and the
    // captured slot alone. As a child of the view, the manager is found by the destructor, which
    // cuts off answers still to come.
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, [this, manager, slot](QNetworkReply *reply) {
        (this->*slot)(reply);
        // Deleted from the event loop, because both objects are still in use while the signal is
        // delivered. The slot may read the reply but must not keep the pointer.
        reply->deleteLater();
        manager->deleteLater();
    });
    manager->get(QNetworkRequest(url));
    return true;
}

void MainContentView::getLatestVersion()
{
    sendServerQuery(VersionCheck::versionPort, QLatin1String(VersionCheck::latestVersionKey),
        &MainContentView::on_finished_getLatestVersion);
}

void MainContentView::on_finished_getLatestVersion(QNetworkReply *reply)
{
    // A failure ends the chain here: no version comparison and no page query, so the local page
    // stays.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "latest version:" << reply->errorString();
        UIBalloonAlertView::showMessage(tr("HOME_INTERNET_DISCONNECTED"), 1, 2000, false, 14);
        return;
    }
    const VersionCheck::ServerValue value = VersionCheck::readServerValue(reply->readAll());
    // Without a value the labels keep their texts, and checkVersion() compares with what the
    // latest version label already says.
    if (value.present) {
        ui->latestVersionNum_label->setText(value.text);
        ui->latestInfoButton->setText(value.text);
    }
    checkVersion();
    getCurrentInfoFromServer();
}

int MainContentView::integerVersion(QString version) const
{
    return VersionCheck::integerVersion(version);
}

// Returns true when the running version is not older than the latest one, so equal versions count
// as up to date. Both numbers are read back from the labels, which must be filled in before the
// call.
bool MainContentView::checkVersion()
{
    const int current = integerVersion(ui->currentVersionNum_label->text());
    const int latest = integerVersion(ui->latestVersionNum_label->text());
    if (current < latest) {
        ui->latestVersionNum_label->setStyleSheet(QStringLiteral("color: #db0909;"));
        ui->serverHtmlWidget->show();
        ui->currentInfoButton->setText(ui->currentVersionNum_label->text());
        ui->versionUpdateAlarmWidget->show();
        ui->versionUpdateBtnWidget->show();
        // The first tab stands for the running version, whose local page was loaded at the start.
        setCurrentInfoTab(true);
        return false;
    }
    ui->latestVersionNum_label->setStyleSheet(QStringLiteral("color: #6c7072;"));
    return true;
}

// Only asks the server for the address; nothing is opened until the user confirms in
// askToDownload().
void MainContentView::on_versionUpdateBtn_clicked()
{
    sendServerQuery(VersionCheck::versionPort, QLatin1String(VersionCheck::downloadAddressKey),
        &MainContentView::on_finished_updateVersion);
}

void MainContentView::on_finished_updateVersion(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "download address:" << reply->errorString();
        return;
    }
    const VersionCheck::ServerValue value = VersionCheck::readServerValue(reply->readAll());
    if (!value.present)
        return;
    askToDownload(value.text);
}

// Serves both the server's download address and installer links in the page. The empty page list
// passed to isAllowedAddress() rules out file addresses, even those of the local information
// pages.
void MainContentView::askToDownload(const QString &address)
{
    // Only a web address goes to the browser; anything else the server or a
    // page names is not ours to open.
    if (!InfoPageRules::isAllowedAddress(QUrl(address, QUrl::TolerantMode), QStringList())) {
        qWarning() << "not a web address, not opened:" << address;
        return;
    }
    // Stored before the dialog runs, because exitConfirmClickedOk() takes the address from here;
    // the signal's argument is not used.
    m_downloadUrl = address;
    auto *dialog = new ExitConfirmDialog(1, tr("INFO_CONFIRM"), tr("INFO_CONFIRM_EXIT_PROGRAM_BYSETTING"), nullptr);
    connect(dialog, &ExitConfirmDialog::onClickedOk, this, &MainContentView::exitConfirmClickedOk);
    dialog->exec();
}

void MainContentView::exitConfirmClickedOk(QGenericArgument)
{
    // The browser gets the address first; the shutdown notification goes out after that, while the
    // program is still able to hand it over.
    QDesktopServices::openUrl(QUrl(m_downloadUrl, QUrl::TolerantMode));
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_SHUTDOWN_KANORO"), Qt::AutoConnection);
}

// ---- Information page ----

QString MainContentView::getInfoFileName()
{
    return InfoPageRules::infoFileName(Settings::languageCode());
}

// Both languages' pages are listed whatever the current language is, so either file may be loaded
// or linked to.
QStringList MainContentView::localPages() const
{
    const QString folder = Settings::applicationPath() + QLatin1Char('/');
    return { folder + InfoPageRules::infoFileName(QStringLiteral("en_US")),
        folder + InfoPageRules::infoFileName(QStringLiteral("ko_KR")) };
}

// A missing page is created with a one-line text so that the view has something to load. If it
// cannot be created, the path is returned all the same.
QString MainContentView::getInfoFilePath()
{
    const QString path = Settings::applicationPath() + QLatin1Char('/') + getInfoFileName();
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.write("Html file not exists\n");
    }
    return path;
}

void MainContentView::getCurrentInfoFromLocal()
{
    m_pageView->load(QUrl::fromLocalFile(getInfoFilePath()));
    // The unique connection lets this slot run again on the same view without each click being
    // handled twice.
    connect(m_pageView, &QWebView::linkClicked, this, &MainContentView::linkClickedFromHompage, Qt::UniqueConnection);
}

// Builds the query address for the prefix alone, without a version; empty when no valid address
// can be formed, as with no server configured.
QString MainContentView::getUrlStringPrefixOfInfoFile()
{
    const QString prefix = InfoPageRules::infoKeyPrefix(Settings::languageCode());
    const QUrl url = VersionCheck::queryUrl(
        Settings::instance()->getTextValue(QLatin1String(versionServerHostKey)), VersionCheck::infoPagePort, prefix);
    return url.isValid() ? url.toString() : QString();
}

void MainContentView::getCurrentInfoFromServer()
{
    // The key is prefix plus version: for Korean and a label reading "1.2.3" it is
    // "ko_KR_info_1.2.3".
    sendServerQuery(VersionCheck::infoPagePort,
        InfoPageRules::infoKeyPrefix(Settings::languageCode()) + ui->currentVersionNum_label->text(),
        &MainContentView::on_finished_getInfoFromServer);
}

void MainContentView::replacePageView()
{
    // The old view may still be delivering a signal; let it go from the event loop.
    ui->webViewLayout->removeWidget(m_pageView);
    // Deletion waits for the event loop, so the old view is hidden now to keep it from showing
    // beside the new one.
    m_pageView->hide();
    m_pageView->deleteLater();
    // The new view starts blank and without a linkClicked connection; whoever loads a page into it
    // has to connect it.
    m_pageView = InfoWebPage::createView(localPages());
    ui->webViewLayout->addWidget(m_pageView);
}

void MainContentView::getLatestInfoFromServer()
{
    setCurrentInfoTab(false);
    replacePageView();
    sendServerQuery(VersionCheck::infoPagePort,
        InfoPageRules::infoKeyPrefix(Settings::languageCode()) + ui->latestVersionNum_label->text(),
        &MainContentView::on_finished_getInfoFromServer);
}

void MainContentView::on_finished_getInfoFromServer(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "information page:" << reply->errorString();
        UIBalloonAlertView::showMessage(tr("HOME_INTERNET_DISCONNECTED"), 1, 2000, false, 14);
        ui->serverHtmlWidget->hide();
        return;
    }
    const VersionCheck::ServerValue value = VersionCheck::readServerValue(reply->readAll());
    // The text "unknown" is treated like a missing value: the page in view stays.
    if (!value.present || value.text == QLatin1String("unknown"))
        return;
    // setCurrentInfoTab() disables the button of the chosen tab, so an enabled first button means
    // the latest version's tab is selected, provided the tabs are shown at all.
    const bool secondTabSelected = !ui->serverHtmlWidget->isHidden() && ui->currentInfoButton->isEnabled();
    // For the running version, a server page with the local file's name, such as
    // ".../info_en_US.html" in English, leaves the local page in place. The latest version's tab
    // loads it regardless, as no local page is loaded for that tab.
    if (!checkVersionRevision(value.text) && !secondTabSelected)
        return;
    const QUrl address(value.text, QUrl::TolerantMode);
    if (!InfoPageRules::isAllowedAddress(address, localPages())) {
        qWarning() << "information page address refused:" << value.text;
        return;
    }
    replacePageView();
    m_pageView->load(address);
    // The view was made just above, so this is its first connection.
    connect(m_pageView, &QWebView::linkClicked, this, &MainContentView::linkClickedFromHompage);
}

bool MainContentView::checkVersionRevision(QString url)
{
    return InfoPageRules::differsFromLocal(url, getInfoFileName());
}

// Handles every link of the page, since the page delegates them all. Installer links go through
// the confirmation, which ends the program on OK; other allowed addresses open directly and the
// program keeps running.
void MainContentView::linkClickedFromHompage(QUrl url)
{
    if (!InfoPageRules::isAllowedAddress(url, localPages())) {
        qWarning() << "link not opened:" << url.toString();
        return;
    }
    if (InfoPageRules::isDownloadLink(url)) {
        askToDownload(url.toString());
        return;
    }
    QDesktopServices::openUrl(url);
}

void MainContentView::on_currentInfoButton_clicked()
{
    setCurrentInfoTab(true);
    replacePageView();
    // The local page fills the new view at once; the server's answer may replace it later.
    getCurrentInfoFromLocal();
    getCurrentInfoFromServer();
}

void MainContentView::on_latestInfoButton_clicked()
{
    setCurrentInfoTab(false);
    replacePageView();
    getLatestInfoFromServer();
}

void MainContentView::setCurrentInfoTab(bool current)
{
    const QString common = QStringLiteral("border-radius: 0px; font: 14px; padding: 0px; ");
    const QString selected = QStringLiteral("QPushButton { border-image: url(:/images/home/tab_over.png); ") + common
        + QStringLiteral("color: %1; }");
    const QString normal = QStringLiteral("QPushButton { border-image: url(:/images/home/tab_normal.png); ") + common
        + QStringLiteral("color: %1; } QPushButton:hover { border-image: "
                         "url(:/images/home/tab_over.png); }");
    for (QPushButton *tab : { ui->currentInfoButton, ui->latestInfoButton })
        tab->setFixedSize(45, 23);
    // The chosen tab cannot be clicked again, and on_finished_getInfoFromServer() reads the
    // selection from this enabled state.
    ui->currentInfoButton->setEnabled(!current);
    ui->latestInfoButton->setEnabled(current);
    // The colour belongs to the button, not to its state: grey for the running version and red for
    // the latest, whichever is selected.
    ui->currentInfoButton->setStyleSheet((current ? selected : normal).arg(QStringLiteral("#6c7072")));
    ui->latestInfoButton->setStyleSheet((current ? normal : selected).arg(QStringLiteral("#db0909")));
}

void MainContentView::resizeEvent(QResizeEvent *)
{
    if (m_pageView)
        m_pageView->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
}
