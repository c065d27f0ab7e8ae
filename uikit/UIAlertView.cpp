#include "UIAlertView.h"

#include "KitWindows.h"
#include "UITitleBar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

static QList<UIAlertView *> &overlays()
{
    static QList<UIAlertView *> list;
    return list;
}

UIAlertView::UIAlertView(int style, const QColor &color)
    : m_style(style)
    , m_color(color)
{
    overlays().append(this);
    attachToHost();
    setFocusPolicy(Qt::ClickFocus);
    // The spinner takes the window's text colour so that it matches the page
    // it covers rather than whatever the caller passed.
    if (parentWidget())
        m_color = parentWidget()->palette().color(QPalette::WindowText);
    if (parentWidget())
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    m_rotationTimer.setInterval(50);
    connect(&m_rotationTimer, &QTimer::timeout, this, &UIAlertView::rotate);
}

UIAlertView::UIAlertView(const QString &title, const QString &message)
    : m_style(MessageBox)
{
    overlays().append(this);
    attachToHost();
    setFocusPolicy(Qt::ClickFocus);

    auto *box = new QWidget;
    box->setFixedSize(500, 200);
    box->setStyleSheet(QStringLiteral("background-color: lightgray;"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    auto *titleBar = new UITitleBar;
    titleBar->setTitle(title);
    connect(titleBar, &UITitleBar::onClose, this, &UIAlertView::onClose);
    boxLayout->addWidget(titleBar);
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(24);
    font.setWeight(75);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    auto *confirm = new QPushButton(tr("CONFIRM"));
    confirm->setMaximumWidth(120);
    confirm->setMinimumHeight(40);
    connect(confirm, &QPushButton::pressed, this, &UIAlertView::onClose);
    buttons->addWidget(confirm);
    boxLayout->addLayout(buttons);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(box);
    column->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addLayout(column);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setLayout(row);
    if (parentWidget())
        resize(parentWidget()->size());
}

UIAlertView::~UIAlertView()
{
    qDebug() << this << overlays().size();
    m_rotationTimer.stop();
    giveKeyboardBack();
    overlays().removeAll(this);
    if (!overlays().isEmpty())
        overlays().last()->showAlert();
}

void UIAlertView::attachToHost()
{
    QWidget *host = KitWindows::hostWindow();
    if (host) {
        setParent(host);
        return;
    }
    // Before any window exists (start-up, tests) the overlay stays a hidden,
    // parentless widget: it is listed and can be dismissed, but never shows.
    qDebug() << "no window to cover";
}

bool UIAlertView::holdsKeyboard() const
{
    const QWidget *focus = window()->focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void UIAlertView::takeKeyboard()
{
    if (!parentWidget() || holdsKeyboard())
        return;
    QWidget *focus = window()->focusWidget();
    // Taken from another overlay still shown, the keys go back where they
    // went before either.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (auto *other = qobject_cast<UIAlertView *>(w)) {
            focus = other->m_keysWentTo;
            other->m_keysWentTo = nullptr;
            break;
        }
    }
    m_keysWentTo = focus;
    setFocus(Qt::OtherFocusReason);
}

void UIAlertView::giveKeyboardBack()
{
    QPointer<QWidget> before = m_keysWentTo;
    m_keysWentTo = nullptr;
    // Focus the page moved on its own meanwhile stays where it was put.
    if (!parentWidget() || !holdsKeyboard())
        return;
    if (before)
        before->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

void UIAlertView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeKeyboard();
}

void UIAlertView::hideEvent(QHideEvent *event)
{
    giveKeyboardBack();
    QWidget::hideEvent(event);
}

void UIAlertView::keyPressEvent(QKeyEvent *event)
{
    // Taken here, not passed on: a dialog under the overlay would close on
    // Escape or press its default button on Enter.
    event->accept();
}

void UIAlertView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

bool UIAlertView::focusNextPrevChild(bool next)
{
    // Tab moves nowhere while shown: past the overlay lies the covered form.
    if (isVisible())
        return true;
    return QWidget::focusNextPrevChild(next);
}

void UIAlertView::showAlert()
{
    const QList<UIAlertView *> list = overlays();
    if (list.indexOf(this) > 0) {
        for (UIAlertView *other : list) {
            if (other == this)
                continue;
            if (other->m_style == ProgressRing) {
                m_rotationTimer.stop();
                hide();
                return;
            }
            other->m_rotationTimer.stop();
            other->hide();
        }
    }
    if (!parentWidget())
        return;
    show();
    raise();
    if (m_style != MessageBox)
        m_rotationTimer.start();
}

void UIAlertView::hideAlert()
{
    m_rotationTimer.stop();
    hide();
}

void UIAlertView::dismissLast()
{
    if (overlays().isEmpty())
        return;
    overlays().last()->onClose();
}

QList<UIAlertView *> UIAlertView::liveOverlays()
{
    return overlays();
}

void UIAlertView::setProgress(float progress)
{
    m_progress = progress;
}

void UIAlertView::onClose()
{
    overlays().removeOne(this);
    m_rotationTimer.stop();
    hide();
    deleteLater();
}

void UIAlertView::rotate()
{
    m_spinnerAngle = (m_spinnerAngle + 15) % 360;
    update();
}

QString UIAlertView::percentText(float progress)
{
    return QString::number(std::floor(double(progress) * 100.0)) + QLatin1Char('%');
}

QPixmap UIAlertView::spinnerPixmap(int size) const
{
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(255, 255, 255, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.scale(size / 200.0, size / 200.0);
    if (m_style == Bars || m_style == Dots) {
        QColor color = m_color;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.rotate(m_spinnerAngle);
        for (int k = 0; k < 24; ++k) {
            if (m_style == Bars)
                p.drawRect(QRectF(-8, -100, 16, 35));
            else
                p.drawEllipse(QRectF(-10, -100, 30, 30));
            p.rotate(15);
            // The bars behind the leading one fade in step by step.
            color.setAlphaF((k + 1) * 15.0 / 360.0);
            p.setBrush(color);
        }
    } else {
        QConicalGradient gradient(QPointF(0, 0), -m_spinnerAngle);
        QColor clear = m_color;
        clear.setAlpha(0);
        QColor solid = m_color;
        solid.setAlpha(255);
        gradient.setColorAt(0.0, m_color);
        gradient.setColorAt(0.8, clear);
        gradient.setColorAt(1.0, solid);
        p.setPen(QPen(QBrush(gradient), 30));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-85, -85, 170, 170), 0, 5760);
    }
    return pixmap;
}

