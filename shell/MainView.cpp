/*
 * Builds the application's main window, moves it between pages and closes it in two stages. Menu
 * clicks and several notifications mark a menu button and call showPage, which keeps an open page
 * of the same class, or showFreshPage, which builds a new one; createPage turns the class name
 * into a widget and the content view receives it. Slots reach the buttons by their index in kMenu,
 * so setupView must run before them. Closing first asks the local agent to exit and starts a
 * timer, and the timer then closes the window whether or not the agent has answered.
 */
#include "MainView.h"

#include "ContentView.h"
#include "MainContentView.h"
#include "PlaceholderPage.h"
#include "SettingView.h"
#include "TopBarView.h"
#include "app/AgentKey.h"
#include "app/AgentStartupCheck.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "download/DatamanagerView.h"
#include "download/DownloadView.h"
#include "manualentry/Manuallnput.h"
#include "platform/AgentLauncher.h"
#include "reports/ViewReportMain.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "users/UserMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The caption may be null, as in the settings row, and the button then gets no title. The slot is
// a member pointer, so a wrong name fails to compile, unlike the slot texts in kObservers.
struct MenuEntry {
    const char *normal;
    const char *over;
    const char *caption;
    void (MainView::*slot)(UIButton *);
};

// The row order is a contract: setupView puts rows 0 to 4 at the top of the menu and row 5 at the
// bottom, and the slots address the buttons by the same numbers, such as 1 for the user page.
// Inserting a row means changing those numbers too.
const MenuEntry kMenu[] = {
    { ":/images/main_buttons/home_normal.png", ":/images/main_buttons/home_over.png", QT_TR_NOOP("MAIN_HOME"),
        &MainView::onClickedMain },
    { ":/images/main_buttons/user_normal.png", ":/images/main_buttons/user_over.png", QT_TR_NOOP("MAIN_USER"),
        &MainView::onClickedUser },
    { ":/images/main_buttons/reportView_normal.png", ":/images/main_buttons/reportView_over.png",
        QT_TR_NOOP("MAIN_REPORT"), &MainView::onClickedReport },
    { ":/images/main_buttons/dataManagement_normal.png", ":/images/main_buttons/dataManagement_over.png",
        QT_TR_NOOP("MAIN_DATA"), &MainView::onClickedData },
    { ":/images/main_buttons/manualEntry_normal.png", ":/images/main_buttons/manualEntry_over.png",
        QT_TR_NOOP("MAIN_MANULALINPUT"), &MainView::onClickedAdd },
    { ":/images/main_buttons/settings_normal.png", ":/images/main_buttons/settings_over.png", nullptr,
        &MainView::onClickedSettings },
};

const char *const kButtonBackground = ":/images/main_buttons/basicButtonBg.png";
// Left edge of the content area in pixels, used by setupView and resizeEvent alike: a window 1000
// wide leaves 889 for the page.
constexpr int kMenuLeft = 111;

struct Observer {
    const char *name;
    const char *slot;
};
// Each text spells the signature of a slot declared in MainView. The compiler doesn't check it, so
// a renamed slot needs its row here changed as well.
const Observer kObservers[] = {
    { "NOTI_OWNERS_LIST_RELOADED_LAST", "setEnableButton()" },
    { "NOTI_PETS_LIST_RELOADED", "setEnableButton()" },
    { "NOTI_NO_OWNER", "setEnableButton()" },
    { "NOTI_LOAD_MANUALINPUT", "onClickedAddFromContentView()" },
    { "NOTI_NEED_VIEWING_TRAND_GRAPH", "changeReportView()" },
    { "NOTI_SEARCH_VETDATA", "searchVetdataInfo()" },
    { "NOTI_EXIT_KANORO_AGENT", "exitKanoroAgent()" },
    { "NOTI_SHUTDOWN_KANORO", "shutdown()" },
};

} // namespace

