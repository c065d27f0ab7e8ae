#include "UIBalloonAlertView.h"

#include "KitInput.h"
#include "KitWindows.h"
#include "UIButton.h"
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <limits>

static QList<UIBalloonAlertView *> &balloonList()
{
    static QList<UIBalloonAlertView *> list;
    return list;
}

static QStringList *messageLog = nullptr;

// Over a balloon the pointer sees the page through its frame; its words stay
// as dark as ever, edged in the balloon's colour, to be read there.
static const qreal kSeeThroughOpacity = 0.4;

namespace {

// The frame's corners and sides around the text, and the narrowest balloon.
const int kSide = 26;
const int kEdge = 25;
const int kNarrowest = 250;
// From the window's edges and between the widths tried.
const int kGap = 5;
const int kWidthStep = 10;
// A message too long for its window at the usual size is shown smaller,
// down to a size still read with ease.
const int kFontPx = 16;
const int kSmallestFontPx = 12;

QString textStyle(int fontPx)
{
    return QStringLiteral("border-width:0px; color: #000000; font: %1px bold; font-family: %2;")
        .arg(fontPx)
        .arg(Settings::instance()->fontFamily());
}

// The message's words, edged in the balloon's colour while the frame lets the
// page show through: the page's own text cannot run into them.
class BalloonText : public QLabel {
public:
    explicit BalloonText(UIBalloonAlertView *balloon)
        : QLabel(balloon)
        , m_balloon(balloon)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_balloon->isSeeThrough()) {
            QPainter painter(this);
            painter.setFont(font());
            painter.setPen(QColor(UIBalloonAlertView::fillColor(m_balloon->type())));
            const int flags = int(alignment()) | Qt::TextWordWrap;
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= 5)
                        painter.drawText(contentsRect().translated(dx, dy), flags, text());
                }
            }
        }
        QLabel::paintEvent(event);
    }

private:
    const UIBalloonAlertView *m_balloon;
};

} // namespace

// The subject of the answer being shown; empty outside one.
static QString &answerSubject()
{
    static QString subject;
    return subject;
}

static QList<QPointer<QWidget>> &keptClearList()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// Lets balloons already shown move when a widget kept clear appears, goes or
// moves, and leave when their window has grown too small for them: once,
// after the window's layout has settled.
class KeptClearWatch : public QObject {
public:
    static KeptClearWatch *instance()
    {
        static auto *watch = new KeptClearWatch;
        return watch;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (!m_pending) {
                m_pending = true;
                QTimer::singleShot(0, this, [this] {
                    m_pending = false;
                    UIBalloonAlertView::restAll();
                });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pending = false;
};

UIBalloonAlertView::Answer::Answer(const QString &subject)
    : m_outer(answerSubject())
{
    answerSubject() = subject;
    if (subject.isEmpty())
        return;
    const QList<UIBalloonAlertView *> shown = balloonList();
    for (UIBalloonAlertView *balloon : shown) {
        if (!balloon->m_answers.contains(subject))
            continue;
        // Gone from sight and from the list at once: the answer's own
        // balloons take the top, and a message it says again is new.
        balloon->hide();
        balloonList().removeAll(balloon);
        balloon->dismiss();
    }
}

UIBalloonAlertView::Answer::~Answer()
{
    answerSubject() = m_outer;
}

void UIBalloonAlertView::showMessage(const QString &text, int type, int durationMs, bool attachToMainView, int reserved)
{
    // Each action that meets the same trouble would add a copy below the
    // last, until they run off the window.
    QWidget *host = KitWindows::hostWindow(attachToMainView);
    for (UIBalloonAlertView *shown : qAsConst(balloonList())) {
        if (shown->m_text == text && shown->parentWidget() == host && shown->m_timerId != 0) {
            shown->sayAgain(durationMs);
            return;
        }
    }
    auto *balloon = new UIBalloonAlertView(text, type, durationMs, attachToMainView, reserved);
    balloon->showBalloon();
}

void UIBalloonAlertView::showMessage(const QString &text, int durationMs, bool attachToMainView, int reserved)
{
    showMessage(text, 0, durationMs, attachToMainView, reserved);
}

UIBalloonAlertView::UIBalloonAlertView(
    const QString &text, int type, int durationMs, bool attachToMainView, int reserved)
    : m_type(type)
{
    setupView(text, durationMs, reserved, attachToMainView);
}

UIBalloonAlertView::UIBalloonAlertView(const QString &text, int durationMs, bool attachToMainView, int reserved)
    : UIBalloonAlertView(text, 0, durationMs, attachToMainView, reserved)
{
}

UIBalloonAlertView::~UIBalloonAlertView()
{
    qDebug() << this << m_text;
    if (m_timerId != 0)
        killTimer(m_timerId);
    balloonList().removeAll(this);
}

int UIBalloonAlertView::bodyHeight(const QString &text, const QFontMetrics &metrics, int width, int fontPx)
{
    const QRect lines
        = metrics.boundingRect(QRect(0, 0, width, 1000000), Qt::TextWordWrap, wrappableText(text, metrics, width));
    // A word as wide as the line whose last letter stands out past its
    // advance would be cut at the edge.
    if (lines.width() > width)
        return -1;
    const int wrapped = lines.height();
    // The narrowest box grows by the characters of the message, 22 to a line;
    // wide glyphs (Korean) fill fewer to a line, so it grows further when the
    // wrapped lines need it. A wider one, for a message too long for that,
    // holds its lines with the margin a line of a short message has.
    if (width != kNarrowest - 2 * kSide || fontPx != kFontPx)
        return qMax(40, wrapped + 20);
    return qMax(text.length() <= 22 ? 40 : 25 * (text.length() / 22) + 40, wrapped);
}

QString UIBalloonAlertView::frameWord(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("warning2");
    case 2:
        return QStringLiteral("warning3");
    default:
        return QStringLiteral("warning1");
    }
}

QString UIBalloonAlertView::fillColor(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("#ff8484");
    case 2:
        return QStringLiteral("#57dcde");
    default:
        return QStringLiteral("#ffee45");
    }
}

