#include "LogBook1TableViewCell.h"

#include "app/Settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

namespace {

int heightUnit = 50;
// Clear pixels between a cell's content and the lines above and below it.
constexpr int kLineGap = 2;

// Every slot cell shows the same few icons: finding each in the resources
// again took about a sixth of the time a cell costs to build.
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
    // The row draws its line over the cell's last pixel row. Value, time and
    // icons stand together at the top, clear of the line above and of the one
    // below: scaled onto a PDF page or a printer, marks that touched a line
    // were cut by it.
    box->setContentsMargins(0, kLineGap, 0, 1 + kLineGap);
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
    // Room the cell has beyond its content goes below the icons.
    box->addStretch();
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

// The height one sub-row needs: a cell showing a reading with every mark, in
// the style the window and the report pages give their labels, clear of the
// lines above and below. Never less than the 60 px of the design.
static int fittedHeightUnit()
{
    static QHash<QString, int> fitted;
    const QString style = Settings::instance()->styleSheet();
    const auto found = fitted.constFind(style);
    if (found != fitted.constEnd())
        return *found;
    QWidget host;
    host.setStyleSheet(style);
    auto *probe = new LogBook1ColumnView(&host);
    probe->setValue(QStringLiteral("88.8"), QStringLiteral("#000000"));
    probe->setTime(QTime(23, 59).toString(Settings::instance()->getTimeFormat()));
    for (QLabel *icon :
        { probe->ketoneLabel, probe->csLabel, probe->memoLabel, probe->manualLabel, probe->insulinLabel })
        icon->show();
    host.ensurePolished();
    return *fitted.insert(style, std::max(60, probe->layout()->sizeHint().height()));
}

LogBook1TableViewCell::LogBook1TableViewCell(int subRowCount, QWidget *parent)
    : UITableViewCellAbstract(parent)
    , m_timeFormat(Settings::instance()->getTimeFormat())
    , m_subRowCount(qMax(1, subRowCount))
{
    heightUnit = fittedHeightUnit();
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
    // Lines as one-pixel fills: a pen line lies on the pixel edge, so a
    // report page drawn scaled (PDF, printer) put half of it into the pixel
    // row above, over the icons; a fill covers the same pixels everywhere.
    QPainter painter(this);
    const QColor lineColour(179, 179, 179);
    const LogBook1ColumnView *first = slotCell(0, 1);
    const int dateEdge = first ? first->geometry().left() : 0;
    for (int d = 0; d < m_subRowCount; ++d) {
        const int y = (d + 1) * heightUnit - 1;
        const int left = d == m_subRowCount - 1 ? 0 : dateEdge;
        painter.fillRect(QRect(left, y, width() - left, 1), lineColour);
        for (int c = 1; c <= 5; ++c) {
            const LogBook1ColumnView *cell = slotCell(d, c);
            if (!cell)
                continue;
            const QRect g = cell->geometry();
            painter.fillRect(QRect(g.left(), g.top(), 1, g.height() - 1), lineColour);
        }
    }
}
