#pragma once

#include <QByteArray>
#include <QList>

// The lines of "agent.key": one "<key> <port> <uid>" per port an agent serves
// the database on, the uid naming the account whose agent listens there.
// Earlier versions wrote a line with the key alone. The agent writes these
// lines and reads the other ports' back; the program reads its agent's.
namespace KeyFileLines {

struct Line {
    QByteArray key;
    int port = 0;
    long long uid = -1;
};

struct Content {
    // In the file's order, repeats included.
    QList<Line> lines;
    // The keys of lines in the earlier form.
    QList<QByteArray> keysAlone;
};

// Whole lines only: a file being written may end in part of one. Blanks
// around and between the fields do not count (a line may end in "\r\n"); a
// line of any other form is skipped.
Content parse(const QByteArray &fileBytes);

// A line as the agent writes it.
QByteArray lineOf(const QByteArray &key, int port, long long uid);

// The text as a key: 32 to 128 hex digits, blanks around them dropped. Empty
// when it is none, so that nothing else goes into a request header.
QByteArray checkedKey(const QByteArray &text);

} // namespace KeyFileLines