QList<UIBalloonAlertView *> UIBalloonAlertView::balloons()
{
    return balloonList();
}

void UIBalloonAlertView::setMessageLog(QStringList *log)
{
    messageLog = log;
}

void UIBalloonAlertView::keepClear(QWidget *widget)
{
    QList<QPointer<QWidget>> &kept = keptClearList();
    kept.removeAll(nullptr);
    kept.append(widget);
    widget->installEventFilter(KeptClearWatch::instance());
}

void UIBalloonAlertView::restAll()
{
    for (UIBalloonAlertView *balloon : qAsConst(balloonList())) {
        QWidget *host = balloon->parentWidget();
        if (!host)
            continue;
        const int top = restingTop(host, balloon->x(), balloon->x() + balloon->width() - 1);
        const int dy = top - balloon->m_restingTop;
        if (dy == 0)
            continue;
        balloon->m_restingTop = top;
        // Older balloons keep their distance below the newer ones; one still
        // sliding ends as far below its new resting place as it would have.
        if (balloon->m_slide && balloon->m_slide->state() == QAbstractAnimation::Running) {
            const QPoint end = balloon->m_slide->endValue().toPoint() + QPoint(0, dy);
            const int left = balloon->m_slide->duration() - balloon->m_slide->currentTime();
            balloon->m_slide->stop();
            balloon->move(balloon->pos() + QPoint(0, dy));
            balloon->slideTo(end, left);
        } else {
            balloon->move(balloon->pos() + QPoint(0, dy));
        }
        balloon->updateMask();
    }
    QList<QWidget *> hosts;
    for (UIBalloonAlertView *balloon : qAsConst(balloonList())) {
        if (balloon->parentWidget() && !hosts.contains(balloon->parentWidget()))
            hosts << balloon->parentWidget();
    }
    for (QWidget *host : qAsConst(hosts))
        dropOverflowing(host);
}

int UIBalloonAlertView::restingTop(const QWidget *host, int left, int right)
{
    // A few pixels apart, as from the host's right edge.
    const int gap = 5;
    int top = 0;
    QList<QPointer<QWidget>> &kept = keptClearList();
    kept.removeAll(nullptr);
    for (const QPointer<QWidget> &widget : qAsConst(kept)) {
        if (!widget->isVisible() || widget->window() != host)
            continue;
        const QRect area(widget->mapTo(host, QPoint()), widget->size());
        if (area.right() >= left && area.left() <= right)
            top = qMax(top, area.bottom() + 1 + gap);
    }
    return top;
}

