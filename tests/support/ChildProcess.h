#pragma once

#include <QByteArrayList>
#include <sys/types.h>
#include <vector>

// A part of a test that stands for another program (a connection of its own
// to a database, a lock it holds, a write a crash cuts off) runs in this
// program started again, not in a bare fork of it. Another thread of the
// test (the network layer's, one of the test's own) may hold a lock of the
// memory allocator at the moment of the fork, and the forked copy then waits
// on it for ever: AddressSanitizer's allocator, unlike the C library's, is
// not prepared for a fork.
namespace ChildProcess {

// A part: its arguments in, the process's exit status out.
using Part = int (*)(const QByteArrayList &args);

// Where this program was started to run the part of that name, runs it and
// ends the process with its result; otherwise returns false. Called from a
// static initialiser of the file that holds the part, so that the part runs
// before the program's own main() and nothing of the test starts.
bool runIfAsked(const char *name, Part part);

// Starts this program again to run the part with the arguments; each
// descriptor of `keep` is open in it as 3, 4, ... in that order, and no other
// descriptor marked close-on-exec. The child's process id, or -1.
pid_t start(const char *name, const QByteArrayList &args, const std::vector<int> &keep = {});

} // namespace ChildProcess
