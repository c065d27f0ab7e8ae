/*
 * Draws a row of pictures with three dots between them and a percentage above, and moves the light
 * along the dots on a timer. startBlink lights the first dot and starts the timer, whose ticks
 * reach advanceBlink through timeout until stopBlink. The percentage is independent of the
 * blinking and changes only through setProgress.
 */
#include "DownloadProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char *const dotNormal = ":/images/download/progress_normal.png";
const char *const dotOver = ":/images/download/progress_over.png";

// Equal minimum and maximum sizes keep the layout from stretching the label. It has no parent
// until a layout takes it in.
QLabel *pictureLabel(const QString &path, QSize size)
{
    auto *label = new QLabel;
    label->setPixmap(QPixmap(path));
    label->setMinimumSize(size);
    label->setMaximumSize(size);
    return label;
}

} // namespace

DownloadProgressView::DownloadProgressView(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(pictureLabel(QStringLiteral(":/images/download/deviceIcon.png"), QSize(98, 164)));
    for (int i = 0; i < 3; ++i) {
        QLabel *dot = pictureLabel(QLatin1String(dotNormal), QSize(24, 24));
        // litDot reads this property, since the pixmap alone does not tell which picture a dot
        // shows.
        dot->setProperty("lit", false);
        m_dots.append(dot);
        row->addWidget(dot);
    }
    row->addWidget(pictureLabel(QStringLiteral(":/images/download/progress_icon.png"), QSize(114, 114)));

    auto *holder = new QWidget;
    holder->setMinimumWidth(500);
    holder->setMaximumWidth(500);
    holder->setLayout(row);

    auto *column = new QVBoxLayout(this);
    column->addSpacerItem(new QSpacerItem(40, 40, QSizePolicy::Fixed, QSizePolicy::Fixed));
    column->addWidget(holder);

    // Kept out of the layout and created after the holder, so it is stacked above the pictures.
    m_percentLabel = new QLabel(this);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(32);
    font.setWeight(75);
    m_percentLabel->setFont(font);
    m_percentLabel->setStyleSheet(QStringLiteral(
        "background-color: transparent; color: #2f3b4b; font: bold 20px; font-family: 'Arial Unicode MS';"));
    m_percentLabel->setMinimumWidth(120);
    m_percentLabel->setMaximumWidth(120);
    m_percentLabel->setAlignment(Qt::AlignCenter);
    // x is 190, and the maximum width set above cuts the 200 down to 120, so the label spans 190
    // to 310, the middle of 500.
    m_percentLabel->setGeometry((500 - 120) / 2, 60, 200, 40);

    connect(&m_blinkTimer, &QTimer::timeout, this, &DownloadProgressView::timeout);
}

DownloadProgressView::~DownloadProgressView()
{
    disconnect(&m_blinkTimer, nullptr, this, nullptr);
    m_blinkTimer.stop();
}

QString DownloadProgressView::progressText(float progress)
{
    // Takes a fraction and rounds to whole percent, without limiting the range: 0.256 gives "26%",
    // 1.2 gives "120%".
    return QString::asprintf("%.0f%%", double(progress) * 100.0);
}

void DownloadProgressView::setProgress(float progress)
{
    if (m_percentLabel)
        m_percentLabel->setText(progressText(progress));
}

QString DownloadProgressView::percentText() const
{
    return m_percentLabel->text();
}

int DownloadProgressView::litDot() const
{
    for (int i = 0; i < m_dots.size(); ++i) {
        if (m_dots[i]->property("lit").toBool())
            return i;
    }
    return -1;
}

void DownloadProgressView::startBlink()
{
    m_blinkIndex = 0;
    // Lights the first dot at once instead of after the first 500 ms.
    advanceBlink();
    m_blinkTimer.start(500);
}

void DownloadProgressView::advanceBlink()
{
    const int n = m_dots.size();
    QLabel *lit = m_dots[m_blinkIndex];
    // The dot before the first is the last: at index 0 dot 2 goes out and dot 0 lights, then the
    // index moves to 1.
    QLabel *before = m_dots[m_blinkIndex == 0 ? n - 1 : m_blinkIndex - 1];
    before->setPixmap(QPixmap(QLatin1String(dotNormal)));
    before->setProperty("lit", false);
    lit->setPixmap(QPixmap(QLatin1String(dotOver)));
    lit->setProperty("lit", true);
    m_blinkIndex = (m_blinkIndex + 1) % n;
}

void DownloadProgressView::stopBlink()
{
    m_blinkTimer.stop();
}

void DownloadProgressView::timeout()
{
    advanceBlink();
}
