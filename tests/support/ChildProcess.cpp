#include "ChildProcess.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace {

// Names the part this program was started to run; its arguments follow the
// part's name on the command line.
const char kPartVariable[] = "KANORO_TEST_CHILD_PART";
// Where the kept descriptors wait in the child while they are put in place:
// above any a test has open.
const int kParkedFrom = 500;

QByteArrayList commandLine()
{
    QByteArray all;
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, int(n));
    if (fd >= 0)
        ::close(fd);
    if (all.endsWith('\0'))
        all.chop(1);
    return all.split('\0');
}

} // namespace

bool ChildProcess::runIfAsked(const char *name, Part part)
{
    const char *asked = ::getenv(kPartVariable);
    if (!asked || std::strcmp(asked, name) != 0)
        return false;
    // Not exit(): the program's other static objects may not be made yet.
    ::_exit(part(commandLine().mid(2)));
}

pid_t ChildProcess::start(const char *name, const QByteArrayList &args, const std::vector<int> &keep)
{
    // Its name for the command line; the program itself is taken as it runs,
    // also where a build has put another file at that name since.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';
    // Everything the child needs is made here: between the fork and the exec
    // it makes only calls that take no lock.
    QByteArrayList texts { QByteArray(self), QByteArray(name) };
    texts += args;
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray prefix = QByteArray(kPartVariable) + '=';
    QByteArray asked = prefix + name;
    std::vector<char *> envp;
    for (char **variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, prefix.constData(), size_t(prefix.size())) != 0)
            envp.push_back(*variable);
    }
    envp.push_back(asked.data());
    envp.push_back(nullptr);
    std::vector<int> parked(keep.size(), -1);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // Parked first, so that putting one in place never closes another.
    for (size_t i = 0; i < keep.size(); ++i) {
        parked[i] = ::fcntl(keep[i], F_DUPFD_CLOEXEC, kParkedFrom);
        if (parked[i] < 0)
            ::_exit(127);
    }
    for (size_t i = 0; i < keep.size(); ++i) {
        if (::dup2(parked[i], int(3 + i)) < 0)
            ::_exit(127);
    }
    ::execve("/proc/self/exe", argv.data(), envp.data());
    ::_exit(127);
}
