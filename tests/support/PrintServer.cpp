/*
 * Runs a private CUPS scheduler out of a temporary folder and drives it with the CUPS command-line
 * programs. start() writes the configuration once, launches cupsd, polls until lpstat gets an
 * answer through the socket, then creates the default queue. Changes to queues go through
 * client(), which aims each program at that socket and leaves the reason for a failure in m_error.
 * m_dir outlives stop(), so the configuration, logs and printed files are still there for a later
 * start(). Queues can be added only once start() has made that folder.
 */
#include "PrintServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>

namespace {
const char kCupsd[] = "cupsd";

// A scheduler whose test is killed (a time-out) goes with it rather than
// staying behind on the machine.
class ChildProcess : public QProcess {
protected:
    // Runs in the child between fork and exec; the setting survives the exec, so it holds for
    // cupsd itself. SIGTERM lets the scheduler shut down in its own way.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

// The programs live in sbin, which a test's PATH may leave out.
QString program(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // With a list of folders given, findExecutable searches only those, so PATH has to be tried
    // first. Empty when neither search finds the program, which unavailable() relies on.
    return QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin") });
}

// Where the filters are: Debian's folder, or the one of other systems.
QString serverBin()
{
    for (const char *dir : { "/usr/lib/cups", "/usr/libexec/cups" }) {
        // The filter itself is looked for, not just the folder, since a CUPS install without
        // pdftopdf could not print the queue's PDF jobs. The folder returned becomes ServerBin in
        // the configuration.
        if (QFileInfo::exists(QStringLiteral("%1/filter/pdftopdf").arg(QLatin1String(dir))))
            return QLatin1String(dir);
    }
    return QString();
}

// A PDF printer: the job goes through pdftopdf as PDF to the device.
const char kPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KANORO.PPD"
*Manufacturer: "Kanoro"
*Product: "(Kanoro Test Printer)"
*ModelName: "Kanoro Test Printer"
*ShortNickName: "Kanoro Test Printer"
*NickName: "Kanoro Test Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea Letter/US Letter: "12 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too: write() returns the number of bytes taken, or -1.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Shared by writeConfig(), which creates the folders, and removeFoldersOfGoneRuns(), which finds
// them again; both must use the same prefix.
const char kFolderPattern[] = "kanoro-print-";
const char kOwnerFile[] = "owner.pid";

// A run that was killed (a time-out) could not remove its folder, and its
// scheduler went with it: the folders whose owner is gone are removed here.
void removeFoldersOfGoneRuns()
{
    const QDir temp = QDir::temp();
    const QStringList folders
        = temp.entryList({ QLatin1String(kFolderPattern) + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        QFile owner(temp.filePath(name + QLatin1Char('/') + QLatin1String(kOwnerFile)));
        // A folder without a readable owner file is left alone: another run may have just created
        // it and not yet written its process id.
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = owner.readAll().trimmed().toLongLong();
        owner.close();
        // Signal 0 only asks whether the process exists. ESRCH means it does not; EPERM means it
        // does but belongs to another user, so that folder stays. Text that is no number gives 0,
        // which must not reach kill(), where 0 stands for the caller's own process group.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}
} // namespace

PrintServer::PrintServer() = default;

PrintServer::~PrintServer()
{
    // The scheduler has to end before m_dir is destroyed, because that removes the folder holding
    // its socket, spool and logs.
    stop();
}

QString PrintServer::unavailable()
{
    QStringList missing;
    for (const char *name : { kCupsd, "lpadmin", "lpstat", "cupsreject", "cupsdisable" }) {
        if (program(QLatin1String(name)).isEmpty())
            missing << QLatin1String(name);
    }
    if (serverBin().isEmpty())
        missing << QStringLiteral("the pdftopdf filter");
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("no print system to test with: %1 not found (packages cups-daemon, cups-client, "
                          "cups-filters)")
        .arg(missing.join(QStringLiteral(", ")));
}

QString PrintServer::socketPath() const
{
    return m_dir ? QDir(m_dir->path()).filePath(QStringLiteral("cups.sock")) : QString();
}

QString PrintServer::jobFile(const QString &name) const
{
    if (!m_dir)
        return QString();
    // The default queue writes to out/job.pdf whether it is asked for by name or by an empty name;
    // a queue named "Second" writes to out/Second.pdf. addQueue() builds the device from this same
    // path, so reader and printer agree.
    const QString file = name.isEmpty() || name == queue() ? QStringLiteral("job") : name;
    return QDir(m_dir->path()).filePath(QStringLiteral("out/%1.pdf").arg(file));
}

QString PrintServer::log() const
{
    QFile file(QDir(m_dir ? m_dir->path() : QString()).filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void PrintServer::useInThisProcess() const
{
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    // The default printer, whatever a user's own lpoptions name.
    qputenv("LPDEST", queue().toUtf8());
    // PRINTER is another variable CUPS takes a default destination from; without it, LPDEST alone
    // decides.
    qunsetenv("PRINTER");
}

bool PrintServer::writeConfig()
{
    // Under /tmp, so that the socket's path stays within the 107 bytes a
    // domain socket may have, whatever the build folder.
    removeFoldersOfGoneRuns();
    m_dir = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QLatin1String(kFolderPattern) + QStringLiteral("XXXXXX")));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir dir(m_dir->path());
    // Written before the rest of the setup, so that a run killed from here on leaves a folder the
    // next run can recognise as abandoned.
    if (!writeFile(dir.filePath(QLatin1String(kOwnerFile)), QByteArray::number(QCoreApplication::applicationPid()))) {
        m_error = QStringLiteral("the configuration cannot be written");
        return false;
    }
    // A scheduler run as root runs its filters as lp, which must reach the spool.
    QFile::setPermissions(dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char *sub : { "conf", "spool/tmp", "cache", "state", "log", "out" })
        dir.mkpath(QLatin1String(sub));
    const QString d = dir.path();
    // FileDevice Yes is what allows the file: devices addQueue() gives its queues; cupsd refuses
    // them otherwise. Both values go into one arg() call, so a percent sign in the folder's path
    // is not taken for a placeholder.
    const QString files = QStringLiteral("ServerRoot %1/conf\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "ServerBin %2\n"
                                         "DataDir /usr/share/cups\n"
                                         "AccessLog %1/log/access_log\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "Printcap %1/state/printcap\n"
                                         "FileDevice Yes\n")
                              .arg(d, serverBin());
    // Anyone on the socket may do anything: the socket is in a folder of ours.
    const QString daemon = QStringLiteral("LogLevel info\n"
                                          "Listen %1\n"
                                          "Browsing No\n"
                                          "BrowseLocalProtocols none\n"
                                          "DefaultShared No\n"
                                          "WebInterface No\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                          "</Policy>\n")
                               .arg(socketPath());
    if (!writeFile(dir.filePath(QStringLiteral("conf/cups-files.conf")), files.toUtf8())
        || !writeFile(dir.filePath(QStringLiteral("conf/cupsd.conf")), daemon.toUtf8())
        || !writeFile(dir.filePath(QStringLiteral("printer.ppd")), QByteArray(kPpd))) {
        m_error = QStringLiteral("the configuration cannot be written");
        return false;
    }
    return true;
}

bool PrintServer::start()
{
    m_error.clear();
    if (isRunning())
        return true;
    const QString missing = unavailable();
    if (!missing.isEmpty()) {
        m_error = missing;
        return false;
    }
    // The folder is made on the first start only; a start after stop() reuses it with its files.
    if (!m_dir && !writeConfig())
        return false;
    const QDir dir(m_dir->path());
    // A socket file left by an earlier scheduler would make the existence check below succeed
    // before the new one listens.
    QFile::remove(socketPath());
    m_process = std::make_unique<ChildProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(dir.filePath(QStringLiteral("log/cupsd.out")), QIODevice::Append);
    m_process->start(program(QLatin1String(kCupsd)),
        { QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("conf/cupsd.conf")),
            QStringLiteral("-s"), dir.filePath(QStringLiteral("conf/cups-files.conf")) });
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd does not start: ") + m_process->errorString();
        return false;
    }
    // Up once it answers on its socket.
    const QDeadlineTimer deadline(20000);
    bool up = false;
    // Gives up early when cupsd exits, for instance over a configuration it rejects, instead of
    // waiting out the 20 seconds.
    while (!up && !deadline.hasExpired() && isRunning()) {
        QString answer;
        // The socket's existence is checked first to spare starting lpstat for nothing. The text
        // is checked as well as the exit code: "scheduler is not running" does not contain "is
        // running".
        up = QFileInfo::exists(socketPath()) && client(QStringLiteral("lpstat"), { QStringLiteral("-r") }, &answer)
            && answer.contains(QStringLiteral("is running"));
        if (!up)
            QThread::msleep(50);
    }
    if (!up) {
        // The end of the log is taken, as the last lines tell why the scheduler failed. This
        // replaces whatever error the last lpstat attempt left in m_error.
        m_error = QStringLiteral("cupsd does not answer: ") + log().right(2000);
        stop();
        return false;
    }
    return addQueue();
}

void PrintServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Up to 10 seconds for an orderly end after SIGTERM, then SIGKILL. The second wait reaps
        // the process before the QProcess is destroyed.
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool PrintServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool PrintServer::addQueue()
{
    // The order matters: lpadmin -d can only name a queue that exists already.
    return addQueue(queue()) && client(QStringLiteral("lpadmin"), { QStringLiteral("-d"), queue() });
}

bool PrintServer::addQueue(const QString &name)
{
    const QDir dir(m_dir->path());
    return client(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("file://") + jobFile(name), QStringLiteral("-P"),
            dir.filePath(QStringLiteral("printer.ppd")) });
}

bool PrintServer::removeQueue(const QString &name)
{
    return client(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name.isEmpty() ? queue() : name });
}

bool PrintServer::setAccepting(bool accepting, const QString &name)
{
    return client(
        accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), { name.isEmpty() ? queue() : name });
}

