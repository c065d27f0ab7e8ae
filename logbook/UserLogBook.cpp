/*
 * Shows either the reading grid or the statistics under a tab bar and carries the chosen dates
 * across a switch. A click on a tab travels from the tab view through the bar's valueChanged
 * signal to the page's slot of the same name, which replaces the content or toggles the grid's
 * titles. What is on screen is judged by the type of m_currentPage, not by a stored tab index, so
 * page changes have to go through showPage. The manual-entry button takes a parallel path that
 * ends in a notification.
 */
#include "UserLogBook.h"

#include "LogBook1.h"
#include "LogBook2.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "ui_UserLogBook.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UITabButtonView.h"
#include "users/UserContentView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UserLogbookTabbarView::UserLogbookTabbarView(QWidget *parent)
    : QWidget(parent)
{
    m_tabs = new UITabButtonView(nullptr);
    m_tabs->layout()->setContentsMargins(0, 0, 0, 0);
    m_tabs->layout()->setSpacing(5);
    m_tabs->layout()->setAlignment(Qt::AlignBottom);
    m_tabs->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0);"));
    m_tabs->setNumberOfButtons(2);
    m_tabs->setTitle(tr("LOG_BOOK_VIEW"), 0, 0);
    m_tabs->setTitle(tr("LOG_BOOK_MEASUREMENT_STATISTICS"), 1, 0);
    const QImage normal(QStringLiteral(":/images/report/logbook_tab_normal.png"));
    const QImage over(QStringLiteral(":/images/report/logbook_tab_over.png"));
    for (int i = 0; i < 2; ++i) {
        m_tabs->setImage(normal, i, 0);
        m_tabs->setImage(over, i, 1);
        m_tabs->setSelectedTitleColor(i, Qt::white);
    }
    // The bar is pinned to its size hint only after titles, images and spacing are set, since each
    // of them may change the hint.
    m_tabs->setMinimumSize(m_tabs->sizeHint());
    m_tabs->setMaximumSize(m_tabs->sizeHint());
    m_tabs->setBottomLineVisible(false);
    // The kit's bar starts on its first tab; this one starts with neither
    // marked, though the grid is shown, until the user picks one.
    m_tabs->setCurrentIndex(-1);
    // Connected after setCurrentIndex(-1), so a signal from that call could not reach the page as
    // if the user had picked a tab.
    connect(m_tabs, &UITabButtonView::valueChanged, this, &UserLogbookTabbarView::valueChanged);

    // The unit is read once, while the bar is built; the label does not follow a later change of
    // the setting.
    auto *unit = new QLabel(tr("LOG_BOOK_GLUCOSE_UNIT") + QStringLiteral(":") + Settings::instance()->getGlucoseUnit());
    unit->setObjectName(QStringLiteral("unitLabel"));
    unit->setAlignment(Qt::AlignBottom);
    unit->setStyleSheet(QStringLiteral("font: 11px; color: rgb(139, 139, 139);"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tabs);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(unit);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Takes up the spare height, which pushes the tabs and the unit down to the lower edge.
    column->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    column->addLayout(row);

    manualEntryButton = new UIButton(nullptr, false);
    manualEntryButton->setImage(QImage(QStringLiteral(":/images/report/button_manualEntry_normal.png")), 0);
    manualEntryButton->setImage(QImage(QStringLiteral(":/images/report/button_manualEntry_over.png")), 1);
    connect(manualEntryButton, &UIButton::onClicked, this, &UserLogbookTabbarView::onManualInput);

    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    outer->addLayout(column);
    outer->addWidget(manualEntryButton);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The tabs, the label and the button were made without a parent; installing the layout makes
    // them children of this bar, which then deletes them.
    setLayout(outer);

    // Minimum and maximum are the same, so the height is fixed: a button 30 px high gives a bar of
    // 34. The page reads maximumHeight() to size the area around the bar.
    const int height = manualEntryButton->height() + 4;
    setMinimumHeight(height);
    setMaximumHeight(height);
    // Balloons come to rest below the tabs and the button, not over them.
    UIBalloonAlertView::keepClear(this);
}

UserLogbookTabbarView::~UserLogbookTabbarView()
{
    qDebug() << "~UserLogbookTabbarView()";
}

void UserLogbookTabbarView::onManualInput()
{
    emit onManualInputClicked();
}

UserLogBook::UserLogBook(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserLogBook)
{
    ui->setupUi(this);
    m_tabBar = new UserLogbookTabbarView(nullptr);
    ui->tabbarLayout->addWidget(m_tabBar);
    ui->tabbarWidget->setMinimumHeight(m_tabBar->maximumHeight());
    ui->tabbarWidget->setMaximumHeight(m_tabBar->maximumHeight());
    connect(m_tabBar, &UserLogbookTabbarView::valueChanged, this, &UserLogBook::valueChanged);
    connect(m_tabBar, &UserLogbookTabbarView::onManualInputClicked, this, &UserLogBook::onManualInputClicked);

    m_contentView = new UserContentView(nullptr);
    // The grid starts without dates; they arrive with the first setDateRange. The content view has
    // to exist by now because showPage uses it.
    showPage(new LogBook1(nullptr));
    ui->main_layout->addWidget(m_contentView);
}

UserLogBook::~UserLogBook()
{
    delete ui;
}

// m_currentPage is a QPointer, so it turns null by itself when the page is deleted, and the casts
// that inspect it then simply fail.
void UserLogBook::showPage(QWidget *page)
{
    m_currentPage = page;
    m_contentView->setContentView(page);
}

// Keeps the period before passing it on, so it survives even when no page is there to take it;
// valueChanged gives the kept dates to the next page it creates.
void UserLogBook::setDateRange(const QDate *from, const QDate *to)
{
    m_period.set(from, to);
    if (auto *grid = qobject_cast<LogBook1 *>(m_currentPage))
        grid->setDateRange(from, to, nullptr, nullptr);
    else if (auto *statistics = qobject_cast<LogBook2 *>(m_currentPage))
        statistics->setDateRange(from, to, nullptr, nullptr);
}

// Index 0 is the grid and 1 the statistics; other values, such as the -1 the bar starts with,
// change nothing. From the start, a click on tab 0 toggles the titles of the grid already shown,
// tab 1 then brings the statistics, and tab 0 after that builds a new grid without toggling it.
void UserLogBook::valueChanged(int index)
{
    const QDate *from = m_period.from();
    const QDate *to = m_period.to();
    if (index == 0) {
        if (auto *grid = qobject_cast<LogBook1 *>(m_currentPage)) {
            grid->toggleTitleMode();
            return;
        }
        auto *grid = new LogBook1(nullptr);
        // The new page gets its period before it is shown.
        grid->setDateRange(from, to, nullptr, nullptr);
        showPage(grid);
    } else if (index == 1) {
        if (qobject_cast<LogBook2 *>(m_currentPage))
            return;
        auto *statistics = new LogBook2(nullptr);
        statistics->setDateRange(from, to, nullptr, nullptr);
        showPage(statistics);
    }
}

void UserLogBook::onManualInputClicked()
{
    // The main window replaces the report screen, this page included; the
    // page is deleted later, so nothing here runs on a dead object, but
    // nothing may follow the post either.
    NotificationCenter::postNotification(nullptr, QStringLiteral("NOTI_LOAD_MANUALINPUT"), Qt::AutoConnection);
}
