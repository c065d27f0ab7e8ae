#pragma once

#include <QString>

// Names longer than any view has room for, as tests of the fitting of names
// need them: Korean has no blank to wrap at, so a view must cut it itself.
namespace LongNames {

// n Hangul syllables, no two neighbours alike.
inline QString korean(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(0xAC00 + (i * 589) % 11172);
    return s;
}

// n Latin letters, a to z and again.
inline QString latin(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('a' + i % 26);
    return s;
}

} // namespace LongNames
