/*
 * Stores the page name and tab, and sets the object name too.
 */
#include "PlaceholderPage.h"

PlaceholderPage::PlaceholderPage(const QString &pageClass, int initialTab, QWidget *parent)
    : QWidget(parent)
    , m_pageClass(pageClass)
    , m_initialTab(initialTab)
{
    setObjectName(pageClass);
}
