#pragma once

#include <QtGlobal>

// Little memory left for another process (an agent a test started): from
// now on its address space may grow by at most headroom bytes beyond what it
// holds, so that a larger allocation fails, as on a machine whose memory has
// run out. False when the limit could not be set.
bool limitMemoryOf(qint64 pid, qint64 headroom);