MainView::MainView(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{
    qDebug() << "main window created";
    // Not the program file's name, which is lower case on this platform.
    setWindowTitle(QStringLiteral("Kanoro"));
    setMinimumSize(1000, 670);
    // The size is set before setupView, which works out the content area from width() and
    // height(). resizeEvent needs the top bar and the content view, and gets them because Qt holds
    // resize events back until a hidden window is shown.
    setGeometry(100, 100, 1000, 670);
    Startup::ensureNanumFont();
    setupView();
    m_settingsClickCount = 0;
    m_menuButtons.first()->setSelected(true);

    // The first page is made directly, not through a click, so the constructor selects button 0
    // itself to match it.
    m_currentPage = new MainContentView(nullptr);
    m_currentPage->setGeometry(0, 0, m_contentView->width(), m_contentView->height());
    m_contentView->setContentView(m_currentPage);

    // Registered last, because the slots use the menu buttons and the content view created above.
    // The destructor walks the same table, so a new row is removed again without further code.
    for (const Observer &observer : kObservers)
        NotificationCenter::addObserver(this, QLatin1String(observer.name), observer.slot);
}

MainView::~MainView()
{
    qDebug() << "main window destroyed";
    for (const Observer &observer : kObservers)
        NotificationCenter::removeObserver(this, QLatin1String(observer.name), nullptr);
    // Exit requests still on their way must not report back into a dying window.
    for (QNetworkAccessManager *manager : findChildren<QNetworkAccessManager *>())
        disconnect(manager, nullptr, this, nullptr);
    // Deleting a child takes it out of its parent, so the base destructor doesn't delete these
    // widgets a second time.
    qDeleteAll(m_menuButtons);
    m_menuButtons.clear();
    delete m_topBar;
    delete m_contentView;
}

void MainView::setupView()
{
    m_topBar = new TopBarView(nullptr);
    connect(m_topBar, &TopBarView::topBarDragging, this, &MainView::moveWindow, Qt::DirectConnection);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(m_topBar);

    auto *menuShadow = new QWidget;
    menuShadow->setMinimumHeight(5);
    menuShadow->setMaximumWidth(QImage(QStringLiteral(":/images/main_buttons/user_normal.png")).width());
    menuShadow->setStyleSheet(QStringLiteral("border-image:url(:/images/topbar/titleShadowMenu.png);"));
    auto *pageShadow = new QWidget;
    pageShadow->setMinimumHeight(5);
    pageShadow->setStyleSheet(QStringLiteral("border-image:url(:/images/topbar/titleShadowView.png);"));
    auto *shadowRow = new QHBoxLayout;
    shadowRow->addWidget(menuShadow);
    shadowRow->addWidget(pageShadow);

    // Image slot 0 takes the normal picture and slot 1 the "over" picture. Appending in table
    // order is what makes a button's index equal to its row in kMenu.
    for (const MenuEntry &entry : kMenu) {
        auto *button = new UIButton(nullptr, false);
        button->setImage(QImage(QLatin1String(entry.normal)), 0);
        button->setImage(QImage(QLatin1String(entry.over)), 1);
        button->setBackgroundImage(QImage(QLatin1String(kButtonBackground)), 0);
        if (entry.caption)
            button->setTitle(tr(entry.caption), 0);
        connect(button, &UIButton::onClicked, this, entry.slot);
        m_menuButtons.append(button);
    }

    auto *menuPanel = new QWidget;
    auto *menuLayout = new QVBoxLayout(menuPanel);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    for (int i = 0; i < 5; ++i)
        menuLayout->addWidget(m_menuButtons[i]);
    // The expanding spacer takes the free height, which pushes the settings button to the bottom
    // of the menu.
    menuLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    menuLayout->addWidget(m_menuButtons[5]);
    menuPanel->setMaximumWidth(QImage(QLatin1String(kButtonBackground)).width());
    menuPanel->setStyleSheet(QStringLiteral("background-image:url(:/images/main_buttons/basicButtonBg.png)"));

    m_contentView = new ContentView(this);
    // This geometry matters before any layout pass: the constructor sizes the first page from the
    // content view's width and height.
    m_contentView->setGeometry(kMenuLeft, m_topBar->height(), width() - kMenuLeft, height() - m_topBar->height());
    auto *contentColumn = new QVBoxLayout;
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(m_contentView);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(menuPanel);
    body->addLayout(contentColumn);

    auto *mainLayout = new QVBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(shadowRow);
    mainLayout->addLayout(body);
    setLayout(mainLayout);
}

// ---- Navigation ----

QString MainView::pageClassName(const QWidget *page)
{
    // No page gives an empty name, which equals none of the names the navigation asks for.
    if (!page)
        return QString();
    if (const auto *placeholder = qobject_cast<const PlaceholderPage *>(page))
        return placeholder->pageClass();
    return QLatin1String(page->metaObject()->className());
}

// Each name tested here must equal the Qt class name of the page it creates, or showPage would not
// recognise the open page and would rebuild it on every click. Any other name gives a
// PlaceholderPage that answers to that name. The tab reaches only UserMain and the placeholder;
// the other pages ignore it. Pages start without a parent, and showFreshPage hands them to the
// content view.
QWidget *MainView::createPage(const QString &pageClass, int tab)
{
    if (pageClass == QLatin1String("MainContentView"))
        return new MainContentView(nullptr);
    if (pageClass == QLatin1String("SettingView"))
        return new SettingView(nullptr);
    if (pageClass == QLatin1String("UserMain"))
        return new UserMain(0, tab, nullptr);
    if (pageClass == QLatin1String("DatamanagerView"))
        return new DatamanagerView(nullptr);
    if (pageClass == QLatin1String("Manuallnput"))
        return new Manuallnput(nullptr);
    if (pageClass == QLatin1String("ViewReportMain"))
        return new ViewReportMain(nullptr);
    return new PlaceholderPage(pageClass, tab);
}

// Compares pointers, so exactly the sender ends up selected and the rest are cleared. A sender
// outside the menu would leave no button selected.
void MainView::selectMenuButton(UIButton *sender)
{
    for (UIButton *button : qAsConst(m_menuButtons))
        button->setSelected(button == sender);
}

void MainView::showFreshPage(const QString &pageClass, int tab)
{
    // m_currentPage changes before the content view does, and the previous page is not deleted
    // here. The new page is sized by hand to fill the content view as it is now.
    m_currentPage = createPage(pageClass, tab);
    m_currentPage->setGeometry(0, 0, m_contentView->width(), m_contentView->height());
    m_contentView->setContentView(m_currentPage);
}

void MainView::showPage(const QString &pageClass, int tab)
{
    // A page of the same class stays with whatever the user has entered, and the tab argument is
    // then ignored. Callers that need a certain tab or new data use showFreshPage.
    if (m_currentPage && pageClassName(m_currentPage) == pageClass)
        return;
    showFreshPage(pageClass, tab);
}

void MainView::onClickedMain(UIButton *sender)
{
    selectMenuButton(sender);
    showPage(QStringLiteral("MainContentView"));
}

void MainView::onClickedUser(UIButton *sender)
{
    selectMenuButton(sender);
    showPage(QStringLiteral("UserMain"), 0);
}

void MainView::openUserInfo()
{
    selectMenuButton(m_menuButtons[1]);
    showPage(QStringLiteral("UserMain"), 0);
}

void MainView::onAddUser()
{
    qDebug() << "add user";
}

void MainView::onClickedReport(UIButton *sender)
{
    selectMenuButton(sender);
    showPage(QStringLiteral("ViewReportMain"));
}

void MainView::onClickedData(UIButton *sender)
{
    selectMenuButton(sender);
    showPage(QStringLiteral("DatamanagerView"));
}

void MainView::onClickedAdd(UIButton *sender)
{
    selectMenuButton(sender);
    showPage(QStringLiteral("Manuallnput"));
}

void MainView::searchVetdataInfo()
{
    selectMenuButton(m_menuButtons[1]);
    // Must be a fresh page: if UserMain were already open, showPage would return early and tab 3
    // would not come up.
    showFreshPage(QStringLiteral("UserMain"), 3);
}

void MainView::changeReportView()
{
    selectMenuButton(m_menuButtons[2]);
    // Builds the report page anew even when one is open, so a request that arrives there still
    // gets a new view.
    showFreshPage(QStringLiteral("ViewReportMain"));
}

void MainView::onClickedAddFromContentView()
{
    m_menuButtons[2]->setSelected(false);
    m_menuButtons[4]->setSelected(true);
    showFreshPage(QStringLiteral("Manuallnput"));
}

void MainView::onClickedDownload(UIButton *)
{
    DownloadView::openOver(QApplication::activeWindow());
}

void MainView::onClickedSettings(UIButton *sender)
{
    selectMenuButton(sender);
    if (!m_currentPage)
        return;
    auto *settingsPage = qobject_cast<SettingView *>(m_currentPage);
    // The click that opens the settings page sets the counter to 0 and isn't counted itself.
    // Leaving for another page and coming back therefore starts the count again.
    if (!settingsPage) {
        m_settingsClickCount = 0;
        showFreshPage(QStringLiteral("SettingView"));
        return;
    }
    // Clicks 1 to 49 on the open settings page do nothing more. The 50th passes this test, opens
    // the database folder, shows the debug label and resets the counter, so the next time takes
    // another 50.
    if (++m_settingsClickCount <= 49)
        return;
    QString folder = Settings::instance()->databaseFilePath;
    // Cuts the file name off the path and leaves the folder with its trailing separator. A
    // database file with another name would leave the path whole.
    folder.remove(QStringLiteral("kanoro.sqlite"), Qt::CaseSensitive);
    qDebug() << "database folder" << folder;
    // The system's file manager, through the desktop's own opener.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    settingsPage->setDebugLabelVisible(true);
    m_settingsClickCount = 0;
}

void MainView::moveWindow(QPoint displacement)
{
    move(x() + displacement.x(), y() + displacement.y());
}

void MainView::mainButtonSetEnable()
{
    for (UIButton *button : qAsConst(m_menuButtons))
        button->setEnabled(true);
}

void MainView::setEnableButton()
{
    // Report, data and manual entry need a pet; an owner without one lands on
    // the owners-and-pets section.
    const bool havePets = VetData::instance()->petCount() != 0;
    // Indexes 2, 3 and 4 are the report, data and manual entry rows of kMenu. Home, user and
    // settings stay usable without a pet, so the user can still get to the page where one is
    // added.
    for (int i : { 2, 3, 4 })
        m_menuButtons[i]->setEnabled(havePets);
    if (!havePets)
        openUserInfo();
}

// ---- Painting and size ----

void MainView::paintEvent(QPaintEvent *) { }

void MainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The extra 5 is the height of the shadow row under the top bar. With a top bar of height h in
    // a window 670 high, the content starts at h + 5 and is 665 - h high.
    m_contentView->setGeometry(
        kMenuLeft, m_topBar->height() + 5, width() - kMenuLeft, height() - m_topBar->height() - 5);
    // Overlays cover the whole window but get no size from its layouts, so each live one is
    // resized by hand.
    const QList<UIAlertView *> overlays = UIAlertView::liveOverlays();
    for (UIAlertView *overlay : overlays)
        overlay->resize(width(), height());
}

