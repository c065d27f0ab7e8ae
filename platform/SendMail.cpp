#include "SendMail.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <unistd.h>

namespace {

const int kWaitMs = 30000;
int clientWaitMs = kWaitMs;
int handlerQueryWaitMs = kWaitMs;

// In a session of its own, as a detached start would put it: a hang-up of the
// terminal the application was started from does not end the mail program.
class ClientProcess : public QProcess {
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override { ::setsid(); }
};

void startHandlerQuery(QProcess &query)
{
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto") });
}

QString handlerFromQuery(QProcess &query)
{
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool isThunderbird(const QString &program)
{
    const QString name = QFileInfo(program).fileName().toLower();
    return name.contains(QLatin1String("thunderbird")) || name.contains(QLatin1String("icedove"));
}

// A desktop-file id may stand for a file in a sub-folder ("vendor-mail.desktop"
// for "vendor/mail.desktop").
QString locateDesktopFile(const QString &id)
{
    QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    for (int dash = id.indexOf(QLatin1Char('-')); path.isEmpty() && dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        QString nested = id;
        nested[dash] = QLatin1Char('/');
        path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
    }
    return path;
}

// The value of "Exec" in the [Desktop Entry] group, with the string escapes of
// desktop files resolved.
QString readExecValue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.leftRef(equals).trimmed() != QLatin1String("Exec"))
            continue;
        const QString raw = line.mid(equals + 1).trimmed();
        QString value;
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            if (next == QLatin1Char('s'))
                value += QLatin1Char(' ');
            else if (next == QLatin1Char('t'))
                value += QLatin1Char('\t');
            else if (next == QLatin1Char('n') || next == QLatin1Char('r'))
                value += QLatin1Char(' ');
            else if (next == QLatin1Char('\\'))
                value += QLatin1Char('\\');
            else
                value += QLatin1Char('\\') + QString(next);
        }
        return value;
    }
    return QString();
}

// Drops the field codes a launcher would fill in; "%%" is a plain percent sign.
QString withoutFieldCodes(const QString &argument)
{
    QString out;
    for (int i = 0; i < argument.size(); ++i) {
        if (argument[i] != QLatin1Char('%') || i + 1 == argument.size()) {
            out += argument[i];
            continue;
        }
        const QChar code = argument[++i];
        if (code == QLatin1Char('%'))
            out += QLatin1Char('%');
    }
    return out;
}

// xdg-email reads the path through the shell's echo, which takes a backslash
// for an escape, and turns a line break into CR LF: such a path would attach
// another file, or a folder, or nothing.
bool xdgEmailCarries(const QString &attachment)
{
    const QFileInfo file(attachment);
    const QString path = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    return !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

} // namespace

SendMail::SendMail(QObject *parent)
    : QObject(parent)
{
}

QStringList SendMail::splitExecLine(const QString &exec)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !current.isEmpty())
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        parts << current;
    return parts;
}

QStringList SendMail::handlerCommand(const QString &desktopFileId)
{
    if (desktopFileId.isEmpty() || desktopFileId.contains(QLatin1Char('/')))
        return QStringList();
    const QString path = locateDesktopFile(desktopFileId);
    if (path.isEmpty())
        return QStringList();
    QStringList command;
    for (const QString &part : splitExecLine(readExecValue(path))) {
        const QString argument = withoutFieldCodes(part);
        if (!argument.isEmpty() || !part.contains(QLatin1Char('%')))
            command << argument;
    }
    return command;
}

QString SendMail::thunderbirdComposeArgument(const QString &attachment)
{
    const QByteArray encoded = QFile::encodeName(QFileInfo(attachment).absoluteFilePath()).toPercentEncoding("/");
    const QString url = QStringLiteral("file://") + QString::fromLatin1(encoded);
    return QStringLiteral("attachment='%1'").arg(url);
}

SendMail *SendMail::sendMail(const QString &, const QString &attachment)
{
    auto *handOver = new SendMail;
    handOver->m_attachment = attachment;
    handOver->queryHandler();
    return handOver;
}