void UIAlertView::paintEvent(QPaintEvent *)
{
    if (m_style < Bars || m_style > ProgressRing)
        return;
    const int W = width();
    const int H = height();
    const int S = m_style == ProgressRing ? 100 : 50;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(100, 100, 100, 50));

    const QString key = QStringLiteral("%1:%2:%3:%4:%5")
                            .arg(QLatin1String(metaObject()->className()))
                            .arg(W)
                            .arg(H)
                            .arg(m_spinnerAngle)
                            .arg(m_style);
    QPixmap spinner;
    if (!QPixmapCache::find(key, &spinner)) {
        spinner = spinnerPixmap(S);
        QPixmapCache::insert(key, spinner);
    }

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 230, 237));
    p.drawRoundedRect(QRect(W / 2 - S / 2 - 20, H / 2 - S / 2 - 20, S + 40, S + 40), 10, 10);
    const QPoint spinnerTopLeft(W / 2 - S / 2, H / 2 - S / 2);
    p.drawPixmap(QRect(spinnerTopLeft, QSize(S, S)), spinner);

    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(16);
    font.setWeight(75);
    p.setFont(font);
    p.setPen(Qt::magenta);
    const QRect textBox(spinnerTopLeft + QPoint(25, 25), spinnerTopLeft + QPoint(S - 26, S - 26));
    if (textBox.isValid())
        p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, percentText(m_progress));
}
