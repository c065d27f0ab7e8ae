#include "ReportDialog.h"

#include "PDFMakerModel.h"
#include "ReportRules.h"
#include "app/DayBounds.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char *const kReportKeys[] = { "_TREND_GRAPH", "_AVERAGE_ANALYSIS_GRAPH", "_DAILY_TREND_GRAPH", "_LOGBOOK",
    "_DIARY_LIST" };
const int kReportFlags[] = { 0x01, 0x02, 0x04, 0x20, 0x80 };
const char *const kPeriodKeys[] = { "_1DAYS", "_3DAYS", "_7DAYS", "_14DAYS", "_30DAYS", "_60DAYS", "_90DAYS",
    "_ALL_DATA" };
const int kAllDataButton = 7;

QWidget *plainWidget(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

template <typename L> L *layoutOn(QWidget *w, const QString &name, int spacing, const QMargins &margins)
{
    auto *l = new L(w);
    l->setObjectName(name);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return l;
}

QVBoxLayout *slot(const QString &name)
{
    auto *l = new QVBoxLayout;
    l->setObjectName(name);
    return l;
}
} // namespace

ReportDialog::ReportDialog(const char *context, const char *keyPrefix, const QDate *from, const QDate *to,
    int reportIndex, int durationIndex, QWidget *parent)
    : UIDialog(parent)
    , m_from(new QDate(from ? *from : QDate::currentDate()))
    , m_to(new QDate(to ? *to : QDate::currentDate()))
    , m_context(context)
    , m_prefix(keyPrefix)
    , m_reportIndex(reportIndex)
    , m_durationIndex(durationIndex)
{
    setObjectName(QString::fromLatin1(context));
    setFixedSize(510, 500);
    setWindowTitle(text("_TEXT_TITLE"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
}

ReportDialog::~ReportDialog()
{
    delete m_from;
    delete m_to;
}

QString ReportDialog::text(const char *key) const
{
    return QCoreApplication::translate(m_context, (m_prefix + key).constData());
}

int ReportDialog::daysBackForDuration(int position)
{
    return ReportRules::daysBackForDuration(position);
}

void ReportDialog::setupView(const QString &normalIcon, const QString &overIcon, const char *calendarSlotName)
{
    auto *outer = layoutOn<QVBoxLayout>(this, QStringLiteral("verticalLayout_7"), 0, QMargins());
    QWidget *frame = plainWidget(QStringLiteral("widget_10"), this);
    frame->setStyleSheet(QStringLiteral("#widget_10 { border: 5px solid; border-color: #ce93b1; }"));
    outer->addWidget(frame);
    auto *frameLayout = layoutOn<QVBoxLayout>(frame, QStringLiteral("verticalLayout"), 0, QMargins(5, 5, 5, 5));
    QWidget *panel = plainWidget(QStringLiteral("widget"), frame);
    frameLayout->addWidget(panel);
    auto *panelLayout = layoutOn<QVBoxLayout>(panel, QStringLiteral("verticalLayout_5"), 10, QMargins(0, 0, 0, 10));
    const QString captionStyle = QStringLiteral("color: #501c3b;\nfont: bold 17px;");

    QWidget *types = plainWidget(QStringLiteral("widget_4"), panel);
    types->setFixedHeight(200);
    panelLayout->addWidget(types);
    auto *typesLayout = layoutOn<QVBoxLayout>(types, QStringLiteral("verticalLayout_3"), 0, QMargins(10, 10, 10, 0));
    auto *typeCaption = new QLabel(text("_REPORT_TYPE"), types);
    typeCaption->setObjectName(QStringLiteral("label_2"));
    typeCaption->setMaximumHeight(20);
    typeCaption->setStyleSheet(captionStyle);
    typesLayout->addWidget(typeCaption);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(50);
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();
    typesLayout->addLayout(centred);

    m_selectAll = new UiCheckBox(text("_SELECT_ALL_DE"), false, true, 0);
    QVBoxLayout *allSlot = slot(QStringLiteral("checkBoxLayout_all"));
    allSlot->addWidget(m_selectAll);
    grid->addLayout(allSlot, 0, 0, 1, 2);
    connect(m_selectAll, &UiCheckBox::onChecked, this, &ReportDialog::onClickedCheckBoxAll);
    static const char *const boxSlots[] = { "checkBoxLayout_trend", "checkBoxLayout_average", "checkBoxLayout_daily",
        "checkBoxLayout_logbook", "checkBoxLayout_diarylist" };
    for (int i = 0; i < 5; ++i) {
        auto *box = new UiCheckBox(text(kReportKeys[i]), false, true, 0);
        QVBoxLayout *boxSlot = slot(QString::fromLatin1(boxSlots[i]));
        boxSlot->addWidget(box);
        grid->addLayout(boxSlot, 1 + i / 2, i % 2);
        connect(box, &UiCheckBox::onChecked, this, &ReportDialog::onClickedReportType);
        m_reportBoxes << box;
    }

    QWidget *separator = plainWidget(QStringLiteral("widget_3"), panel);
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background-image: url(:/images/common/icon/dotline.png);"));
    panelLayout->addWidget(separator);

    QWidget *period = plainWidget(QStringLiteral("widget_2"), panel);
    period->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    panelLayout->addWidget(period);
    auto *periodLayout = layoutOn<QVBoxLayout>(period, QStringLiteral("verticalLayout_2"), 10, QMargins(10, 0, 10, 0));
    auto *periodCaption = new QLabel(text("_PERIOD"), period);
    periodCaption->setObjectName(QStringLiteral("label"));
    periodCaption->setMaximumHeight(20);
    periodCaption->setStyleSheet(captionStyle);
    periodLayout->addWidget(periodCaption);
    QVBoxLayout *calendarSlot = slot(QString::fromLatin1(calendarSlotName));
    periodLayout->addLayout(calendarSlot);
    m_calendar = new UICalendarFromToView(30);
    m_calendar->setFromDate(*m_from);
    m_calendar->setToDate(*m_to);
    m_calendar->setButtonStyleSheet(QStringLiteral(
        "QPushButton {min-height: 30px; max-height: 30px; border: 2px solid #ce93b1; border-radius: 15px;"
        " color: #501c3b; font: 16px 'Arial Unicode MS';"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c0bcbe, stop:0.2 #c0bcbe, stop:0.21 #e7e7e7,"
        " stop:1 #e7e7e7);}"
        "QPushButton::menu-indicator {width: 30px; height: 30px; subcontrol-position: right center;"
        " image: url(:/images/common/icon/calendar_normal.png);}"
        "QPushButton::menu-indicator:hover {image: url(:/images/common/icon/calendar_over.png);}"
        "QPushButton::menu-indicator:pressed {image: url(:/images/common/icon/calendar_over.png);}"));
    calendarSlot->addWidget(m_calendar);

    static const char *const buttonSlots[] = { "pbnBtnLayout1", "pbnBtnLayout3", "pbnBtnLayout7", "pbnBtnLayout14",
        "pbnBtnLayout30", "pbnBtnLayout60", "pbnBtnLayout90", "pbnBtnLayoutall" };
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < 8; ++i) {
        if (i % 4 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(0);
            periodLayout->addLayout(row);
        } else {
            row->addSpacing(20);
        }
        auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/period_btn_normal.png"),
            QStringLiteral(":/images/common/button/period_btn_over.png"), false, true);
        // The mail dialog's one-day key is singular.
        button->setText(i == 0 && m_prefix == "MAIL" ? text("_1DAY") : text(kPeriodKeys[i]), 16);
        button->setTextStyleSheet(QStringLiteral("color: #4e5258; font: 16px;"));
        button->setOverTextStyleSheet(QStringLiteral("color: #ffffff; font: 16px;"));
        QVBoxLayout *buttonSlot = slot(QString::fromLatin1(buttonSlots[i]));
        buttonSlot->setContentsMargins(-1, -1, -1, i < 4 ? 10 : 5);
        buttonSlot->addWidget(button);
        row->addLayout(buttonSlot);
        connect(button, &UiHIconTextButton::onClickedButton, this, &ReportDialog::onClickedDateDuration);
        m_periodButtons << button;
    }

    QWidget *strip = plainWidget(QStringLiteral("widget_7"), panel);
    panelLayout->addWidget(strip);
    auto *stripLayout = layoutOn<QHBoxLayout>(strip, QStringLiteral("horizontalLayout"), 0, QMargins());
    QVBoxLayout *actionSlot = slot(QStringLiteral("verticalLayout_6"));
    stripLayout->addLayout(actionSlot);
    m_actionButton = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false);
    m_actionButton->setIcon(normalIcon, overIcon);
    actionSlot->addWidget(m_actionButton, 0, Qt::AlignHCenter);

    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        box->setChecked(false);
    m_selectAll->setChecked(false);
    if (m_reportIndex >= 0 && m_reportIndex < m_reportBoxes.size())
        m_reportBoxes.at(m_reportIndex)->setChecked(true);
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(false);
    if (m_durationIndex >= 0 && m_durationIndex <= kAllDataButton)
        m_periodButtons.at(m_durationIndex)->setSelected(true);
    updateActionButton();
    setStyleSheet(Settings::instance()->styleSheet());
    connect(m_calendar, &UICalendarFromToView::rangeChanged, this, &ReportDialog::calenderRangeChanged);
}

