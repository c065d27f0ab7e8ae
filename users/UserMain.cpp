/*
 * Builds the section's tab bar and page holder and swaps the page below the tabs. A change of page
 * comes either from a tab, through valueChanged and createPage, or from a notification that asks
 * for a new owner or pet and builds a UserInformation with another reason. Both ways end in
 * showPage, which records the page in m_currentPage before handing it to the holder. valueChanged
 * reads that pointer to tell whether the wanted page is already on show.
 */
#include "UserMain.h"

#include "UserContentView.h"
#include "UserInformation.h"
#include "UserManagement.h"
#include "app/NotificationCenter.h"
#include "health/UserHealth.h"
#include "health/UserTestSchedule.h"
#include "uikit/UITabButtonView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

struct TabInfo {
    const char *titleKey;
    const char *normalImage;
    const char *overImage;
    const char *pageClass;
};

// The order follows the Tab enum, because one index picks both the entry here and the case in
// createPage. pageClass has to equal the class name of the page built for that index, or a click
// on the open tab would rebuild its page. Titles are only marked for translation here; the
// constructor translates them.
const TabInfo kTabs[4] = {
    { QT_TRANSLATE_NOOP("UserMain", "OWNER_PET_INFO"), ":/images/users/userProfile_normal.png",
        ":/images/users/userProfile_over.png", "UserInformation" },
    { QT_TRANSLATE_NOOP("UserMain", "PET_HEALTH"), ":/images/users/healthManagement_normal.png",
        ":/images/users/healthManagement_over.png", "UserHealth" },
    { QT_TRANSLATE_NOOP("UserMain", "PET_SETTIME"), ":/images/users/testSchedule_normal.png",
        ":/images/users/testSchedule_over.png", "UserTestSchedule" },
    { QT_TRANSLATE_NOOP("UserMain", "MANAGE_OWNER_PET"), ":/images/users/accountSettings_normal.png",
        ":/images/users/accountSettings_over.png", "UserManagement" },
};

QWidget *createPage(int tab)
{
    switch (tab) {
    case UserMain::ProfileTab:
        return new UserInformation(UserInformation::ShowCurrent, nullptr);
    case UserMain::HealthTab:
        return new UserHealth(nullptr);
    case UserMain::ScheduleTab:
        return new UserTestSchedule(nullptr);
    default:
        return new UserManagement(nullptr);
    }
}

} // namespace

UserMain::UserMain(int, int initialTab, QWidget *parent)
    : QWidget(parent)
{
    m_tabBar = new UITabButtonView(nullptr);
    m_tabBar->setNumberOfButtons(4);
    // No tab looks chosen until one is clicked or a new-owner or new-pet page opens.
    m_tabBar->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        m_tabBar->setTitle(tr(kTabs[i].titleKey), i, 0);
        m_tabBar->setIcon(QImage(QString::fromLatin1(kTabs[i].normalImage)), i, 0);
        m_tabBar->setIcon(QImage(QString::fromLatin1(kTabs[i].overImage)), i, 1);
    }
    connect(m_tabBar, &UITabButtonView::valueChanged, this, &UserMain::valueChanged);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(0);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *underline = new QWidget;
    underline->setMinimumHeight(5);
    underline->setMaximumHeight(5);
    underline->setStyleSheet(QStringLiteral("border-image:url(:/images/common/icon/underline.png);"));
    strip->addWidget(underline);
    strip->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));

    m_contentView = new UserContentView(nullptr);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addLayout(strip);
    layout->addWidget(m_contentView);

    showPage(new UserInformation(UserInformation::ShowCurrent, nullptr));
    setLayout(layout);

    NotificationCenter::addObserver(this, QStringLiteral("NOTI_ADD_NEW_OWNER"), "addNewOwner()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_NO_OWNER"), "addNewOwner()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_ADD_NEW_PET"), "addNewPet()");

    // The profile page is already in place by now. An initialTab of 2 marks the third tab and
    // replaces that page with the test schedule; 0 keeps the page and leaves all tabs unmarked.
    if (initialTab != 0)
        valueChanged(initialTab);
}

UserMain::~UserMain()
{
    qDebug() << "~UserMain()";
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_ADD_NEW_OWNER"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_NO_OWNER"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_ADD_NEW_PET"));
    // The QPointer is null if the page has already been deleted, and deleting null does nothing.
    delete m_currentPage.data();
    m_currentPage = nullptr;
}

void UserMain::showPage(QWidget *page)
{
    m_currentPage = page;
    m_contentView->setContentView(page);
}

void UserMain::valueChanged(int index)
{
    // The mark is set before the range check, so -1 clears it and leaves the page alone.
    m_tabBar->setCurrentIndex(index);
    if (index < 0 || index > 3)
        return;
    const char *pageClass = kTabs[index].pageClass;
    // The class is compared, not the tab, so a click on the profile tab while a new-owner form is
    // open keeps that form.
    if (m_currentPage && qstrcmp(m_currentPage->metaObject()->className(), pageClass) == 0) {
        qDebug() << pageClass << "class";
        return;
    }
    showPage(createPage(index));
}

void UserMain::addNewOwner()
{
    setEnableButton(true);
    // Skips the class test of valueChanged, so a fresh form opens even over another profile page.
    showPage(new UserInformation(UserInformation::NewOwner, nullptr));
    m_tabBar->setCurrentIndex(ProfileTab);
}

void UserMain::addNewPet()
{
    showPage(new UserInformation(UserInformation::NewPet, nullptr));
    m_tabBar->setCurrentIndex(ProfileTab);
}

void UserMain::setEnableButton(bool enable)
{
    m_tabBar->setEnabled(HealthTab, enable);
    m_tabBar->setEnabled(ScheduleTab, enable);
}

void UserMain::currentPetChanged(int)
{
    setEnableButton(true);
}
