#pragma once

#include <QByteArray>

// Exports pasted one below the other, as a user makes such a file: the lines
// or rows of one taken from a heading line on and added below another's.
namespace PastedExports {

// The lines of an export from line n on (the first is 1), as a paste takes them.
inline QByteArray fromLine(const QByteArray &file, int n)
{
    QByteArray text = file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file;
    for (int i = 1; i < n; ++i)
        text = text.mid(text.indexOf('\n') + 1);
    return text;
}

// Rows first to last of our workbook, from 1; -1 for its last row.
inline QByteArray rowsOf(const QByteArray &book, int first, int last = -1)
{
    QByteArray out;
    int from = 0;
    for (int row = 1; (from = book.indexOf("<Row>", from)) >= 0 && (last < 0 || row <= last); ++row) {
        const int to = book.indexOf("</Row>", from) + 6;
        if (row >= first)
            out += book.mid(from, to - from);
        from = to;
    }
    return out;
}

// The workbook with rows pasted below its own.
inline QByteArray withRows(const QByteArray &book, const QByteArray &rows)
{
    const int end = book.lastIndexOf("</Row>") + 6;
    return book.left(end) + rows + book.mid(end);
}

} // namespace PastedExports
