#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFontMetrics;
class QLabel;
class QPropertyAnimation;
class UIButton;

// A timed notice that slides in at the top right of the open dialog (else the
// main window); newer balloons push older ones down. However long its message,
// it stays whole inside its window: it grows wider where the window has room,
// so that the balloons shown before stay whole too; where they cannot, the
// older ones it pushes out of the window leave. A message already shown on
// that window is not shown twice: said again, its balloon stays longer.
// It takes no click but on its close mark: a press, release, double click or
// wheel turn on the rest goes to what lies below it, which shows through the
// frame while the pointer is over the balloon, the message still read there.
// A page's controls under it stay in reach on any page, in any language,
// however long the message.
class UIBalloonAlertView : public QWidget {
    Q_OBJECT

public:
    typedef int BalloonType;

    // While one lives, the balloons shown say how a subject (an agent
    // command, say) went. A later answer to the same subject takes their
    // place: an answer's balloons go as the next answer comes, also when
    // that one says nothing, for what they said may no longer be true.
    class Answer {
    public:
        explicit Answer(const QString &subject);
        ~Answer();
        Answer(const Answer &) = delete;
        Answer &operator=(const Answer &) = delete;

    private:
        QString m_outer;
    };

    static void showMessage(const QString &text, int type, int durationMs, bool attachToMainView, int reserved);
    static void showMessage(const QString &text, int durationMs, bool attachToMainView, int reserved);

    UIBalloonAlertView(const QString &text, int type, int durationMs, bool attachToMainView, int reserved);
    UIBalloonAlertView(const QString &text, int durationMs, bool attachToMainView, int reserved);
    ~UIBalloonAlertView() override;

    void setupView(const QString &text, int durationMs, int reserved, bool attachToMainView);
    void showBalloon();
    void slideDown(int dy);

    QString text() const { return m_text; }
    BalloonType type() const { return m_type; }
    int durationMs() const { return m_durationMs; }
    // The subjects whose answer this balloon says; empty for any other message.
    QStringList answers() const { return m_answers; }
    // Frame word and fill colour of a balloon type.
    static QString frameWord(int type);
    static QString fillColor(int type);
    // The message as the balloon lays it out in lines of the given width:
    // units, and paths that fit a line, kept whole; a path wider than a line
    // broken after its '/' only; other words wider than a line (and a path's
    // names) free to break anywhere.
    static QString wrappableText(const QString &text, const QFontMetrics &metrics, int width);
    // Every balloon that exists, oldest first; one a later answer took away
    // leaves at once.
    static QList<UIBalloonAlertView *> balloons();
    // From now on each balloon made adds its text to log, which keeps it
    // after the balloon's time is up; nullptr stops it. For tests, which may
    // be held back longer than a balloon lives.
    static void setMessageLog(QStringList *log);
    // A widget no balloon on its window may cover, such as a page's own
    // buttons at the top right: a balloon whose column reaches it comes to
    // rest below it, also one shown before the widget appeared or moved. The
    // widget leaves the list when it is destroyed.
    static void keepClear(QWidget *widget);
    // The pointer is over it, not on its close mark: what lies below shows.
    bool isSeeThrough() const;

public slots:
    void onClicked(UIButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KeptClearWatch;

    // Its size and letters on the host.
    struct Fit {
        int width;
        int body;
        int fontPx;
        // Whether every word shows; else the rest is in its tool tip.
        bool whole;
    };
    Fit fitOn(const QWidget *host, QLabel *label) const;
    // Height of the text box for a message in lines of the given width, at
    // a font of fontPx pixels, without the frame; -1 where a line would
    // stand out of that width.
    static int bodyHeight(const QString &text, const QFontMetrics &metrics, int width, int fontPx);
    void buildFrame(const QWidget *host);
    // The start of a message, to a word, that fits in lines of that width up
    // to that height, with an ellipsis.
    static QString cutToHeight(const QString &text, const QFontMetrics &metrics, int width, int height);
    // The same message is said again: this balloon stays for at least the
    // new duration from now.
    void sayAgain(int durationMs);
    // Its time is over: it goes once the event loop comes back.
    void dismiss();
    void slideTo(const QPoint &end, int durationMs);
    // Every balloon shown comes to rest below the widgets now kept clear on
    // its window, its place in the stack kept.
    static void restAll();
    void updateMask();
    // Where the host's visible right and bottom edges lie, in its own
    // coordinates.
    static int rightEdge(const QWidget *host);
    static int bottomEdge(const QWidget *host);
    // Balloons pushed out of their window by newer ones, or by widgets kept
    // clear, leave.
    static void dropOverflowing(QWidget *host);
    // Where a balloon spanning left to right on the host comes to rest: below
    // the widgets kept clear there, else at the top.
    static int restingTop(const QWidget *host, int left, int right);
    // The widget of the host at a point of the host, as if no balloon lay
    // there; the host itself where none of its children does.
    static QWidget *widgetBelow(QWidget *host, const QPoint &point);
    // Hands a mouse event over to a widget below, at the same place.
    void passOn(QMouseEvent *event, QWidget *target);
    void setSeeThrough(bool on);

    int m_timerId = 0;
    QString m_text;
    int reserved = 0;
    int m_durationMs = 0;
    BalloonType m_type = 0;
    int m_restingTop = 0;
    QPointer<QPropertyAnimation> m_slide;
    QStringList m_answers;
    // What lies below where a press began: its moves and release go there too.
    QPointer<QWidget> m_pressedBelow;
    QPointer<UIButton> m_close;
    bool m_seeThrough = false;
};
