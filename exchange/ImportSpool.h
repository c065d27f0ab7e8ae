#pragma once

#include "ImportReaders.h"

#include <QJsonObject>
#include <QList>
#include <QTemporaryFile>
#include <QVector>

// The readings an import has read, kept in a temporary file until they are
// sent, so that a file of any size costs a few bytes of memory per reading.
// Written once on the reading thread, then read on the GUI thread.
class ImportSpool : public ImportReaders::Sink {
public:
    ImportSpool();
    ~ImportSpool() override;

    bool open();
    bool take(const QByteArray &json, int line) override;
    // Writes what is still buffered; false when any write failed.
    bool finish();

    int count() const { return m_ends.size(); }
    // Readings are numbered in the order of the import's list: the reverse of
    // the file, so oldest first for an export.
    QJsonObject reading(int i);
    // The JSON texts of readings from to to (exclusive), in list order.
    QList<QByteArray> texts(int from, int to);
    // The size of reading i as JSON text.
    int bytes(int i) const;
    // The line of the file reading i starts on.
    int line(int i) const { return m_lines.value(fileIndex(i)); }

private:
    int fileIndex(int i) const { return count() - 1 - i; }
    qint64 start(int fileIndex) const { return fileIndex == 0 ? 0 : m_ends.at(fileIndex - 1); }

    QTemporaryFile m_file;
    QByteArray m_pending;
    QVector<qint64> m_ends; // where each reading's line ends, in file order
    QVector<int> m_lines; // the file's line of each reading, in file order
    bool m_ok = true;
};
