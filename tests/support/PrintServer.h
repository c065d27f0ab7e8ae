#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A print system of the test's own: a private CUPS scheduler on a domain
// socket in a folder of its own, run as the calling user, with one PDF queue
// whose device is a file, so that a test reads what reached the queue. It
// needs cupsd, lpadmin and lpstat and the pdftopdf filter; unavailable() says
// what is missing. Needs a Q(Core)Application. The folder of a run that was
// killed is removed when the next server starts.
class PrintServer {
public:
    PrintServer();
    ~PrintServer();
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    // What this machine lacks to run one, empty when nothing.
    static QString unavailable();

    // Starts the scheduler (again, after stop) with the queue, the server's
    // default. False with error() when it does not come up.
    bool start();
    // Ends the scheduler, as a print system that stops would.
    void stop();
    bool isRunning() const;

    // Points this process, and the processes it starts, at this server. Call
    // it before anything looks for printers: the print library keeps the
    // server it first finds for the rest of the process.
    void useInThisProcess() const;

    QString socketPath() const;
    QString queue() const { return QStringLiteral("KanoroTest"); }
    bool addQueue();
    // A further queue by that name (letters, digits, "_"), with a file of its
    // own; the server's default stays queue().
    bool addQueue(const QString &name);
    // In the functions below an empty name is queue().
    bool removeQueue(const QString &name = QString());
    // Lets the queue take jobs, or refuse them as an administrator may.
    bool setAccepting(bool accepting, const QString &name = QString());
    // Starts or stops the queue (cupsenable, cupsdisable); a stopped queue
    // takes jobs and holds them.
    bool setEnabled(bool enabled, const QString &name = QString());
    // Where the queue writes its last job (each job replaces the one before).
    QString jobFile(const QString &name = QString()) const;
    // Jobs of the queue not yet done, -1 when the server cannot be asked.
    int pendingJobs(const QString &name = QString());
    // The name the newest job of the queue, done or not, was given by the
    // program that printed it; empty when there is none.
    QString lastJobName() const;
    QString error() const { return m_error; }
    QString log() const;

private:
    // Runs a CUPS client program against this server; false with error().
    bool client(const QString &program, const QStringList &args, QString *output = nullptr);
    bool writeConfig();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};
