#pragma once

#include <QString>

// A folder in which nothing can be made, renamed or removed while the object
// lives, for every process of this account, the superuser's too: as the
// superuser, whom no mode stops, by the file system's immutable attribute;
// as any other account, by a mode without write. Opened again as it was
// before on open() or at the end.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString &folder);
    ~ClosedFolder();
    ClosedFolder(const ClosedFolder &) = delete;
    ClosedFolder &operator=(const ClosedFolder &) = delete;

    // False where the file system keeps no such attribute (why() says so).
    bool close();
    void open();
    QString why() const { return m_why; }

private:
    QString m_folder;
    QString m_why;
    bool m_closed = false;
    bool m_immutable = false;
    unsigned m_mode = 0;
};
