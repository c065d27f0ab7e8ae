#pragma once

#include <QByteArray>
#include <QSaveFile>

// A file that takes its name only once it is whole. It is written under a
// temporary name in its own folder; commitWhole() checks that every byte
// written reached the file and, where the format has one, that the file ends
// in its end marker, and only then renames it over the name. A file that
// fails, or one dropped uncommitted, leaves nothing behind, and whatever
// already had the name stays as it was. Writers that keep failed writes to
// themselves (Qt's PDF and image writers) are caught here.
class WholeFile : public QSaveFile {
public:
    explicit WholeFile(const QString &path);

    // True once the file has its name; otherwise it is gone.
    bool commitWhole(const QByteArray &endMarker = QByteArray());
    // Removes what was written; the name keeps what it had.
    void discard();

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool endsWith(const QByteArray &marker);

    qint64 m_written = 0;
    bool m_shortWrite = false;
};
