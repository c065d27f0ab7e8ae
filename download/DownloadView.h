#pragma once

#include "meter/ProtocolCommand.h"
#include "platform/DeviceAccess.h"

#include <QDateTime>
#include <QGenericArgument>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

class DownloadCompleteView;
class DownloadProgressView;
class QVBoxLayout;
class SerialComm;
class SerialProtocolAbstract;
class UIAlertView;
class UITitleBar;
class UiHIconTextButton;

// The download dialog: a dimmed veil over its parent window with one page in
// its middle. It looks for a meter as soon as it exists, downloads through
// the protocol the probe names, reads the meter clock and shows the complete
// page, where readings are stored and the meter clock can be set.
class DownloadView : public QWidget {
    Q_OBJECT

public:
    enum Mode { Constructed = 0, Download = 1, TimeSyncEnded = 2, TimeSyncRunning = 3 };

    explicit DownloadView(QWidget *parent = nullptr);
    ~DownloadView() override;

    // Lays a new dialog over the window and shows it; nothing without a window.
    static DownloadView *openOver(QWidget *window);

    void startDownload();
    void startTimeSync();
    void setPage(QWidget *page);
    QWidget *buildProgressPage();
    QWidget *buildConnectionErrorPage();
    QWidget *buildUnknownErrorPage();
    QWidget *buildCompletePage(QJsonArray readings);

    int mode() const { return m_mode; }
    // The key of the page shown last: "progress", "connection error", "complete" or empty.
    QString pageKey() const { return m_pageKey; }
    QWidget *currentPage() const;
    DownloadCompleteView *resultView() const { return m_resultView; }
    DownloadProgressView *progressView() const { return m_progressView; }
    UiHIconTextButton *saveButton() const { return m_saveButton; }
    UiHIconTextButton *syncButton() const { return m_syncButton; }
    QWidget *clockPanel() const { return m_clockPanel; }
    QString meterTimeText() const;
    QString systemTimeText() const;
    SerialComm *meterLink() const { return m_comm; }
    SerialProtocolAbstract *protocol() const { return m_protocol; }
    QJsonArray readings() const { return m_readings; }
    int connectionErrorCount() const { return m_connectionErrors; }

    // Whether the generated test readings dialog may open: only with the
    // developer key "developer_generated_readings" on in Settings.ini.
    static bool generatedReadingsAllowed();

signals:
    void portReadySignal();
    void connectionErrorSignal();

public slots:
    void contentChanged(const char *key);
    void portReady();
    void connectionError();
    void maintainConnection(bool connected);
    void timeoutError(Sp::ProtocolCommand command);
    void errorOccurred(Sp::ProtocolCommand command);
    void errorCrc();
    void errorUnresolvedCommand(Sp::ProtocolCommand command);
    void packetReceived();
    void downloadComplete(QJsonArray *datalist);
    void needReopenSerialComm();
    void completeReadTime(QDateTime *meter_date);
    void completeTimeSync(QDateTime *meter_date, QDateTime *current_time);
    void failTimeSync();
    void onClose();
    void clearSerial();
    void onConfirmDataDownload();
    void onDummyClicked();
    void downloadProgress(float progress);
    void on_click_timesync();
    void timeSyncConfirmClickedOk(QGenericArgument arg);
    void timeSyncConfirmClickedCancel(QGenericArgument arg);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *newPage(QSize minimum, const QString &title);
    QWidget *buildErrorPage(const QString &message, bool trailingSpace);
    // Names the device this account may not open and what would let it.
    static QString refusedDeviceText(const RefusedDevice &device);
    void connectProtocol();
    void disconnectProtocol();
    // Closes the link's port now and lets the link go later.
    void releaseLink();
    void closeSyncOverlay();
    // The meter's exchange ended without its answer: a download shows the
    // unknown-error page, a clock read keeps the readings, a clock setting fails.
    void exchangeFailed();
    void setClockText(const char *objectName, const QDateTime &time);
    QString clockText(const char *objectName) const;

    UITitleBar *m_titleBar = nullptr;
    QVBoxLayout *m_pageColumn = nullptr;
    SerialComm *m_comm = nullptr;
    SerialProtocolAbstract *m_protocol = nullptr;
    DownloadProgressView *m_progressView = nullptr;
    QJsonArray m_readings;
    int m_connectionErrors = 0;
    int m_mode = Constructed;
    bool m_completePageBuilt = false;
    QWidget *m_clockPanel = nullptr;
    UiHIconTextButton *m_syncButton = nullptr;
    DownloadCompleteView *m_resultView = nullptr;

    UiHIconTextButton *m_saveButton = nullptr;
    QString m_pageKey;
    // The download has delivered its readings (the clock is read next).
    bool m_downloadFinished = false;
    int m_unreadableRecords = 0;
    QPointer<UIAlertView> m_syncOverlay;
};
