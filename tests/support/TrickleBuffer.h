#pragma once

#include <QBuffer>
#include <algorithm>

// Bytes in memory handed out a few at a time, so that whatever a reader
// takes apart (a record, a tag, a character, a reference) can fall across
// the end of what it holds. Open it unbuffered.
class TrickleBuffer : public QBuffer {
public:
    explicit TrickleBuffer(int bytesPerRead)
        : m_bytesPerRead(bytesPerRead)
    {
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return QBuffer::readData(data, std::min<qint64>(maxSize, m_bytesPerRead));
    }

private:
    int m_bytesPerRead;
};