void ReportDialog::onClickedCheckBoxAll()
{
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        box->setChecked(m_selectAll->isChecked());
    m_selectAll->setChecked(m_selectAll->isChecked());
    updateActionButton();
}

void ReportDialog::onClickedReportType()
{
    bool all = true;
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        all = all && box->isChecked();
    m_selectAll->setChecked(all);
    updateActionButton();
}

void ReportDialog::updateActionButton()
{
    bool any = false;
    for (UiCheckBox *box : qAsConst(m_reportBoxes))
        any = any || box->isChecked();
    m_actionButton->setEnabled(any);
}

void ReportDialog::onClickedDateDuration()
{
    auto *sender = qobject_cast<UiHIconTextButton *>(QObject::sender());
    const int position = m_periodButtons.indexOf(sender);
    if (position < 0)
        return;
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(button == sender);
    const bool blocked = m_calendar->blockSignals(true);
    if (position == kAllDataButton) {
        m_calendar->setRange(QDate::currentDate(), QDate::currentDate());
    } else {
        m_calendar->setFromDate(m_calendar->toDate().addDays(-daysBackForDuration(position)));
    }
    m_calendar->blockSignals(blocked);
}

void ReportDialog::calenderRangeChanged(QDate, QDate)
{
    for (UiHIconTextButton *button : qAsConst(m_periodButtons))
        button->setSelected(false);
}

