#pragma once

#include <QPointer>
#include <QWidget>

class UITabButtonView;
class UserContentView;

// The owners-and-pets section: four tabs above a holder that shows one page
// of the section at a time (profile, health record, test schedule, lists).
class UserMain : public QWidget {
    Q_OBJECT

public:
    enum Tab { ProfileTab = 0, HealthTab = 1, ScheduleTab = 2, ManagementTab = 3 };

    UserMain(int, int initialTab, QWidget *parent = nullptr);
    ~UserMain() override;

    QWidget *currentPage() const { return m_currentPage; }
    UITabButtonView *tabBar() const { return m_tabBar; }

public slots:
    void valueChanged(int index);

private slots:
    void addNewOwner();
    void addNewPet();
    void setEnableButton(bool enable);
    void currentPetChanged(int petIndex);

private:
    void showPage(QWidget *page);

    UITabButtonView *m_tabBar;
    UserContentView *m_contentView;
    QPointer<QWidget> m_currentPage;
};
