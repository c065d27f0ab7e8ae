/*
 * Runs the meter download as a modeless veil dialog: it opens a serial link, picks one of three
 * protocol objects from the probed type, collects the readings and swaps pages as the exchange
 * goes on. Control arrives mostly through signals of the link and the protocol, and m_mode,
 * m_downloadFinished and m_completePageBuilt decide what a given answer or failure means. Once the
 * readings have arrived, a failed clock read still leads to the complete page. Showing that page
 * releases the link, so setting the clock opens a new one. Slots can run inside a signal of the
 * object they retire, hence the deferred deletion.
 */
#include "DownloadView.h"

#include "DownloadCompleteView.h"
#include "DownloadProgressView.h"
#include "DownloadRules.h"
#include "DummyDataView.h"
#include "app/Settings.h"
#include "meter/SerialComm.h"
#include "meter/SerialProtocol1.h"
#include "meter/SerialProtocol2.h"
#include "meter/SerialProtocol3.h"
#include "shell/ExitConfirmDialog.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UITitleBar.h"
#include "uikit/UiHIconTextButton.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// This has no selector, so Qt applies it to the page's child widgets too. Content widgets further
// down therefore set their own background and a border of 0px.
const char *const pageStyle = "background-color: #eeeeee; border: 5px solid; border-color: #ce93b1;";

// The error page's message, inside the page's least width.
constexpr int errorTextWidth = 460;

// The layout that receives the item owns it; setPage() deletes the items of the page column itself
// when it empties the column.
QSpacerItem *spacer(int w, int h, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return new QSpacerItem(w, h, horizontal, vertical);
}

// Shared by the error pages and the complete page. The button comes back without a parent or a
// connection: the caller connects onClickedButton, and the layout it is added to gives it a
// parent.
UiHIconTextButton *saveStyleButton()
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false, nullptr);
    button->setIcon(QStringLiteral(":/images/common/button/button_save.png"));
    return button;
}

} // namespace