bool ReportDialog::allDataSelected() const
{
    return m_periodButtons.at(kAllDataButton)->isSelected();
}

int ReportDialog::reportFlags() const
{
    if (m_selectAll->isChecked())
        return PDFMakerModel::AllFlags;
    int flags = 0;
    for (int i = 0; i < m_reportBoxes.size(); ++i) {
        if (m_reportBoxes.at(i)->isChecked())
            flags |= kReportFlags[i];
    }
    return flags;
}

void ReportDialog::setMakerDates(PDFMakerModel *maker) const
{
    if (allDataSelected()) {
        maker->setDateRange(nullptr, nullptr);
    } else {
        const QDate from = m_calendar->fromDate();
        const QDate to = m_calendar->toDate();
        maker->setDateRange(&from, &to);
    }
}

void ReportDialog::showBalloon(const QString &message)
{
    UIBalloonAlertView::showMessage(message, 0, 2000, false, 14);
}

void ReportDialog::checkDataforReport()
{
    QJsonObject params { { QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx() } };
    if (allDataSelected())
        params.insert(QStringLiteral("days"), QStringLiteral("-1"));
    else
        DayBounds::insertPeriod(params, m_calendar->fromDate(), m_calendar->toDate());
    params.insert(QStringLiteral("order"), QStringLiteral("des"));
    params.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    auto *client = new SLObject(nullptr);
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(checkDataforReport_finished(QJsonObject *)));
    client->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getLogbook1") }, { QStringLiteral("data"), QJsonArray { params } } });
}

void ReportDialog::checkDataforReport_finished(QJsonObject *data)
{
    if (!data) {
        // A failed check used to end silently, leaving the user waiting.
        PopupHandler::instance()->checkReply(nullptr, QStringLiteral("getLogbook1"));
        return;
    }
    const int count = data->value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toVariant().toString().toInt();
    if (count < 1) {
        showBalloon(QCoreApplication::translate("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP"));
        return;
    }
    startReport();
}