// ---- Exit ----

void MainView::closeEvent(QCloseEvent *event)
{
    // The first request is refused so that the event loop runs on for a second, in which the exit
    // request can leave. The timer is started before the notification is posted, so the window
    // closes even if exitKanoroAgent returns without sending anything.
    if (!m_exit) {
        event->ignore();
        m_exitTimer = startTimer(1000, Qt::CoarseTimer);
        NotificationCenter::postNotification(this, QStringLiteral("NOTI_EXIT_KANORO_AGENT"), Qt::DirectConnection);
        return;
    }
    if (m_exitTimer) {
        killTimer(m_exitTimer);
        m_exitTimer = 0;
    }
    event->accept();
    close();
    QApplication::exit(0);
}

void MainView::timerEvent(QTimerEvent *event)
{
    qDebug() << "exit timer";
    // Set before close(), because closeEvent would otherwise take the refusing branch again and
    // start another timer.
    m_exit = true;
    // A second close request started a second timer; neither may fire again.
    killTimer(event->timerId());
    if (m_exitTimer) {
        killTimer(m_exitTimer);
        m_exitTimer = 0;
    }
    close();
    QApplication::exit(0);
}

void MainView::shutdown()
{
    // Clearing the flag sends the posted event through the first stage of closeEvent, so a restart
    // asked for by the settings page also tells the agent to exit. Posting lets the caller finish
    // before the window begins to close.
    m_exit = false;
    QCoreApplication::postEvent(this, new QCloseEvent);
}

