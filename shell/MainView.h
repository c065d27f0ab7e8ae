#pragma once

#include "TopBarView.h"

#include <QList>
#include <QWidget>

class ContentView;
class QNetworkReply;
class UIButton;

// The application's one top-level window: the top bar, the left menu of six
// buttons and the content area that shows one page at a time. Overlays,
// balloons and dialogs find it by its class name "MainView". Its first close
// request tells the local agent to exit and closes the window a second later.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(QWidget *parent = nullptr);
    ~MainView() override;

    // The class name of a page as the navigation compares it.
    static QString pageClassName(const QWidget *page);

    // What the window shows and holds, for its users and tests.
    QList<UIButton *> menuButtons() const { return m_menuButtons; }
    TopBarView *topBar() const { return m_topBar; }
    ContentView *contentView() const { return m_contentView; }
    QWidget *currentPage() const { return m_currentPage; }
    int settingsClickCount() const { return m_settingsClickCount; }

public slots:
    void onClickedMain(UIButton *sender);
    void onClickedUser(UIButton *sender);
    void onAddUser();
    void onClickedReport(UIButton *sender);
    void onClickedData(UIButton *sender);
    void onClickedAdd(UIButton *sender);
    void onClickedDownload(UIButton *sender);
    void onClickedSettings(UIButton *sender);
    void moveWindow(QPoint displacement);

private slots:
    void changeReportView();
    void mainButtonSetEnable();
    void searchVetdataInfo();
    void openUserInfo();
    void setEnableButton();
    void shutdown();
    void finished_exitKanoroAgent(QNetworkReply *reply);
    void exitKanoroAgent();
    void onClickedAddFromContentView();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupView();
    void selectMenuButton(UIButton *sender);
    // Shows a new page of the class unless the current one is of that class.
    void showPage(const QString &pageClass, int tab = 0);
    // Always a new page.
    void showFreshPage(const QString &pageClass, int tab = 0);
    QWidget *createPage(const QString &pageClass, int tab);

    QList<UIButton *> m_menuButtons;
    TopBarView *m_topBar = nullptr;
    QWidget *m_currentPage = nullptr;
    ContentView *m_contentView = nullptr;
    bool m_exit = false;
    int m_settingsClickCount = 0;
    int m_exitTimer = 0;
};
