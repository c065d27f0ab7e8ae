#pragma once

#include <QList>
#include <QWidget>

class ContentView;
class UIButton;

// The application's one top-level window: the top bar area, the left menu of
// six buttons and the content area that shows one page at a time. Overlays,
// balloons and dialogs find it by its class name "MainView".
class MainView : public QWidget
{
    Q_OBJECT

public:
    explicit MainView(QWidget *parent = nullptr);
    ~MainView() override;

    QList<UIButton *> menuButtons() const { return m_menuButtons; }
    QWidget *topBar() const { return m_topBar; }
    ContentView *contentView() const { return m_contentView; }
    QWidget *currentPage() const { return m_currentPage; }

public slots:
    void moveWindow(QPoint displacement);

private slots:
    void mainButtonSetEnable();
    void setEnableButton();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupView();
    void selectMenuButton(int index);

    QList<UIButton *> m_menuButtons;
    QWidget *m_topBar = nullptr;
    QWidget *m_currentPage = nullptr;
    ContentView *m_contentView = nullptr;
    bool m_exit = false;
    int m_settingsClickCount = 0;
    int m_exitTimer = 0;
};
