#pragma once

#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QStringList>

// Gives files and folders other modes while the object lives (read-only,
// unreadable), and takes them back afterwards. Tests also run as root, whose
// privilege to ignore modes is set aside for the calling thread meanwhile, so
// the modes hold for the code under test there as for any user.
class RestrictedFiles {
public:
    RestrictedFiles(const QStringList &paths, QFileDevice::Permissions modes);
    ~RestrictedFiles();

    RestrictedFiles(const RestrictedFiles &) = delete;
    RestrictedFiles &operator=(const RestrictedFiles &) = delete;

    // Read-only: readable (and, for a folder, searchable) by its owner only.
    static QFileDevice::Permissions readOnly();

private:
    QList<QPair<QString, QFileDevice::Permissions>> m_saved;
    bool m_privilegeSetAside = false;
};
