#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The waiting overlay laid over the open dialog (else the main window): a
// translucent veil with a turning spinner and, in the large form, a
// percentage. A process-wide list decides which overlay shows. While shown it
// holds the window's keyboard, as it takes the pointer: keys typed then would
// change a form whose values are already on their way to be stored.
class UIAlertView : public QWidget {
    Q_OBJECT

public:
    enum AlertStyle : int {
        MessageBox = 0,
        Bars = 1,
        Dots = 2,
        Ring = 3,
        ProgressRing = 4,
    };

    UIAlertView(int style, const QColor &color);
    UIAlertView(const QString &title, const QString &message);
    ~UIAlertView() override;

    void showAlert();
    void hideAlert();
    // Closes whichever overlay is newest, someone else's as soon as two
    // operations overlap: views close the overlay they opened, by its handle.
    static void dismissLast();

    int style() const { return m_style; }
    int spinnerAngle() const { return m_spinnerAngle; }
    float progress() const { return m_progress; }
    QColor spinnerColor() const { return m_color; }
    bool isSpinning() const { return m_rotationTimer.isActive(); }
    // The overlays that exist and are not closed, oldest first.
    static QList<UIAlertView *> liveOverlays();
    // The text the large form shows for a progress fraction.
    static QString percentText(float progress);

public slots:
    void setProgress(float progress);
    void onClose();
    void rotate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void attachToHost();
    bool holdsKeyboard() const;
    void takeKeyboard();
    void giveKeyboardBack();
    QPixmap spinnerPixmap(int size) const;

    int m_style;
    QTimer m_rotationTimer;
    int m_spinnerAngle = 0;
    QColor m_color;
    float m_progress = 0.0f;
    // Where the window's keys went before this overlay took them.
    QPointer<QWidget> m_keysWentTo;
};
