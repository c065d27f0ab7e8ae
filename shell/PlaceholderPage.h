#pragma once

#include <QString>
#include <QWidget>

// The empty page shown for a menu entry whose view is not part of the
// application yet. It answers to the name of the view it stands for, so the
// window's rule "same page class, same page" holds for it too.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    PlaceholderPage(const QString &pageClass, int initialTab, QWidget *parent = nullptr);

    QString pageClass() const { return m_pageClass; }
    int initialTab() const { return m_initialTab; }

private:
    QString m_pageClass;
    int m_initialTab;
};
