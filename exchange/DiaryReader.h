#pragma once

#include "ImportReaders.h"

class QIODevice;

// The older diary layout, which the comma-separated import knows by its
// heading line and hands on here.
namespace ImportReaders {

// The diary file, its records split as an export's are, by the one grammar:
// a quoted memo keeps its line breaks, in files whose lines end in LF or in
// CR LF alike, and a quote never joins a reading's line to the line above.
Summary readDiaryStream(QIODevice &file, Sink &sink, const Control &control);

} // namespace ImportReaders