void UIBalloonAlertView::setupView(const QString &text, int durationMs, int reservedValue, bool attachToMainView)
{
    balloonList().append(this);
    m_text = text;
    if (!answerSubject().isEmpty())
        m_answers << answerSubject();
    if (messageLog)
        messageLog->append(text);
    m_durationMs = durationMs;
    reserved = reservedValue;

    QWidget *host = KitWindows::hostWindow(attachToMainView);
    if (host) {
        setParent(host);
        // A window made smaller leaves no balloon running out of it.
        host->installEventFilter(KeptClearWatch::instance());
    }
    qDebug() << "balloon parent" << host;

    buildFrame(host);
    qDebug() << "balloon frame" << frameWord(m_type) << size();

    if (host) {
        const int left = rightEdge(host) - width() - kGap;
        m_restingTop = restingTop(host, left, left + width() - 1);
        setGeometry(left, m_restingTop - height(), width(), height());
    }
}

int UIBalloonAlertView::rightEdge(const QWidget *host)
{
    // A window wider than its screen (a 1024-pixel one) has its right part
    // out of sight: the balloon sits at the screen's edge instead.
    const QScreen *screen = host->screen();
    if (!screen || !host->isVisible())
        return host->width();
    const int screenRight = host->mapFromGlobal(screen->availableGeometry().topRight()).x() + 1;
    return qBound(qMin(host->width(), 255), screenRight, host->width());
}

int UIBalloonAlertView::bottomEdge(const QWidget *host)
{
    // Likewise a window taller than what its screen leaves free.
    const QScreen *screen = host->screen();
    if (!screen || !host->isVisible())
        return host->height();
    const int screenBottom = host->mapFromGlobal(screen->availableGeometry().bottomLeft()).y() + 1;
    return qBound(qMin(host->height(), 2 * kEdge + 40 + kGap), screenBottom, host->height());
}

UIBalloonAlertView::Fit UIBalloonAlertView::fitOn(const QWidget *host, QLabel *label) const
{
    const int right = host ? rightEdge(host) : kNarrowest + kGap;
    const int widest = qMax(kNarrowest, right - 2 * kGap);
    const int bottom = host ? bottomEdge(host) - kGap : std::numeric_limits<int>::max() / 2;
    // The balloons on the window, which this one pushes down by its height.
    int stacked = 0;
    for (const UIBalloonAlertView *balloon : qAsConst(balloonList())) {
        if (host && balloon != this && balloon->parentWidget() == host && !balloon->isHidden())
            stacked = qMax(stacked, balloon->y() + balloon->height());
    }
    const auto topFor = [host, right](int width) {
        const int left = right - width - kGap;
        return host ? restingTop(host, left, left + width - 1) : 0;
    };
    int styled = 0;
    const auto bodyFor = [this, label, &styled](int width, int fontPx) {
        if (styled != fontPx) {
            label->setStyleSheet(textStyle(fontPx));
            label->ensurePolished();
            styled = fontPx;
        }
        return bodyHeight(m_text, label->fontMetrics(), width - 2 * kSide, fontPx);
    };
    QVector<int> widths;
    for (int width = kNarrowest; width < widest; width += kWidthStep)
        widths << width;
    widths << widest;
    // As narrow as lets every balloon on the window stay whole in it; else
    // as lets this one, the newest, stay whole, the older ones it pushes out
    // of the window leaving; else in smaller letters.
    struct Try {
        int fontPx;
        bool withOthers;
    };
    QVector<Try> tries { { kFontPx, true } };
    for (int fontPx = kFontPx; fontPx >= kSmallestFontPx; --fontPx)
        tries.append({ fontPx, false });
    for (const Try &attempt : qAsConst(tries)) {
        const auto fits = [&](int width) {
            const int top = topFor(width);
            const int room = bottom - (attempt.withOthers ? qMax(top, stacked) : top);
            const int body = bodyFor(width, attempt.fontPx);
            return body >= 0 && body + 2 * kEdge <= room;
        };
        // Where the widest does not do, none will.
        if (!fits(widest))
            continue;
        for (int width : qAsConst(widths)) {
            if (fits(width))
                return { width, bodyFor(width, attempt.fontPx), attempt.fontPx, true };
        }
    }
    // Not even that: as much as the window holds, the rest in its tool tip.
    bodyFor(widest, kSmallestFontPx);
    const int lineHeight = label->fontMetrics().lineSpacing();
    return { widest, qMax(lineHeight, bottom - topFor(widest) - 2 * kEdge), kSmallestFontPx, false };
}