void MainView::exitKanoroAgent()
{
    // A request still out must not start the agent again behind the exit.
    AgentLauncher::noMoreStarts();
    // A service that refused our key at start is another user's agent,
    // another program or an agent of ours we cannot reach, and one of another
    // account gets nothing from us: it is not ours to stop. Where the system
    // lists nobody on the port, the request is still sent: it may leave our
    // agent out.
    const AgentKey::Listener listener
        = AgentKey::listenerOn(AgentLauncher::localPort(), Settings::instance()->localAgentKeyFile());
    if (AgentStartupCheck::lastState() == AgentStartupCheck::KeyRefused
        || AgentStartupCheck::lastState() == AgentStartupCheck::OwnAgentRefusesKey
        || AgentStartupCheck::lastState() == AgentStartupCheck::OtherAccountOnPort
        || listener == AgentKey::Listener::Another) {
        // Returning here doesn't keep the window open: the timer started in closeEvent runs on its
        // own.
        qDebug() << "exit request not sent: the service on the agent's port is not ours";
        return;
    }
    QJsonObject command;
    command.insert(QStringLiteral("ver"), QStringLiteral("1.0"));
    command.insert(QStringLiteral("cmd"), QStringLiteral("exitKanoro"));
    const QByteArray body = QJsonDocument(command).toJson(QJsonDocument::Compact);

    // The window owns the manager, and the destructor finds it among its children to cut the
    // connection below.
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &MainView::finished_exitKanoroAgent);
    // The agent the exit request goes to: always the local one.
    QNetworkRequest request(QUrl(AgentLauncher::localUrl(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
    const QByteArray key = Settings::instance()->localAgentKey();
    // Without a stored key the request goes out with no key header rather than an empty one.
    if (!key.isEmpty())
        request.setRawHeader(AgentKey::kHeader, key);
    manager->post(request, body);
}

void MainView::finished_exitKanoroAgent(QNetworkReply *reply)
{
    qDebug() << "exit request answered";
    // A failure is only logged, since the window closes by its timer either way. The receiver has
    // to release the reply, because the manager doesn't delete it after finished by default.
    if (reply->error() != QNetworkReply::NoError)
        qDebug() << "ERROR" << reply->errorString();
    reply->deleteLater();
}
