#include "LogBook1TableViewCell.h"

#include "app/Settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

namespace {

int heightUnit = 50;

// Every slot cell shows the same few icons: finding each in the resources
// again cost more than the rest of the cell's labels together.
QPixmap icon(const QString &path)
{
    const QString key = QStringLiteral("logbook-cell:") + path;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(path);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QLabel *iconLabel(const QString &path, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icon(path));
    label->setAlignment(alignment);
    label->hide();
    return label;
}

QSpacerItem *iconSpacer()
{
    return new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

LogBook1ColumnView::LogBook1ColumnView(QWidget *parent)
    : QWidget(parent)
{
    // Children are made with their parent and the layouts set first: a styled
    // subtree that is reparented has every widget in it polished again.
    setStyleSheet(QStringLiteral("font: 10px; background-color: transparent;"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto *top = new QGridLayout;
    box->addLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->setSizeConstraint(QLayout::SetFixedSize);
    ketoneLabel = iconLabel(QStringLiteral(":/images/icon/icon_ketone.png"), Qt::AlignRight, this);
    top->addWidget(ketoneLabel, 0, 0, Qt::AlignRight);
    top->addWidget(new QLabel(this), 0, 0, Qt::AlignRight);
    valueLabel = new QLabel(this);
    valueLabel->setAlignment(Qt::AlignHCenter);
    valueLabel->setMaximumWidth(50);
    top->addWidget(valueLabel, 0, 1, Qt::AlignHCenter);
    csLabel = iconLabel(QStringLiteral(":/images/icon/icon_star.png"), Qt::AlignLeft, this);
    top->addWidget(csLabel, 0, 2, Qt::AlignLeft);
    top->addWidget(new QLabel(this), 0, 2, Qt::AlignLeft);

    timeLabel = new QLabel(this);
    timeLabel->setAlignment(Qt::AlignHCenter);
    timeLabel->setStyleSheet(QStringLiteral("font: 10px;"));
    box->addWidget(timeLabel);

    auto *icons = new QHBoxLayout;
    box->addLayout(icons);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(5);
    icons->addItem(iconSpacer());
    memoLabel = iconLabel(QStringLiteral(":/images/icon/memo.png"), Qt::AlignCenter, this);
    manualLabel = iconLabel(QStringLiteral(":/images/icon/pencil.png"), Qt::AlignCenter, this);
    insulinLabel = iconLabel(QStringLiteral(":/images/icon/icon_insulin.png"), Qt::AlignCenter, this);
    icons->addWidget(memoLabel);
    icons->addWidget(manualLabel);
    icons->addWidget(insulinLabel);
    icons->addItem(iconSpacer());
}

LogBook1ColumnView::~LogBook1ColumnView() = default;

void LogBook1ColumnView::setValue(const QString &text, const QString &colour)
{
    valueLabel->setText(text);
    valueLabel->setStyleSheet(QStringLiteral("color : ") + colour + QStringLiteral("; font: bold 18px;"));
}

void LogBook1ColumnView::setTime(const QString &text)
{
    timeLabel->setText(text);
    timeLabel->setStyleSheet(QStringLiteral("font: bold 14px;"));
}

void LogBook1ColumnView::mouseReleaseEvent(QMouseEvent *)
{
    emit onClicked(row, column);
}

LogBook1TableViewCell::LogBook1TableViewCell(int subRowCount, QWidget *parent)
    : UITableViewCellAbstract(parent)
    , m_timeFormat(Settings::instance()->getTimeFormat())
    , m_subRowCount(qMax(1, subRowCount))
{
    heightUnit = 60;
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setMinimumHeight(m_subRowCount * heightUnit);
    setMaximumHeight(m_subRowCount * heightUnit);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_dateLabel = new QLabel(this);
    m_dateLabel->setMinimumWidth(150);
    m_dateLabel->setStyleSheet(QStringLiteral("font: bold 12px;"));
    m_dateLabel->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(m_dateLabel, 0, 0, m_subRowCount, 1, Qt::AlignHCenter | Qt::AlignTop);

    for (int i = 0; i < m_subRowCount; ++i) {
        for (int c = 1; c <= 5; ++c) {
            auto *cell = new LogBook1ColumnView(this);
            cell->setMinimumWidth(80);
            cell->column = c;
            cell->row = i;
            m_grid->addWidget(cell, i, c);
            connect(cell, &LogBook1ColumnView::onClicked, this, &LogBook1TableViewCell::onColumnClicked);
        }
    }
}

LogBook1TableViewCell::~LogBook1TableViewCell() = default;

int LogBook1TableViewCell::rowHeightUnit()
{
    return heightUnit;
}

void LogBook1TableViewCell::setDate(const QString &text)
{
    m_dateLabel->setStyleSheet(QStringLiteral("color: #6d3557;"));
    m_dateLabel->setText(text);
}

LogBook1ColumnView *LogBook1TableViewCell::slotCell(int row, int column) const
{
    QLayoutItem *item = m_grid->itemAtPosition(row, column);
    return item ? qobject_cast<LogBook1ColumnView *>(item->widget()) : nullptr;
}

void LogBook1TableViewCell::setReading(const GlucoseReading &reading, const QString &colour, int row, int column)
{
    LogBook1ColumnView *cell = slotCell(row, column);
    if (!cell || column < 1)
        return;
    if (reading.value(QStringLiteral("flag_ketone")) == QLatin1String("kt"))
        cell->ketoneLabel->show();
    if (reading.value(QStringLiteral("flag_cs")) == QLatin1String("cs"))
        cell->csLabel->show();
    cell->setValue(reading.value(QStringLiteral("glucose_data")), colour);
    cell->setTime(readingDateTime(reading).toString(m_timeFormat));
    cell->memoLabel->setVisible(!reading.value(QStringLiteral("memo")).isEmpty());
    cell->manualLabel->setVisible(reading.value(QStringLiteral("manual")) == QLatin1String("Y"));
    cell->insulinLabel->setVisible(!reading.value(QStringLiteral("insulin_type")).isEmpty());
}

void LogBook1TableViewCell::onColumnClicked(int row, int column)
{
    LogBook1ColumnView *cell = slotCell(row, column);
    if (!cell || cell->valueLabel->text().isEmpty())
        return;
    emit onClickedAtIndex(this->row, row, column);
}

void LogBook1TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(179, 179, 179));
    const int right = width() - 1;
    const LogBook1ColumnView *first = slotCell(0, 1);
    const int dateEdge = first ? first->geometry().left() : 0;
    for (int d = 0; d < m_subRowCount; ++d) {
        const int y = (d + 1) * heightUnit - 1;
        painter.drawLine(d == m_subRowCount - 1 ? 0 : dateEdge, y, right, y);
        for (int c = 1; c <= 5; ++c) {
            const LogBook1ColumnView *cell = slotCell(d, c);
            if (!cell)
                continue;
            const QRect g = cell->geometry();
            const qreal x = g.left();
            painter.drawLine(QPointF(x, g.top() + 0.5), QPointF(x, g.top() + g.height() - 1 - 0.5));
        }
    }
}