namespace {

// A word wider than the line, with a chance to break after each character.
QString breakableAnywhere(const QString &word)
{
    QString open;
    for (int i = 0; i < word.size(); ++i) {
        open += word.at(i);
        if (i + 1 < word.size() && !word.at(i).isHighSurrogate())
            open += QChar(0x200B);
    }
    return open;
}

// Text no line may break inside: a word joiner wherever it could.
QString unbroken(const QString &text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString joined;
    int from = 0;
    for (int at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        joined += text.mid(from, at - from) + QChar(0x2060);
        from = at;
    }
    return joined + text.mid(from);
}

// A path cut after each '/' that ends a name: "/home/vet/a.pdf" gives
// "/home/", "vet/" and "a.pdf".
QStringList pathParts(const QString &path)
{
    QStringList parts;
    QString part;
    bool named = false;
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        part += c;
        named = named || c != QLatin1Char('/');
        if (c == QLatin1Char('/') && named && i + 1 < path.size() && path.at(i + 1) != QLatin1Char('/')) {
            parts << part;
            part.clear();
            named = false;
        }
    }
    if (!part.isEmpty())
        parts << part;
    return parts;
}

} // namespace

QString UIBalloonAlertView::wrappableText(const QString &text, const QFontMetrics &metrics, int width)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString shown;
    int done = 0;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += text.mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
        QString piece = match.captured();
        if (metrics.horizontalAdvance(piece) <= width) {
            // A unit such as "mg/dL", or a path that fits on a line, is one
            // word: the line may break before it, not at its slash nor at a
            // hyphen of a name in it.
            if (piece.contains(QLatin1Char('/')))
                piece = unbroken(piece);
        } else if (piece.contains(QLatin1Char('/'))) {
            // A file's path wider than the line: its lines end after a '/',
            // never inside a name.
            QString path;
            for (const QString &part : pathParts(piece))
                path += (path.isEmpty() ? QString() : QString(QChar(0x200B)))
                    + (metrics.horizontalAdvance(part) <= width ? unbroken(part) : breakableAnywhere(part));
            piece = path;
        } else {
            // Wider than the line: it may break anywhere rather than run out
            // of sight at both sides.
            piece = breakableAnywhere(piece);
        }
        shown += piece;
    }
    return shown + text.mid(done);
}

void UIBalloonAlertView::buildFrame(const QWidget *host)
{
    auto *label = new BalloonText(this);
    // Messages may quote a name or a file's text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Found under the pointer is the balloon itself, which hands the event
    // on; only the close mark takes its own.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const Fit fit = fitOn(host, label);
    label->setStyleSheet(textStyle(fit.fontPx));
    label->ensurePolished();
    const int textWidth = fit.width - 2 * kSide;
    label->setGeometry(kSide, kEdge, textWidth, fit.body);
    if (fit.whole) {
        label->setText(wrappableText(m_text, label->fontMetrics(), textWidth));
    } else {
        label->setText(cutToHeight(m_text, label->fontMetrics(), textWidth, fit.body));
        setToolTip(KitInput::plainToolTip(m_text));
        qWarning() << "a message longer than its window holds, shown whole in its tool tip:" << m_text;
    }
    setFixedSize(fit.width, fit.body + 2 * kEdge);

    auto *close = new UIButton(this, false);
    close->setImage(QImage(QStringLiteral(":/images/balloon/warning_delete_normal.png")), 0);
    close->setImage(QImage(QStringLiteral(":/images/balloon/warning_delete_over.png")), 1);
    close->setGeometry(width() - kSide, 0, kSide, kEdge);
    connect(close, &UIButton::onClicked, this, &UIBalloonAlertView::onClicked);
    m_close = close;
    close->installEventFilter(this);
}

QString UIBalloonAlertView::cutToHeight(const QString &text, const QFontMetrics &metrics, int width, int height)
{
    const QString ellipsis(QChar(0x2026));
    const auto fits = [&](int length) {
        const QString shown = wrappableText(text.left(length).trimmed(), metrics, width) + ellipsis;
        return metrics.boundingRect(QRect(0, 0, width, 1000000), Qt::TextWordWrap, shown).height() <= height;
    };
    int shortest = 0;
    int longest = text.size();
    while (shortest < longest) {
        const int middle = (shortest + longest + 1) / 2;
        if (fits(middle))
            shortest = middle;
        else
            longest = middle - 1;
    }
    // Ends after a whole word where one does.
    const int space = text.lastIndexOf(QLatin1Char(' '), shortest);
    const int cut = space > shortest / 2 && shortest < text.size() ? space : shortest;
    return wrappableText(text.left(cut).trimmed(), metrics, width) + ellipsis;
}