void SendMail::queryHandler()
{
    m_query = new QProcess(this);
    connect(m_query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Without the desktop's tool no handler can be known.
        if (error != QProcess::FailedToStart)
            return;
        qDebug() << "mail handler query error occurred" << m_query->errorString();
        handOverTo(QString());
    });
    connect(m_query, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &SendMail::queryFinished);
    QTimer::singleShot(handlerQueryWaitMs, this, &SendMail::queryStillRunning);
    startHandlerQuery(*m_query);
}

void SendMail::queryFinished()
{
    handOverTo(handlerFromQuery(*m_query));
}

void SendMail::queryStillRunning()
{
    if (m_reported || m_client || m_query->state() == QProcess::NotRunning)
        return;
    qWarning() << "the desktop did not name the mail handler within" << handlerQueryWaitMs << "ms";
    disconnect(m_query, nullptr, this, nullptr);
    m_query->kill();
    m_query->waitForFinished(1000);
    report(MailHandlerQueryTimedOut);
    deleteLater();
}

void SendMail::handOverTo(const QString &handler)
{
    if (m_reported || m_client)
        return;
    if (handler.isEmpty()) {
        report(NoMailClient);
        deleteLater();
        return;
    }

    QString program;
    QStringList arguments;
    const QStringList command = handlerCommand(handler);
    if (!command.isEmpty() && isThunderbird(command.first())) {
        program = command.first();
        for (const QString &argument : command.mid(1)) {
            if (argument != QLatin1String("-osint") && argument != QLatin1String("-compose"))
                arguments << argument;
        }
        arguments << QStringLiteral("-compose") << thunderbirdComposeArgument(m_attachment);
    } else if (xdgEmailCarries(m_attachment)) {
        program = QStringLiteral("xdg-email");
        // The path goes as the file system has it. Without --utf8 xdg-email
        // converts it from the locale's character set, which cuts it at the
        // first non-ASCII letter when LANG names a locale that is not
        // installed, and the client gets the folder in place of the file.
        arguments << QStringLiteral("--utf8") << QStringLiteral("--attach") << m_attachment;
    } else {
        qWarning() << "the path of the mail attachment cannot pass through xdg-email:" << m_attachment;
        report(AttachmentNotCarried);
        deleteLater();
        return;
    }
    startClient(program, arguments);
}

int SendMail::startWaitMs()
{
    return clientWaitMs;
}

void SendMail::setStartWaitMs(int ms)
{
    clientWaitMs = ms;
}

int SendMail::queryWaitMs()
{
    return handlerQueryWaitMs;
}

void SendMail::setQueryWaitMs(int ms)
{
    handlerQueryWaitMs = ms;
}

void SendMail::startClient(const QString &program, const QStringList &arguments)
{
    m_program = program;
    m_client = new ClientProcess(this);
    m_client->setProgram(program);
    m_client->setArguments(arguments);
    // No pipes: a client still running after the application ended must not
    // die writing to a pipe nobody reads.
    m_client->setProcessChannelMode(QProcess::ForwardedChannels);
    m_client->setStandardInputFile(QProcess::nullDevice());
    connect(m_client, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash also ends in finished(), which tells it.
        if (error != QProcess::FailedToStart)
            return;
        qDebug() << "mail client" << m_program << "error occurred" << error << m_client->errorString();
        report(MailClientNotLaunched);
        deleteLater();
    });
    connect(m_client, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &SendMail::clientFinished);
    QTimer::singleShot(clientWaitMs, this, &SendMail::clientStillRunning);
    m_client->start();
}

void SendMail::clientFinished(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit || exitCode != 0) {
        qDebug() << "mail client" << m_program
                 << "error occurred:" << (status == QProcess::CrashExit ? "crashed" : "exit code") << exitCode;
        report(MailClientNotLaunched);
    } else {
        qDebug() << "mail client" << m_program << "took the message";
        report(MailClientStarted);
    }
    deleteLater();
}

void SendMail::clientStillRunning()
{
    if (m_reported || !m_client || m_client->state() == QProcess::NotRunning)
        return;
    qDebug() << "mail client" << m_program << "still open after" << clientWaitMs << "ms; counted as started";
    report(MailClientStarted);
}

void SendMail::report(SendMailResult result)
{
    if (m_reported)
        return;
    m_reported = true;
    // Posted before any deleteLater of this object, so it is delivered first.
    QMetaObject::invokeMethod(
        this, [this, result] { emit handedOver(result); }, Qt::QueuedConnection);
}
