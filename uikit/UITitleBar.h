/*
 * Declares a title strip that reports close requests and drags as signals and leaves acting on
 * them to its owner.
 */
#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class UIButton;

// The pink title strip with a centred title and a close button.
class UITitleBar : public QWidget {
    Q_OBJECT

public:
    explicit UITitleBar(QWidget *parent = nullptr);
    ~UITitleBar() override;

    void setTitle(const QString &text);
    QString title() const;

signals:
    void onClose();
    // The step since the previous move, not the distance from the press; a receiver adds it to its
    // current position.
    void titleBarDragging(QPoint displacement);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_titleLabel;
    bool m_dragging = false;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_currentX = 0;
    int m_currentY = 0;
};