void UIBalloonAlertView::paintEvent(QPaintEvent *)
{
    // The frame's pieces stretched as a border image stretches them, the
    // middle in the fill colour.
    QPainter painter(this);
    if (m_seeThrough)
        painter.setOpacity(kSeeThroughOpacity);
    const QString word = frameWord(m_type);
    const auto piece = [&word](int number) {
        return QPixmap(QStringLiteral(":/images/balloon/%1_%2.png").arg(word).arg(number, 2, 10, QLatin1Char('0')));
    };
    const int middleWidth = width() - 2 * kSide;
    const int middleHeight = height() - 2 * kEdge;
    const int rightSide = width() - kSide;
    const int bottomSide = height() - kEdge;
    painter.drawPixmap(QRect(0, 0, kSide, kEdge), piece(1));
    painter.drawPixmap(QRect(rightSide, 0, kSide, kEdge), piece(2));
    painter.drawPixmap(QRect(0, bottomSide, kSide, kEdge), piece(3));
    painter.drawPixmap(QRect(rightSide, bottomSide, kSide, kEdge), piece(4));
    painter.drawPixmap(QRect(kSide, 0, middleWidth, kEdge), piece(5));
    painter.drawPixmap(QRect(kSide, bottomSide, middleWidth, kEdge), piece(6));
    painter.drawPixmap(QRect(0, kEdge, kSide, middleHeight), piece(7));
    painter.drawPixmap(QRect(rightSide, kEdge, kSide, middleHeight), piece(8));
    painter.fillRect(QRect(kSide, kEdge, middleWidth, middleHeight), QColor(fillColor(m_type)));
}

void UIBalloonAlertView::showBalloon()
{
    m_timerId = startTimer(m_durationMs, Qt::CoarseTimer);
    if (!parentWidget()) {
        // Nothing to sit on yet: keep the message in the log and let the
        // lifetime timer remove the hidden balloon.
        qWarning() << "no window for the message" << m_text;
        return;
    }
    show();
    raise();
    // Those on other windows stay where they are.
    const QList<UIBalloonAlertView *> snapshot = balloonList();
    for (UIBalloonAlertView *balloon : snapshot) {
        if (balloon->parentWidget() == parentWidget())
            balloon->slideDown(height());
    }
    dropOverflowing(parentWidget());
}

void UIBalloonAlertView::dropOverflowing(QWidget *host)
{
    if (!host)
        return;
    const int bottom = bottomEdge(host);
    const QList<UIBalloonAlertView *> shown = balloonList();
    for (UIBalloonAlertView *balloon : shown) {
        if (balloon->parentWidget() != host)
            continue;
        const bool sliding = balloon->m_slide && balloon->m_slide->state() == QAbstractAnimation::Running;
        const int top = sliding ? balloon->m_slide->endValue().toPoint().y() : balloon->y();
        if (top + balloon->height() <= bottom)
            continue;
        qDebug() << "no room left on its window for the balloon" << balloon->m_text;
        // Gone from sight and from the list at once, as one a later answer
        // takes away.
        balloon->hide();
        balloonList().removeAll(balloon);
        balloon->dismiss();
    }
}

void UIBalloonAlertView::slideDown(int dy)
{
    // A balloon still moving continues from where it is now.
    if (m_slide)
        m_slide->stop();
    slideTo(pos() + QPoint(0, dy), 500);
}

void UIBalloonAlertView::slideTo(const QPoint &end, int durationMs)
{
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(qMax(1, durationMs));
    animation->setStartValue(pos());
    animation->setEndValue(end);
    m_slide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UIBalloonAlertView::sayAgain(int durationMs)
{
    if (messageLog)
        messageLog->append(m_text);
    if (!answerSubject().isEmpty() && !m_answers.contains(answerSubject()))
        m_answers << answerSubject();
    m_durationMs = qMax(m_durationMs, durationMs);
    killTimer(m_timerId);
    m_timerId = startTimer(m_durationMs, Qt::CoarseTimer);
    if (parentWidget())
        raise();
}

void UIBalloonAlertView::onClicked(UIButton *)
{
    dismiss();
}

void UIBalloonAlertView::dismiss()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    deleteLater();
}

void UIBalloonAlertView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateMask();
}

