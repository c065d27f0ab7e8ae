#pragma once

#include "exchange/ImportReaders.h"

#include <algorithm>

// The skipped lines by reason add up to those skipped, each reason naming
// its first few lines in file order, and the lines named at all are the
// first of those named by reason.
inline bool skippedByReasonAddsUp(const ImportReaders::Summary &summary)
{
    int count = 0;
    QVector<int> first;
    for (const ImportReaders::SkippedLines &lines : summary.skippedFor) {
        count += lines.count;
        if (lines.lines.size() != std::min(lines.count, ImportReaders::kNamedSkippedLines))
            return false;
        for (int i = 0; i < lines.lines.size(); ++i) {
            if (lines.lines.at(i) < 1 || (i > 0 && lines.lines.at(i) <= lines.lines.at(i - 1)))
                return false;
        }
        first += lines.lines;
    }
    std::sort(first.begin(), first.end());
    return count == summary.skipped && first.mid(0, ImportReaders::kNamedSkippedLines) == summary.skippedLines;
}
