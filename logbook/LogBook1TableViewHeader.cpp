/*
 * Draws the grey caption row of the grid and switches its five slot captions between names and
 * time ranges. Construction makes the labels, fills them and requests the test schedule; the reply
 * stores the formatted times, returns the mode to 0 and refreshes the captions. The mode is
 * static, so a toggle or reply in one header changes it for the others too, yet their labels keep
 * the old text until their own updateTitles runs.
 */
#include "LogBook1TableViewHeader.h"

#include "LatestReplyLoader.h"
#include "ReadingRecords.h"
#include "app/PopupHandler.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UiHIconTextButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QPixmap>
#include <QTime>

namespace {
const QString headerStyle = QStringLiteral("QLabel { background-color: transparent;  font: 11px;}");
const QString arrowNormal = QStringLiteral(":/images/common/button/btn_rightArrow.png");
const QString arrowOver = QStringLiteral(":/images/common/button/btn_rightArrow_over.png");
} // namespace

int LogBook1TableViewHeader::timeRangeMode = 0;

LogBook1TableViewHeader::LogBook1TableViewHeader(QWidget *parent)
    : QWidget(parent)
    , m_loader(new LatestReplyLoader([this](QJsonObject *reply) { finished_getTestschedule(reply); }, this))
{
    // The labels must exist before updateTitles writes to them, and these captions stand until the
    // schedule reply arrives.
    setUi();
    updateTitles();
    getTestschedule();
}

LogBook1TableViewHeader::~LogBook1TableViewHeader() = default;

void LogBook1TableViewHeader::setUi()
{
    setStyleSheet(headerStyle);
    setMinimumHeight(67);
    setMaximumHeight(67);
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);

    m_arrow = new UiHIconTextButton(arrowNormal, arrowOver, false, false, nullptr);
    connect(m_arrow, &UiHIconTextButton::onClickedButton, this, &LogBook1TableViewHeader::onClickedRightArrowButton);
    m_layout->addWidget(m_arrow);

    // Arrow and date label together fill 150 px, the minimum width of the date label in
    // LogBook1TableViewCell, so the slot columns start at the same place. An arrow 20 px wide
    // would leave 130 for the label.
    const int dateWidth = 150 - QPixmap(arrowNormal).width();
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMargin(1);
        if (i == 0) {
            label->setMinimumWidth(dateWidth);
            label->setMaximumWidth(dateWidth);
        } else {
            label->setMinimumWidth(80);
        }
        m_labels << label;
        m_layout->addWidget(label);
    }
    // Makes the arrow and the labels children of this widget, which then deletes them.
    setLayout(m_layout);
}

// Text that is no valid time, such as an empty one or "24:00", gives an empty string.
QString LogBook1TableViewHeader::formatScheduleTime(const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm"));
    if (!time.isValid())
        return QString();
    return time.toString(Settings::instance()->getTimeFormat());
}

void LogBook1TableViewHeader::updateTitles()
{
    setStyleSheet(headerStyle);
    QStringList titles { tr("LOG_BOOK_DATE") };
    if (timeRangeMode == 1) {
        // A slot lasts until the next one starts, and the modulo closes the circle: for c = 4 the
        // range runs from times[4] to times[0].
        for (int c = 0; c < 5; ++c)
            titles << m_schedule.times[c] + QStringLiteral(" ~ ") + m_schedule.times[(c + 1) % 5];
    } else {
        titles << tr("TESTSCHEDULE_MORNING") << tr("TESTSCHEDULE_NOON") << tr("TESTSCHEDULE_AFTERNOON")
               << tr("TESTSCHEDULE_EVENING") << tr("TESTSCHEDULE_NIGHT");
    }
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(titles.value(i));
}

void LogBook1TableViewHeader::toggleTitleMode()
{
    timeRangeMode = timeRangeMode == 0 ? 1 : 0;
    updateTitles();
}

void LogBook1TableViewHeader::onClickedRightArrowButton()
{
    toggleTitleMode();
}

// The pet is read at the moment of the call, so a header that outlives a change of pet needs a new
// call to get the other schedule.
void LogBook1TableViewHeader::getTestschedule()
{
    qDebug() << "test schedule of pet" << VetData::instance()->currentPetIdx();
    const QJsonObject params { { QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx() } };
    m_loader->send(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getTestschedule") },
        { QStringLiteral("data"), QJsonArray { params } } });
}

void LogBook1TableViewHeader::finished_getTestschedule(QJsonObject *result)
{
    PopupHandler::instance()->checkReply(result, QString());
    qDebug() << "test schedule reply" << (result != nullptr);
    // A null reply leaves the times already held in place, though the mode below is still reset.
    if (result) {
        const QJsonObject schedule = result->value(QStringLiteral("testschedule")).toObject();
        m_schedule.idx = replyText(schedule, QStringLiteral("idx"));
        m_schedule.pet_idx = replyText(schedule, QStringLiteral("pet_idx"));
        // Columns count from 1 and times from 0, so column 1 lands in times[0].
        for (int c = 1; c <= 5; ++c)
            m_schedule.times[c - 1] = formatScheduleTime(replyText(schedule, TimeSlot::scheduleKey(c)));
        qDebug() << "before breakfast" << m_schedule.times[0];
    }
    timeRangeMode = 0;
    updateTitles();
}

void LogBook1TableViewHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(212, 212, 212));
    // One-pixel fills, not pen lines: drawn scaled on a report page, a pen
    // line would straddle the pixel edge (see LogBook1TableViewCell).
    const QColor lineColour(179, 179, 179);
    painter.fillRect(QRect(0, 0, width(), 1), lineColour);
    painter.fillRect(QRect(0, height() - 1, width(), 1), lineColour);
    // Starts at 1 because the date label has no line on its left, where the arrow adjoins it.
    for (int i = 1; i < m_labels.size(); ++i) {
        const QRect g = m_labels.at(i)->geometry();
        painter.fillRect(QRect(g.left(), g.top(), 1, g.height()), lineColour);
    }
}