void UIBalloonAlertView::updateMask()
{
    // Sliding in under widgets kept clear, the part still above its resting
    // place is neither drawn nor hit: it covers none of them on its way.
    if (y() < m_restingTop && m_restingTop > 0)
        setMask(QRect(0, m_restingTop - y(), width(), height()));
    else if (!mask().isEmpty())
        clearMask();
}

void UIBalloonAlertView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    dismiss();
}

bool UIBalloonAlertView::isSeeThrough() const
{
    return m_seeThrough;
}

void UIBalloonAlertView::setSeeThrough(bool on)
{
    if (m_seeThrough == on)
        return;
    m_seeThrough = on;
    update();
}

void UIBalloonAlertView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    setSeeThrough(!(m_close && m_close->underMouse()));
}

void UIBalloonAlertView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setSeeThrough(false);
}

bool UIBalloonAlertView::eventFilter(QObject *watched, QEvent *event)
{
    // On its close mark the balloon shows whole, to be closed knowingly.
    if (watched == m_close) {
        if (event->type() == QEvent::Enter)
            setSeeThrough(false);
        else if (event->type() == QEvent::Leave)
            setSeeThrough(underMouse());
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *UIBalloonAlertView::widgetBelow(QWidget *host, const QPoint &point)
{
    // As the window finds the widget under the pointer, topmost first, with
    // every balloon left out but its close mark: one that rests partly under
    // a newer one is still closed where its mark shows through.
    const QObjectList children = host->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        auto *child = qobject_cast<QWidget *>(children.at(i));
        if (!child || child->isWindow() || child->isHidden() || child->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QPoint inside = child->mapFromParent(point);
        if (!child->rect().contains(inside) || (!child->mask().isEmpty() && !child->mask().contains(inside)))
            continue;
        if (auto *balloon = qobject_cast<UIBalloonAlertView *>(child)) {
            UIButton *close = balloon->m_close;
            if (close && close->isVisible() && close->rect().contains(close->mapFrom(balloon, inside)))
                return close;
            continue;
        }
        QWidget *deeper = child->childAt(inside);
        return deeper ? deeper : child;
    }
    return host;
}

void UIBalloonAlertView::passOn(QMouseEvent *event, QWidget *target)
{
    // Taken here in any case: the widget below and its parents up to the
    // window have had it.
    event->accept();
    QWidget *host = parentWidget();
    if (!target || !host || (target != host && !host->isAncestorOf(target)))
        return;
    const QPointF at = event->localPos() + QPointF(pos()) - QPointF(target->mapTo(host, QPoint()));
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // The focus a click on it would give, which the window gives only
        // to the widget it found under the pointer.
        for (QWidget *w = target; w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow())
                break;
        }
    }
    QMouseEvent passed(event->type(), at, event->windowPos(), event->screenPos(), event->button(), event->buttons(),
        event->modifiers(), event->source());
    QCoreApplication::sendEvent(target, &passed);
}

void UIBalloonAlertView::mousePressEvent(QMouseEvent *event)
{
    if (!parentWidget())
        return QWidget::mousePressEvent(event);
    // Further buttons pressed meanwhile go where the first went.
    if (!m_pressedBelow || event->buttons() == event->button())
        m_pressedBelow = widgetBelow(parentWidget(), mapToParent(event->pos()));
    passOn(event, m_pressedBelow);
}

void UIBalloonAlertView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!parentWidget())
        return QWidget::mouseDoubleClickEvent(event);
    m_pressedBelow = widgetBelow(parentWidget(), mapToParent(event->pos()));
    passOn(event, m_pressedBelow);
}

void UIBalloonAlertView::mouseMoveEvent(QMouseEvent *event)
{
    passOn(event, m_pressedBelow);
}

void UIBalloonAlertView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointer<QWidget> target = m_pressedBelow;
    if (event->buttons() == Qt::NoButton)
        m_pressedBelow.clear();
    passOn(event, target);
}

void UIBalloonAlertView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    QWidget *host = parentWidget();
    if (!host)
        return;
    const QPointF inHost = event->position() + QPointF(pos());
    // A turn made up is not handed on by the application: each widget from
    // the one below up to the window gets it until one takes it.
    for (QWidget *w = widgetBelow(host, inHost.toPoint()); w; w = w->parentWidget()) {
        QWheelEvent passed(inHost - QPointF(w->mapTo(host, QPoint())), event->globalPosition(), event->pixelDelta(),
            event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
            event->source());
        passed.ignore();
        QCoreApplication::sendEvent(w, &passed);
        if (passed.isAccepted())
            break;
        if (w == host)
            break;
    }
}
