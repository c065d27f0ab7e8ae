#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;

// The progress page's body: meter and computer pictures joined by three dots,
// one of which runs from left to right, and the percentage over them.
class DownloadProgressView : public QWidget {
    Q_OBJECT

public:
    explicit DownloadProgressView(QWidget *parent = nullptr);
    ~DownloadProgressView() override;

    void startBlink();
    void advanceBlink();
    void stopBlink();

    // For tests and pictures.
    QString percentText() const;
    // The dot now lit, -1 for none.
    int litDot() const;
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    // "%.0f%%" of progress × 100.
    static QString progressText(float progress);

public slots:
    void setProgress(float progress);

private slots:
    void timeout();

private:
    QList<QLabel *> m_dots;
    QTimer m_blinkTimer;
    int m_blinkIndex = 0;
    QLabel *m_percentLabel = nullptr;
};
