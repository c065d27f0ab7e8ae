#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// The accounts of one clinic as the tests take them: as the superuser, two
// members of the clinic's group, the one whose agent opens the database and
// another member; otherwise this account in both places, in its own group.
struct ClinicAccounts {
    bool superuser = false;
    gid_t clinic = 0;
    uid_t account = 0;
    uid_t member = 0;

    static ClinicAccounts here();
};

// The machine-wide folder as the README sets it up, inside a temporary
// folder every account may pass through: the superuser's (this account's
// where the tests do not run as the superuser) and the clinic's group, with
// the given mode. Agents and the program find it through
// KANORO_MACHINE_DATA_DIR while this lives.
class ClinicFolder {
public:
    ClinicFolder(const ClinicAccounts &accounts, mode_t mode);
    ~ClinicFolder();
    ClinicFolder(const ClinicFolder &) = delete;
    ClinicFolder &operator=(const ClinicFolder &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_folder; }
    // A path beside the folder, for other files of a test (a home, say).
    QString beside(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QByteArray m_saved;
    bool m_wasSet = false;
    bool m_valid = false;
};