DownloadView::DownloadView(QWidget *parent)
    : QWidget(parent)
{
    // The page column must exist before startDownload() below, because the slots connected there
    // put their pages into it.
    m_pageColumn = new QVBoxLayout;
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    auto *frame = new QHBoxLayout;
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // Two expanding spacers, one on each side, keep the page column in the middle of the veil;
    // setPage() does the same vertically.
    frame->addSpacerItem(spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    frame->addLayout(m_pageColumn);
    frame->addSpacerItem(spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    startDownload();
    setLayout(frame);
}

// The objects are deleted at once here, not later. Signals are cut first so that none reaches a
// dialog being destroyed, and the protocol goes before the link it was built on.
DownloadView::~DownloadView()
{
    qDebug() << "download dialog closed";
    // The overlay is created without this dialog as its parent, so it would not go away with it.
    closeSyncOverlay();
    if (m_protocol) {
        disconnectProtocol();
        delete m_protocol;
        m_protocol = nullptr;
    }
    if (m_comm) {
        disconnect(m_comm, nullptr, this, nullptr);
        m_comm->close();
        delete m_comm;
        m_comm = nullptr;
    }
}

DownloadView *DownloadView::openOver(QWidget *window)
{
    if (!window) {
        qDebug() << "no active window for the download dialog";
        return nullptr;
    }
    // The window becomes the parent and so the owner. The dialog normally ends earlier, through
    // deleteLater() in its own slots.
    auto *dialog = new DownloadView(window);
    dialog->setGeometry(0, 0, window->width(), window->height());
    dialog->show();
    return dialog;
}

bool DownloadView::generatedReadingsAllowed()
{
    // Read from the settings at each call and false when the key is absent, so generated readings
    // have to be switched on explicitly.
    return Settings::instance()->value(QStringLiteral("developer_generated_readings"), false).toBool();
}

// Runs once from the constructor. With a link already open it only asks the existing protocol for
// the data again; while the probe is still running there is no protocol yet and the call does
// nothing.
void DownloadView::startDownload()
{
    if (m_comm) {
        if (m_protocol)
            m_protocol->downloadData();
        return;
    }
    // Set before open(), because portReady() reads the mode to choose between downloading and
    // setting the clock.
    m_mode = Download;
    m_comm = new SerialComm(nullptr);
    connect(m_comm, &SerialComm::portReady, this, &DownloadView::portReady);
    connect(m_comm, &SerialComm::connectionError, this, &DownloadView::connectionError);
    connect(m_comm, &SerialComm::maintainConnection, this, &DownloadView::maintainConnection);
    m_comm->open();
}

void DownloadView::startTimeSync()
{
    // The mode changes before either path starts, since the failure handlers use it to tell a
    // clock setting from a download. After a finished download the link has been released, so the
    // first synchronisation opens a new one; a second one after a success can reuse the link that
    // completeTimeSync() left open.
    m_mode = TimeSyncRunning;
    if (m_comm) {
        if (m_protocol)
            m_protocol->syncTime();
        return;
    }
    m_comm = new SerialComm(nullptr);
    connect(m_comm, &SerialComm::portReady, this, &DownloadView::portReady);
    connect(m_comm, &SerialComm::connectionError, this, &DownloadView::connectionError);
    m_comm->open();
}

// ---- the meter link ----

void DownloadView::portReady()
{
    qDebug() << "portReady";
    if (!m_comm)
        return;
    const int kind = m_comm->protocolType();
    // Only types 1 to 3 have a protocol class. For another value the signal is still emitted, but
    // m_protocol stays null and no exchange starts.
    if (kind < 1 || kind > 3) {
        emit portReadySignal();
        return;
    }
    // The probe is over: from here on failures are reported by the protocol's signals, and a
    // second portReady must not create a second protocol.
    disconnect(m_comm, &SerialComm::portReady, this, &DownloadView::portReady);
    disconnect(m_comm, &SerialComm::connectionError, this, &DownloadView::connectionError);
    if (kind == 1)
        m_protocol = new SerialProtocol1(m_comm, this);
    else if (kind == 2)
        m_protocol = new SerialProtocol2(m_comm, this);
    else
        m_protocol = new SerialProtocol3(m_comm, this);
    qDebug() << "protocol state" << m_protocol->state();
    // Connected before the first request is sent, so that no answer or error can be missed.
    connectProtocol();
    if (m_mode == Download) {
        // The progress page is built after m_protocol is set, because buildProgressPage() connects
        // the protocol's progress signal to the new view.
        setPage(buildProgressPage());
        m_protocol->downloadData();
    } else if (m_mode == TimeSyncRunning) {
        m_protocol->syncTime();
    }
    emit portReadySignal();
}

// The link could not be opened. A download shows a balloon and closes the dialog, or keeps an
// error page when the device was refused; a clock setting shows a balloon and leaves the dialog
// and its page in place.
void DownloadView::connectionError()
{
    qDebug() << "connectionError";
    // A meter this account may not open is no cable to check: the message
    // names the device and what would let the account open it.
    const RefusedDevice refused = m_comm ? m_comm->refusedDevice() : RefusedDevice();
    const QString refusal = refused.isEmpty() ? QString() : refusedDeviceText(refused);
    // This comes after the refused device has been read, because it sets m_comm to null.
    releaseLink();
    closeSyncOverlay();
    // That message is too long for a balloon's two seconds: during a download
    // it stays on the dialog's page until the user closes it.
    const bool keepPage = !refusal.isEmpty() && m_mode != TimeSyncRunning;
    if (keepPage)
        setPage(buildErrorPage(refusal, false));
    else
        UIBalloonAlertView::showMessage(
            refusal.isEmpty() ? tr("DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT") : refusal, 0, 2000, true, 14);
    // The count lives as long as the dialog, and only repeated clock settings can raise it while
    // the dialog stays open. The 51st error is the first to pass the test below.
    ++m_connectionErrors;
    // Made-up readings are for developers only, never a way out for a user.
    if (m_connectionErrors > 50 && generatedReadingsAllowed())
        onDummyClicked();
    if (m_mode != TimeSyncRunning && !keepPage)
        deleteLater();
}

// An empty group means that no group is known to help, so the text names the device only. The
// two-argument arg() fills both places in one pass, so a percent sign followed by a digit in the
// path is not taken for a place to fill.
QString DownloadView::refusedDeviceText(const RefusedDevice &device)
{
    qDebug() << "meter may not be opened" << device.path << device.group;
    if (device.group.isEmpty())
        return tr("DATA_DOWNLOAD_METER_REFUSED_TEXT").arg(device.path);
    return tr("DATA_DOWNLOAD_METER_REFUSED_JOIN_GROUP_TEXT").arg(device.path, device.group);
}

// Only the loss of the connection matters. What follows depends on whether the readings have
// arrived: if so, the complete page is shown with the meter time unknown; if not, a balloon
// appears and a download dialog closes.
void DownloadView::maintainConnection(bool connected)
{
    qDebug() << "maintainConnection" << (connected ? "true" : "false");
    if (connected)
        return;
    clearSerial();
    closeSyncOverlay();
    if (m_downloadFinished && !m_completePageBuilt) {
        // The readings are here already: they stay within reach.
        completeReadTime(nullptr);
        return;
    }
    UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT"), 0, 2000, true, 14);
    if (m_mode != TimeSyncRunning)
        deleteLater();
}

// Does nothing without a link, so callers may run it twice, as maintainConnection() does by way of
// completeReadTime().
void DownloadView::releaseLink()
{
    if (!m_comm)
        return;
    // Cut before close(), so that nothing the port emits while closing comes back into this
    // dialog.
    disconnect(m_comm, nullptr, this, nullptr);
    // close() shuts the port now and deletes the link later: we may be inside its signal.
    m_comm->close();
    m_comm = nullptr;
}

// Connects the signals that steer the dialog. The progress signal is not among them:
// buildProgressPage() connects it straight to the progress view.
void DownloadView::connectProtocol()
{
    SerialProtocolAbstract *p = m_protocol;
    connect(p, &SerialProtocolAbstract::timeoutError, this, &DownloadView::timeoutError);
    connect(p, &SerialProtocolAbstract::errorOccurred, this, &DownloadView::errorOccurred);
    connect(p, &SerialProtocolAbstract::errorCrc, this, &DownloadView::errorCrc);
    connect(p, &SerialProtocolAbstract::errorUnresolvedCommand, this, &DownloadView::errorUnresolvedCommand);
    connect(p, &SerialProtocolAbstract::packetReceived, this, &DownloadView::packetReceived);
    connect(p, &SerialProtocolAbstract::downloadComplete, this, &DownloadView::downloadComplete);
    connect(p, &SerialProtocolAbstract::needReopenSerialComm, this, &DownloadView::needReopenSerialComm);
    connect(p, &SerialProtocolAbstract::completeReadTime, this, &DownloadView::completeReadTime);
    connect(p, &SerialProtocolAbstract::completeTimeSync, this, &DownloadView::completeTimeSync);
    connect(p, &SerialProtocolAbstract::failTimeSync, this, &DownloadView::failTimeSync);
}

void DownloadView::disconnectProtocol()
{
    if (m_protocol)
        disconnect(m_protocol, nullptr, this, nullptr);
}

void DownloadView::clearSerial()
{
    // Often called from the protocol's own signals while it still works on
    // its packet: forget both now, close the port now, delete them later.
    if (m_protocol) {
        // Signals already on their way must not reach the slots any more, because the protocol
        // lives on until the event loop deletes it.
        disconnectProtocol();
        m_protocol->deleteLater();
        m_protocol = nullptr;
    }
    releaseLink();
}

// ---- the protocol ----

void DownloadView::timeoutError(Sp::ProtocolCommand command)
{
    qDebug() << "timeoutError" << int(command);
    exchangeFailed();
}

void DownloadView::exchangeFailed()
{
    // Tested before m_downloadFinished, which stays true after a download: the other way round, a
    // failed clock setting would be taken for a failed clock read and would report nothing.
    if (m_mode == TimeSyncRunning) {
        failTimeSync();
        return;
    }
    if (m_downloadFinished) {
        // No clock answer after the download: the readings are kept and the
        // meter time stays unknown.
        if (!m_completePageBuilt)
            completeReadTime(nullptr);
        return;
    }
    closeSyncOverlay();
    setPage(buildUnknownErrorPage());
}

// An error reply, a reply that fails its check or one the protocol does not
// go on from leaves the protocol waiting for nothing, its reply timer
// stopped: no time-out would ever come, so the exchange ends here as it
// would through one.
void DownloadView::errorOccurred(Sp::ProtocolCommand command)
{
    qDebug() << "errorOccurred" << int(command);
    exchangeFailed();
}

void DownloadView::errorCrc()
{
    qDebug() << "errorCrc";
    exchangeFailed();
}

void DownloadView::errorUnresolvedCommand(Sp::ProtocolCommand command)
{
    qDebug() << "errorUnresolvedCommand" << int(command);
    exchangeFailed();
}

void DownloadView::packetReceived() { }

// Only logs; the bar itself is moved by the direct connection made in buildProgressPage().
void DownloadView::downloadProgress(float progress)
{
    qDebug() << "downloadProgress" << progress;
}

void DownloadView::downloadComplete(QJsonArray *datalist)
{
    qDebug() << "downloadComplete";
    // The array is copied, so the dialog does not depend on how long the protocol keeps its own.
    m_readings = *datalist;
    // Set before the clock is asked for below, so that a failure during that read keeps the
    // readings instead of showing an error page.
    m_downloadFinished = true;
    if (!m_protocol || !m_comm)
        return;
    // Kept here because the protocol is gone by the time buildCompletePage() hands the number to
    // the result view.
    m_unreadableRecords = m_protocol->droppedRecords();
    const int kind = m_comm->protocolType();
    if (kind < 1 || kind > 3)
        return;
    // For the other results nothing more happens here: the answer, or its failure, arrives later
    // and leads to completeReadTime().
    if (m_protocol->readTime() == 4) {
        // A meter without a clock read (protocol 1): the complete page comes
        // with the meter time unknown, once the protocol is done with its packet.
        QMetaObject::invokeMethod(
            this, [this] { completeReadTime(nullptr); }, Qt::QueuedConnection);
    }
}

// The port has to be given up. The outcome follows the state: a complete page at rest stays
// untouched, a running clock setting ends with a balloon, finished readings get their complete
// page, and an unfinished download gets the connection error page.
void DownloadView::needReopenSerialComm()
{
    qDebug() << "needReopenSerialComm";
    // A meter unplugged after a synchronisation leaves a port that reports its
    // error again at every turn of the event loop: it is closed at the first.
    // The readings on the complete page stay where they are.
    clearSerial();
    if (m_completePageBuilt && m_mode != TimeSyncRunning)
        return;
    if (m_mode == TimeSyncRunning) {
        // Leaving the running mode here makes later events count as ordinary ones, not as a second
        // failure of the same setting.
        m_mode = TimeSyncEnded;
        closeSyncOverlay();
        UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT"), 0, 2000, false, 14);
        return;
    }
    if (m_downloadFinished) {
        completeReadTime(nullptr);
        return;
    }
    setPage(buildConnectionErrorPage());
}

// ---- the meter clock ----

void DownloadView::completeReadTime(QDateTime *meter_date)
{
    qDebug() << "completeReadTime" << (meter_date ? *meter_date : QDateTime());
    // Copied before clearSerial() retires the protocol, so nothing below uses the caller's
    // pointer.
    const QDateTime meterTime = meter_date ? *meter_date : QDateTime();
    clearSerial();
    if (!m_completePageBuilt)
        setPage(buildCompletePage(m_readings));
    // Follows setPage(), because the clock labels exist only once buildCompletePage() has run.
    if (meterTime.isValid())
        setClockText("meter_time", meterTime);
    closeSyncOverlay();
}

// Nothing is sent to the meter here; only the OK slot starts the exchange.
void DownloadView::on_click_timesync()
{
    auto *question
        = new ExitConfirmDialog(0, tr("TIME_SYNC_CONFIRM_DIALOG_TITLE"), tr("TIME_SYNC_CONFIRM_DIALOG_ALERT"), nullptr);
    connect(question, &ExitConfirmDialog::onClickedOk, this, &DownloadView::timeSyncConfirmClickedOk);
    connect(question, &ExitConfirmDialog::onClickedCancel, this, &DownloadView::timeSyncConfirmClickedCancel);
    question->exec();
}

void DownloadView::timeSyncConfirmClickedOk(QGenericArgument)
{
    auto *overlay = new UIAlertView(3, QColor(Qt::red));
    overlay->showAlert();
    // Stored before the exchange starts, so that whichever handler ends it can close the overlay.
    m_syncOverlay = overlay;
    startTimeSync();
}

void DownloadView::timeSyncConfirmClickedCancel(QGenericArgument) { }

// The link stays open after a success, so another press on the button can reuse it. The time
// difference can be noted only with a meter date and at least one reading; otherwise the balloon
// merely says that the request is complete.
void DownloadView::completeTimeSync(QDateTime *meter_date, QDateTime *current_time)
{
    qDebug() << "completeTimeSync";
    closeSyncOverlay();
    m_mode = TimeSyncEnded;
    if (meter_date && !m_readings.isEmpty()) {
        // The time sent to the meter is preferred; the present time stands in when the caller
        // gives none.
        const QDateTime sent = current_time ? *current_time : QDateTime::currentDateTime();
        const qint64 diff = DownloadRules::timeDiffMsecs(*meter_date, sent);
        // toObject() returns a copy, so the changed entry has to be put back into the array. The
        // difference goes into the first reading only, as a string of milliseconds.
        QJsonObject entry = m_readings.at(0).toObject();
        entry.insert(QStringLiteral("time_diff"), QString::number(diff));
        m_readings.replace(0, entry);
        qDebug() << "time_diff " << diff;
        qDebug().noquote() << "user info = " << QJsonDocument(entry).toJson(QJsonDocument::Indented);
        setClockText("meter_time", *meter_date);
        setClockText("current_time", sent);
        UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_COMPLETE_TIMESYNCRONIZING"), 0, 2000, false, 14);
    } else {
        UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_COMPLETE_REQUEST_TIMESYNC"), 0, 2000, false, 14);
    }
}

void DownloadView::failTimeSync()
{
    qDebug() << "failTimeSync";
    closeSyncOverlay();
    UIBalloonAlertView::showMessage(tr("DATA_DOWNLOAD_FAIL_TIMESYNCRONIZING"), 1, 2000, false, 14);
    m_mode = TimeSyncEnded;
    // Dropping the link makes the next attempt open and probe the port afresh.
    clearSerial();
}

// May be called with no overlay open. The guarded pointer turns null by itself if the overlay was
// deleted elsewhere.
void DownloadView::closeSyncOverlay()
{
    // Only our own overlay: another view's may be the newest one.
    if (m_syncOverlay)
        m_syncOverlay->onClose();
    m_syncOverlay = nullptr;
}

// Finds the label by object name, so the names passed in must match those set in
// buildCompletePage(): meter_time and current_time. Before that page exists the call does nothing.
void DownloadView::setClockText(const char *objectName, const QDateTime &time)
{
    if (!m_clockPanel)
        return;
    if (QLabel *label = m_clockPanel->findChild<QLabel *>(QLatin1String(objectName)))
        label->setText(Settings::instance()->msecsToDisplayText(QString::number(time.toMSecsSinceEpoch()), true));
}

QString DownloadView::clockText(const char *objectName) const
{
    if (!m_clockPanel)
        return QString();
    QLabel *label = m_clockPanel->findChild<QLabel *>(QLatin1String(objectName));
    return label ? label->text() : QString();
}

QString DownloadView::meterTimeText() const
{
    return clockText("meter_time");
}

QString DownloadView::systemTimeText() const
{
    return clockText("current_time");
}

// ---- pages ----

void DownloadView::onClose()
{
    // Deferred, because the call comes from a signal of a title bar, button or view that belongs
    // to this dialog.
    deleteLater();
}

// With readings left to store, the button saves them and the dialog stays until the result view
// emits requestClose; with none left, the same button simply closes the dialog.
void DownloadView::onConfirmDataDownload()
{
    if (!m_resultView)
        return;
    if (m_resultView->remainingCount() <= 0) {
        deleteLater();
        return;
    }
    m_resultView->SaveData();
}

void DownloadView::onDummyClicked()
{
    // Checked here as well as in connectionError(), since this is a public slot that can be called
    // from elsewhere.
    if (!generatedReadingsAllowed()) {
        qWarning() << "generated readings are off (developer_generated_readings)";
        return;
    }
    auto *dialog = new DummyDataView(nullptr);
    dialog->exec();
}

QWidget *DownloadView::currentPage() const
{
    // The column holds either nothing or three items: spacer, page, spacer. The page is therefore
    // item 1.
    if (m_pageColumn->count() < 3)
        return nullptr;
    return m_pageColumn->itemAt(1)->widget();
}

// Takes over the page, which the builders create without a parent. A null page only empties the
// column.
void DownloadView::setPage(QWidget *page)
{
    // Fetched before the loop empties the column. Deleting a layout item leaves its widget alive,
    // so the old page would otherwise stay visible on the dialog.
    QWidget *old = currentPage();
    while (QLayoutItem *item = m_pageColumn->takeAt(0))
        delete item;
    if (old) {
        // We may be inside a signal of one of its children.
        old->hide();
        old->deleteLater();
    }
    if (!page)
        return;
    m_pageColumn->addSpacerItem(spacer(40, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
    m_pageColumn->addWidget(page);
    m_pageColumn->addSpacerItem(spacer(40, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

// The builders call this before setPage() shows their page, so the key names the page built last.
void DownloadView::contentChanged(const char *key)
{
    const QString name = QLatin1String(key);
    // Only the progress page holds the progress view; any other page replaced it.
    if (name == QLatin1String("progress")) {
        if (m_progressView)
            m_progressView->startBlink();
    } else {
        // The view itself is deleted with its page; clearing the pointer first keeps
        // progressView() from returning a view about to go.
        m_progressView = nullptr;
    }
    m_pageKey = name;
}

// Makes the shared frame of a page. The new title bar is not yet in a layout: each builder has to
// add m_titleBar itself, and may rely on the page's layout being a QVBoxLayout.
QWidget *DownloadView::newPage(QSize minimum, const QString &title)
{
    auto *page = new QWidget(nullptr);
    page->setStyleSheet(QLatin1String(pageStyle));
    page->setMinimumSize(minimum);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new UITitleBar(nullptr);
    m_titleBar->setTitle(title);
    connect(m_titleBar, &UITitleBar::onClose, this, &DownloadView::onClose);
    // The page stands in the middle of the window, its right edge in the
    // balloons' column: a message must not lie over its close button.
    UIBalloonAlertView::keepClear(m_titleBar);
    return page;
}

QWidget *DownloadView::buildProgressPage()
{
    QWidget *page = newPage(QSize(500, 300), tr("DATA_DOWNLOAD_PROGRESS_TITLE"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->addWidget(m_titleBar);
    m_progressView = new DownloadProgressView(nullptr);
    m_progressView->setStyleSheet(QStringLiteral("background-color: #eeeeee; border: 0px;"));
    layout->addWidget(m_progressView);
    layout->addSpacerItem(spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));
    // The signal goes straight from protocol to view, and Qt drops the connection when either of
    // them is deleted.
    if (m_protocol) {
        connect(
            m_protocol, &SerialProtocolAbstract::downloadProgress, m_progressView, &DownloadProgressView::setProgress);
    }
    contentChanged("progress");
    return page;
}

QWidget *DownloadView::buildErrorPage(const QString &message, bool trailingSpace)
{
    // The page is at least 500 wide and the label is fixed at 460, which leaves 40 pixels to share
    // between its two sides.
    QWidget *page = newPage(QSize(500, 200), tr("DATA_DOWNLOAD_CONNECT_WARNING_TITLE"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->addWidget(m_titleBar);

    auto *label = new QLabel;
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(24);
    font.setWeight(75);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("background-color: transparent; border: 0px; color: #2f3b4b; font: 16px; font-family: ")
        + Settings::instance()->fontFamily() + QStringLiteral(";"));
    // The message may name a device by a path longer than the page is wide:
    // its lines break after a '/' as a balloon's do, rather than the page
    // growing past the window and cutting the path at both ends.
    label->setWordWrap(true);
    // Applies the style sheet now. Without it, fontMetrics() could still describe the font from
    // before the style, and the lines would be broken at the wrong places.
    label->ensurePolished();
    label->setText(UIBalloonAlertView::wrappableText(message, label->fontMetrics(), errorTextWidth));
    // Sized here: the page's layout would measure the lines at its own width.
    label->setFixedSize(errorTextWidth, label->heightForWidth(errorTextWidth));
    layout->addWidget(label, 0, Qt::AlignHCenter);

    auto *row = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    row->setStyleSheet(QStringLiteral("background-color: transparent; border: 0px; color: #ffffff; font: bold 20px;"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    UiHIconTextButton *button = saveStyleButton();
    // The button carries the save picture, but on an error page there is nothing to store: it
    // closes the dialog.
    connect(button, &UiHIconTextButton::onClickedButton, this, &DownloadView::onClose);
    rowLayout->addWidget(button);
    layout->addWidget(row);
    if (trailingSpace)
        layout->addSpacerItem(spacer(30, 30, QSizePolicy::Fixed, QSizePolicy::Fixed));
    contentChanged("connection error");
    return page;
}

QWidget *DownloadView::buildConnectionErrorPage()
{
    return buildErrorPage(tr("DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT"), false);
}

QWidget *DownloadView::buildUnknownErrorPage()
{
    return buildErrorPage(tr("DATA_DOWNLOAD_UNKNOWN_ERROR_TRY_AGAIN_TEXT"), true);
}

// Creates the widgets that the clock and save methods work on later: the result view, the clock
// panel and the two buttons.
QWidget *DownloadView::buildCompletePage(QJsonArray readings)
{
    // From here on a late failure or a second clock answer no longer builds this page again.
    m_completePageBuilt = true;
    QWidget *page = newPage(QSize(550, 550), tr("DATA_DOWNLOAD_COMPLETED"));

    m_resultView = new DownloadCompleteView(nullptr);
    m_resultView->SetDataList(readings);
    m_resultView->setUnreadableCount(m_unreadableRecords);
    connect(m_resultView, &DownloadCompleteView::requestClose, this, &DownloadView::onClose);

    m_saveButton = saveStyleButton();
    connect(m_saveButton, &UiHIconTextButton::onClickedButton, this, &DownloadView::onConfirmDataDownload);

    // The clock panel: meter time and system time.
    const QString family = Settings::instance()->fontFamily();
    m_clockPanel = new QWidget;
    m_clockPanel->setStyleSheet(QStringLiteral("font:14px; font-family: ") + family + QStringLiteral(";"));
    auto *grid = new QGridLayout(m_clockPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Stays at the unknown text until completeReadTime() or completeTimeSync() brings a valid
    // meter time.
    auto *meterValue = new QLabel(tr("DATA_DOWNLOAD_UNKNOWN"));
    meterValue->setObjectName(QStringLiteral("meter_time"));
    // The system time is taken once, when the page is built, and does not run on; a successful
    // synchronisation replaces it.
    auto *systemValue = new QLabel(Settings::instance()->msecsToDisplayText(
        QString::number(QDateTime::currentDateTime().toMSecsSinceEpoch()), true));
    systemValue->setObjectName(QStringLiteral("current_time"));
    grid->addWidget(new QLabel(tr("DATA_DOWNLOAD_METER_TIME") + QStringLiteral(": ")), 0, 0, 1, 1, Qt::AlignLeft);
    grid->addWidget(meterValue, 0, 1, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("DATA_DOWNLOAD_SYSTEM_TIME") + QStringLiteral(": ")), 1, 0, 1, 1, Qt::AlignLeft);
    grid->addWidget(systemValue, 1, 1, 1, 1, Qt::AlignLeft);

    m_syncButton = new UiHIconTextButton(QStringLiteral(":/images/download/button2_normal.png"),
        QStringLiteral(":/images/download/button2_over.png"), true, true, nullptr);
    m_syncButton->disabledImage = QStringLiteral(":/images/download/button2_disabled.png");
    m_syncButton->setText(tr("DATA_DOWNLOAD_COMPLETE_TIMESYNC"), 16);
    m_syncButton->setIcon(QStringLiteral(":/images/download/time_icon_normal.png"),
        QStringLiteral(":/images/download/time_icon_over.png"));
    m_syncButton->setTextStyleSheet(QStringLiteral("color: #4e5258; font: 15px; font-family: ") + family + ";");
    m_syncButton->setOverTextStyleSheet(QStringLiteral("color: #ffffff; font: 15px; font-family: ") + family + ";");
    connect(m_syncButton, &UiHIconTextButton::onClickedButton, this, &DownloadView::on_click_timesync);

    // This layout has no widget yet; the widgets added to it get their parent when setLayout()
    // installs it on bodyWidget below.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_titleBar);
    body->addWidget(m_resultView);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->setSpacing(0);
    saveRow->addSpacerItem(spacer(50, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    saveRow->addWidget(m_saveButton);
    saveRow->addSpacerItem(spacer(50, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    body->addLayout(saveRow);
    body->addSpacerItem(spacer(10, 10, QSizePolicy::Expanding, QSizePolicy::Fixed));
    auto *dotLine = new QWidget;
    dotLine->setContentsMargins(20, 0, 20, 0);
    dotLine->setStyleSheet(QStringLiteral("background-image: url(:/images/common/icon/dotline.png);"));
    dotLine->setFixedHeight(2);
    body->addWidget(dotLine);
    body->addSpacerItem(spacer(10, 5, QSizePolicy::Expanding, QSizePolicy::Fixed));

    auto *clockRow = new QWidget;
    clockRow->setContentsMargins(0, 10, 0, 10);
    auto *clockLayout = new QHBoxLayout(clockRow);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    clockLayout->setSpacing(0);
    clockLayout->addSpacerItem(spacer(50, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    clockLayout->addWidget(m_clockPanel);
    clockLayout->addSpacerItem(spacer(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding));
    clockLayout->addWidget(m_syncButton);
    clockLayout->addSpacerItem(spacer(50, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    body->addWidget(clockRow);

    auto *bodyWidget = new QWidget;
    bodyWidget->setContentsMargins(5, 5, 5, 5);
    // Resets the frame style inherited from the page, so the border is not repeated around the
    // inner widgets.
    bodyWidget->setStyleSheet(QStringLiteral("background-color: transparent; border: 0px;"));
    bodyWidget->setLayout(body);
    page->layout()->addWidget(bodyWidget);
    contentChanged("complete");
    return page;
}

// Draws the veil over the whole parent window, black with an alpha of 80 out of 255, about 31
// percent, so the window stays visible behind the page. Without a parent nothing is drawn.
void DownloadView::paintEvent(QPaintEvent *)
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    QPainter painter(this);
    QPainterPath veil;
    veil.addRoundedRect(QRectF(0, 0, host->width(), host->height()), 15, 15);
    painter.fillPath(veil, QColor(0, 0, 0, 80));
    // The veil follows its window's size.
    if (geometry() != QRect(0, 0, host->width(), host->height()))
        setGeometry(0, 0, host->width(), host->height());
}
