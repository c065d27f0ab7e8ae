#pragma once

#include <QtGlobal>

// Little memory left for another process (an agent a test started): from
// now on its address space may grow by at most headroom bytes beyond what it
// holds, so that a larger allocation fails, as on a machine whose memory has
// run out, where all its threads allocate from one arena (an agent started
// after AgentProcess::setOneMallocArena). False when the limit could not be
// set.
bool limitMemoryOf(qint64 pid, qint64 headroom);

// Why such a limit does not stand for a machine out of memory in this build,
// or null where it does: under AddressSanitizer the allocator maps address
// space of its own as it goes, and where the limit refuses it, ends the
// process itself ("Failed to mmap") before the program can answer.
const char *memoryLimitUnavailable();

// A figure of another process's memory in KiB, as /proc/<pid>/status gives
// it ("VmSize", "VmHWM" for its peak): -1 when unknown.
qint64 memoryFigureOf(qint64 pid, const char *field);
