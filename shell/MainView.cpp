#include "MainView.h"

#include "ContentView.h"
#include "app/NotificationCenter.h"
#include "app/VetData.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

namespace {

struct MenuEntry
{
    const char *normal;
    const char *over;
    const char *caption;
};

const MenuEntry kMenu[] = {
    {":/images/main_buttons/home_normal.png", ":/images/main_buttons/home_over.png", QT_TR_NOOP("MAIN_HOME")},
    {":/images/main_buttons/user_normal.png", ":/images/main_buttons/user_over.png", QT_TR_NOOP("MAIN_USER")},
    {":/images/main_buttons/reportView_normal.png", ":/images/main_buttons/reportView_over.png",
     QT_TR_NOOP("MAIN_REPORT")},
    {":/images/main_buttons/dataManagement_normal.png", ":/images/main_buttons/dataManagement_over.png",
     QT_TR_NOOP("MAIN_DATA")},
    {":/images/main_buttons/manualEntry_normal.png", ":/images/main_buttons/manualEntry_over.png",
     QT_TR_NOOP("MAIN_MANULALINPUT")},
    {":/images/main_buttons/settings_normal.png", ":/images/main_buttons/settings_over.png", nullptr},
};

const char *const kButtonBackground = ":/images/main_buttons/basicButtonBg.png";
constexpr int kMenuWidth = 110;
constexpr int kTopBarHeight = 77;

// Notifications that change which menu entries make sense.
const char *const kEnableNotifications[] = {"NOTI_OWNERS_LIST_RELOADED_LAST", "NOTI_PETS_LIST_RELOADED",
                                            "NOTI_NO_OWNER"};

} // namespace

MainView::MainView(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{
    qDebug() << "main window created";
    setMinimumSize(1000, 670);
    setGeometry(100, 100, 1000, 670);
    bool hasNanum = false;
    const QStringList families = QFontDatabase().families();
    for (const QString &family : families)
        hasNanum = hasNanum || family.contains(QLatin1String("NanumGothic"), Qt::CaseSensitive);
    if (!hasNanum)
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NANUMGOTHICBOLD.TTF"));
    setupView();
    m_settingsClickCount = 0;
    m_menuButtons.first()->setSelected(true);
    for (const char *name : kEnableNotifications)
        NotificationCenter::addObserver(this, QString::fromLatin1(name), "setEnableButton()");
}

MainView::~MainView()
{
    qDebug() << "main window destroyed";
    for (const char *name : kEnableNotifications)
        NotificationCenter::removeObserver(this, QString::fromLatin1(name), nullptr);
    qDeleteAll(m_menuButtons);
    m_menuButtons.clear();
}

void MainView::setupView()
{
    // The top bar of the shell takes this place; until then an empty band
    // of its height keeps the frame.
    m_topBar = new QWidget;
    m_topBar->setObjectName(QStringLiteral("topBarArea"));
    m_topBar->setMinimumSize(1000, kTopBarHeight);
    m_topBar->setMaximumHeight(kTopBarHeight);
    m_topBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_topBar->setStyleSheet(QStringLiteral("#topBarArea{border-image:url(:/images/topbar/title.png);}"));
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(m_topBar);

    auto *menuShadow = new QWidget;
    menuShadow->setMinimumHeight(5);
    menuShadow->setMaximumWidth(kMenuWidth);
    menuShadow->setStyleSheet(QStringLiteral("border-image:url(:/images/topbar/titleShadowMenu.png);"));
    auto *pageShadow = new QWidget;
    pageShadow->setMinimumHeight(5);
    pageShadow->setStyleSheet(QStringLiteral("border-image:url(:/images/topbar/titleShadowView.png);"));
    auto *shadowRow = new QHBoxLayout;
    shadowRow->addWidget(menuShadow);
    shadowRow->addWidget(pageShadow);

    for (const MenuEntry &entry : kMenu) {
        auto *button = new UIButton(nullptr, false);
        button->setImage(QImage(QLatin1String(entry.normal)), 0);
        button->setImage(QImage(QLatin1String(entry.over)), 1);
        button->setBackgroundImage(QImage(QLatin1String(kButtonBackground)), 0);
        if (entry.caption)
            button->setTitle(tr(entry.caption), 0);
        m_menuButtons.append(button);
    }

    auto *menuPanel = new QWidget;
    auto *menuLayout = new QVBoxLayout(menuPanel);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    for (int i = 0; i < 5; ++i)
        menuLayout->addWidget(m_menuButtons[i]);
    menuLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    menuLayout->addWidget(m_menuButtons[5]);
    menuPanel->setMaximumWidth(kMenuWidth);
    menuPanel->setStyleSheet(QStringLiteral("background-image:url(:/images/main_buttons/basicButtonBg.png)"));

    m_contentView = new ContentView(this);
    m_contentView->setGeometry(kMenuWidth + 1, kTopBarHeight, width() - kMenuWidth - 1, height() - kTopBarHeight);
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

void MainView::selectMenuButton(int index)
{
    for (int i = 0; i < m_menuButtons.size(); ++i)
        m_menuButtons[i]->setSelected(i == index);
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
    // Report, data and manual entry need a pet.
    const bool havePets = VetData::instance()->petCount() != 0;
    for (int i : {2, 3, 4})
        m_menuButtons[i]->setEnabled(havePets);
    if (!havePets)
        selectMenuButton(1);
}

void MainView::paintEvent(QPaintEvent *)
{
}

void MainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(kMenuWidth + 1, m_topBar->height() + 5, width() - kMenuWidth - 1,
                               height() - m_topBar->height() - 5);
    const QList<UIAlertView *> overlays = UIAlertView::liveOverlays();
    for (UIAlertView *overlay : overlays)
        overlay->resize(width(), height());
}
