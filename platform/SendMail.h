#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// Hands a finished PDF report to the user's default mail client, which opens a
// new message with the file attached.
//
// The default client is the desktop's mailto handler
// ("xdg-mime query default x-scheme-handler/mailto"). Thunderbird takes the
// attachment on its own command line and is started by us; any other client is
// reached through "xdg-email --utf8 --attach", unless the path holds what
// xdg-email cannot pass on. Clients are started with an argument
// list, never through a shell. The query's answer and the client's end are
// read from the event loop, so the window is not held while either runs.
class SendMail : public QObject {
    Q_OBJECT
public:
    enum SendMailResult {
        MailClientStarted = 0,
        MailClientNotLaunched = 1,
        NoMailClient = 2,
        PdfMakingFailed = 3, // set by the mail dialog, never by sendMail
        // The file's path cannot pass through the hand-over to the client,
        // so no client was started.
        AttachmentNotCarried = 4,
        // The desktop did not name its mail handler within the query's wait:
        // a busy desktop, not a missing client. No client was started.
        MailHandlerQueryTimedOut = 5,
    };
    Q_ENUM(SendMailResult)

    // Starts the hand-over and returns at once; handedOver follows once, from
    // the event loop. The first text is not read (callers pass an empty one).
    // The object has no parent and deletes itself once the client's process
    // has ended: neither a closed dialog nor the end of the application stops
    // a mail program that is still open.
    static SendMail *sendMail(const QString &, const QString &attachment);

    // How long a client may run before it counts as started (30 s): a mail
    // program that stays open with the new message is no failure.
    static int startWaitMs();
    static void setStartWaitMs(int ms); // for tests
    // How long the desktop may take to name the mail handler: as long as the
    // client may take (30 s), since a machine slow to start one is as slow to
    // answer the query.
    static int queryWaitMs();
    static void setQueryWaitMs(int ms); // for tests

    // Helpers, public for tests.
    // The Exec line of a desktop file split into program and arguments, with
    // its field codes (%u, %U, ...) left out. Empty when it cannot be read.
    static QStringList handlerCommand(const QString &desktopFileId);
    // Thunderbird's -compose value for one attachment: the file as a file URL
    // made from the bytes of its path on disk, in which everything but
    // unreserved characters and "/" is percent-encoded, so that commas and
    // quotes in the path cannot end the value early.
    static QString thunderbirdComposeArgument(const QString &attachment);
    // Splits an Exec value at blanks outside double quotes; inside quotes a
    // backslash escapes the next character.
    static QStringList splitExecLine(const QString &exec);

signals:
    void handedOver(SendMail::SendMailResult result);

private:
    explicit SendMail(QObject *parent = nullptr);
    void queryHandler();
    void queryFinished();
    void queryStillRunning();
    void handOverTo(const QString &handler);
    void startClient(const QString &program, const QStringList &arguments);
    void clientFinished(int exitCode, QProcess::ExitStatus status);
    void clientStillRunning();
    // Sends handedOver from the event loop, the first time only.
    void report(SendMailResult result);

    QProcess *m_query = nullptr;
    QProcess *m_client = nullptr;
    QString m_attachment;
    QString m_program;
    bool m_reported = false;
};