bool PrintServer::setEnabled(bool enabled, const QString &name)
{
    return client(
        enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), { name.isEmpty() ? queue() : name });
}

int PrintServer::pendingJobs(const QString &name)
{
    QString answer;
    if (!client(QStringLiteral("lpstat"), { QStringLiteral("-o"), name.isEmpty() ? queue() : name }, &answer))
        return -1;
    // lpstat -o prints a line for each job. The empty part after the last newline is skipped, so
    // "a\nb\n" counts 2 and no output counts 0.
    return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

QString PrintServer::lastJobName() const
{
    const QByteArray socket = socketPath().toUtf8();
    // Connects to the socket through the library, independent of CUPS_SERVER in this process, so
    // it works without useInThisProcess(). Blocking, with a limit of 10 seconds.
    http_t *http = httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http)
        return QString();
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of all users, not only the caller's. A failed request gives a count
    // of -1, so the loop is skipped and the name stays empty.
    const int count = cupsGetJobs2(http, &jobs, queue().toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QString name;
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        // The highest id is the newest job, whatever order the list comes in: with ids 3, 7 and 5
        // the title of 7 is kept. Job ids start at 1, so 0 is below them all.
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            name = QString::fromUtf8(jobs[i].title);
        }
    }
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return name;
}

bool PrintServer::client(const QString &name, const QStringList &args, QString *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child only; the environment of the test's own process stays as it is.
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    p.setProcessEnvironment(env);
    p.start(program(name), args);
    // A program that could not be started ends up here too, with the same message.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        m_error = name + QStringLiteral(" does not finish");
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Filled before the exit code is looked at, so a caller gets what was printed even when the
    // result is false.
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = name + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}
