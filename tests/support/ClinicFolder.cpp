/*
 * Gives a temporary folder the owner, group and mode asked for and points the environment variable
 * at it until the object ends. The variable belongs to the whole process, so the lives of two such
 * objects must nest.
 */
#include "ClinicFolder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

ClinicAccounts ClinicAccounts::here()
{
    ClinicAccounts accounts;
    accounts.superuser = ::geteuid() == 0;
    accounts.clinic = accounts.superuser ? 61000 : ::getegid();
    accounts.account = accounts.superuser ? 61001 : ::geteuid();
    accounts.member = accounts.superuser ? 61002 : ::geteuid();
    return accounts;
}

ClinicFolder::ClinicFolder(const ClinicAccounts &accounts, mode_t mode)
    : m_folder(m_dir.filePath(QStringLiteral("kanoro")))
    , m_saved(qgetenv("KANORO_MACHINE_DATA_DIR"))
    , m_wasSet(qEnvironmentVariableIsSet("KANORO_MACHINE_DATA_DIR"))
{
    const QByteArray around = QFile::encodeName(m_dir.path());
    const QByteArray folder = QFile::encodeName(m_folder);
    // QTemporaryDir lets only its owner in, hence the 0755. The last chmod() sets the mode
    // exactly, whatever the umask took from it in mkpath().
    m_valid = m_dir.isValid() && ::chmod(around.constData(), 0755) == 0 && QDir().mkpath(m_folder)
        && ::chown(folder.constData(), accounts.superuser ? 0 : accounts.account, accounts.clinic) == 0
        && ::chmod(folder.constData(), mode) == 0;
    qputenv("KANORO_MACHINE_DATA_DIR", folder);
}

ClinicFolder::~ClinicFolder()
{
    if (m_wasSet)
        qputenv("KANORO_MACHINE_DATA_DIR", m_saved);
    else
        qunsetenv("KANORO_MACHINE_DATA_DIR");
}
