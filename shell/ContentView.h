#pragma once

#include <QWidget>

class QVBoxLayout;

// Holds the one page a window shows; a page handed to it becomes its child.
class ContentView : public QWidget {
    Q_OBJECT

public:
    explicit ContentView(QWidget *parent = nullptr);
    ~ContentView() override;

    // Replaces (and deletes) the page shown; null leaves the holder empty.
    void setContentView(QWidget *view);
    QWidget *contentView() const { return m_content; }

private:
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
