/*
 * Fills and paints a row of the diary list and the list's column header. The row keeps the whole
 * memo beside the label, because the label may hold only a shortened form; each resize of the row
 * or of the label cuts it anew from the whole text, so a wider label gets characters back. Both
 * icon buttons report through one signal that carries the row's index. The column lines are
 * painted at the left edges of the laid-out widgets and so follow the layout.
 */
#include "DiarylistTableviewCell.h"

#include "ui_DiarylistTableviewCell.h"
#include "ui_DiarylistTableviewHeader.h"

#include <QDebug>
#include <QPainter>
#include <QRegularExpression>

namespace {
// A vertical line at the left edge of each widget, over the whole height.
void drawLeftEdges(QPainter &painter, const QList<QWidget *> &widgets, int height)
{
    for (const QWidget *w : widgets) {
        // geometry() is relative to the widget's parent, so the line meets the widget's edge when
        // that parent is the painted row or starts at its left edge.
        const qreal x = w->geometry().left();
        painter.drawLine(QPointF(x, 0), QPointF(x, height - 1));
    }
}
} // namespace

DiarylistTableviewCell::DiarylistTableviewCell(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::DiarylistTableviewCell)
{
    ui->setupUi(this);
    // A memo is shown as typed, never as markup (on screen and on report pages).
    ui->memoLabel->setTextFormat(Qt::PlainText);
    // The row's layout sizes the memo label after the row's own resize, and a
    // report page is drawn without a return to the event loop in between:
    // the memo follows the label's own width.
    ui->memoLabel->installEventFilter(this);
    ui->ketoneLabel->setContentsMargins(0, 0, 0, 0);
    ui->ketoneLabel->setMargin(0);
    ui->glucoseLabel->setContentsMargins(0, 0, 0, 0);
    ui->glucoseLabel->setMargin(0);
    // The name is shared by this slot without parameters and the signal that takes an index;
    // qOverload<> picks the slot.
    connect(ui->manualIcon, &QPushButton::pressed, this, qOverload<>(&DiarylistTableviewCell::onClickedManualInput));
    connect(ui->insulinIcon, &QPushButton::pressed, this, qOverload<>(&DiarylistTableviewCell::onClickedManualInput));
}

DiarylistTableviewCell::~DiarylistTableviewCell()
{
    delete ui;
}

void DiarylistTableviewCell::setText(int column, const QString &text, const QString &colour)
{
    // The colour applies to column 2 alone, and a column outside 0 to 3 changes nothing.
    switch (column) {
    case 0:
        ui->dateLabel->setText(text);
        break;
    case 1:
        ui->timeLabel->setText(text);
        break;
    case 2:
        ui->glucoseLabel->setText(text);
        ui->glucoseLabel->setStyleSheet(QStringLiteral("color : ") + colour + QStringLiteral("; font: bold 18px;"));
        break;
    case 3:
        m_memo = text;
        ui->memoLabel->setText(text);
        break;
    default:
        break;
    }
}

void DiarylistTableviewCell::setKetone(bool on)
{
    // A null pixmap clears the mark, which matters when a row is filled again.
    ui->ketoneLabel->setPixmap(on ? QPixmap(QStringLiteral(":/images/report/icon_ketone.png")) : QPixmap());
}

void DiarylistTableviewCell::setControlSolution(bool on)
{
    ui->csLabel->setPixmap(on ? QPixmap(QStringLiteral(":/images/report/icon_star.png")) : QPixmap());
}

void DiarylistTableviewCell::setManual(bool on)
{
    ui->manualIcon->setVisible(on);
}

void DiarylistTableviewCell::setInsulin(bool on)
{
    ui->insulinIcon->setVisible(on);
}

void DiarylistTableviewCell::onClickedManualInput()
{
    emit onClickedManualInput(row);
}

QString DiarylistTableviewCell::shortenedMemo(const QString &memo, int labelWidth)
{
    const int bytes = memo.toUtf8().size();
    const int chars = memo.size();
    if (bytes <= 40)
        return memo;
    // The average is a whole number of at least 1, and more than 40 bytes means chars is not zero.
    // At a label width of 240, 60 ASCII letters give 1 byte each and 240 / 12 = 20 characters; 20
    // characters of 3 bytes each give 240 / 36 = 6.
    const int bytesPerChar = bytes / chars;
    const int fits = labelWidth / (12 * bytesPerChar);
    return memo.left(fits) + QStringLiteral("...");
}

QString DiarylistTableviewCell::memoLine(const QString &memo)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines;
    for (const QString &line : memo.split(lineBreak)) {
        // A memo of "a", a blank line and "b" becomes "a / b"; one of blank lines only becomes an
        // empty string.
        const QString kept = line.trimmed();
        if (!kept.isEmpty())
            lines << kept;
    }
    return lines.join(QStringLiteral(" / "));
}

void DiarylistTableviewCell::resizeEvent(QResizeEvent *event)
{
    UITableViewCellAbstract::resizeEvent(event);
    qDebug() << m_memo.size() << m_memo.toUtf8().size() << m_memo;
    fitMemo();
}

bool DiarylistTableviewCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->memoLabel && event->type() == QEvent::Resize)
        fitMemo();
    // The resize is only observed here; the event still goes on to the label.
    return UITableViewCellAbstract::eventFilter(watched, event);
}

void DiarylistTableviewCell::fitMemo()
{
    // The same limit as in shortenedMemo: up to here the label already shows the whole memo.
    if (m_memo.toUtf8().size() <= 40)
        return;
    ui->memoLabel->setText(shortenedMemo(m_memo, ui->memoLabel->width()));
}

void DiarylistTableviewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(231, 231, 231));
    painter.setPen(QColor(179, 179, 179));
    // Rows draw only their bottom line, so neighbours do not double it; the header also draws a
    // top line.
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    drawLeftEdges(painter, { ui->timeLabel, ui->widget_2, ui->widget }, height());
}

DiarylistTableviewHeader::DiarylistTableviewHeader(QWidget *parent)
    : UITableViewCellAbstract(parent)
    , ui(new Ui::DiarylistTableviewHeader)
{
    ui->setupUi(this);
}

DiarylistTableviewHeader::~DiarylistTableviewHeader()
{
    delete ui;
}

void DiarylistTableviewHeader::setText(int column, const QString &text)
{
    QLabel *labels[] = { ui->label0, ui->label1, ui->label2, ui->label3 };
    if (column >= 0 && column < 4)
        labels[column]->setText(text);
}

void DiarylistTableviewHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(212, 212, 212));
    painter.setPen(QColor(179, 179, 179));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    drawLeftEdges(painter, { ui->label1, ui->label2, ui->label3 }, height());
}
