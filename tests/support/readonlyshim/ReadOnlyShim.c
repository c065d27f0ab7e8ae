/* Loaded with LD_PRELOAD into a test and the programs it starts: every write
 * under the folder named in KANORO_TEST_READ_ONLY_UNDER fails with EROFS,
 * while statvfs() and access() go on saying the disk takes writes. That is
 * how a current kernel leaves an ext4 disk after errors (errors=remount-ro,
 * "emergency_ro"); an account that may not mount a disk of its own has no
 * other way to meet it. Opens for writing, files made, removed, renamed or
 * given another mode there are refused; nothing else is touched. Without the
 * variable every call goes straight to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Tests look for it to know the shim is there. */
int kanoro_read_only_shim_loaded(void)
{
    return 1;
}

/* The absolute path of name, relative to the folder open as at (AT_FDCWD:
 * the working folder), into out; 0 where it cannot be told. */
static int absolute(int at, const char *name, char *out, size_t size)
{
    char base[PATH_MAX];
    if (!name)
        return 0;
    if (name[0] == '/')
        return snprintf(out, size, "%s", name) < (int)size;
    if (at == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return 0;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", at);
        ssize_t n = readlink(link, base, sizeof base - 1);
        if (n <= 0)
            return 0;
        base[n] = 0;
    }
    return snprintf(out, size, "%s/%s", base, name) < (int)size;
}

/* Whether the path, its links followed (the last one too where follow is
 * set), lies in the folder that takes no writes. */
static int refused(int at, const char *name, int follow)
{
    const char *under = getenv("KANORO_TEST_READ_ONLY_UNDER");
    char path[PATH_MAX], real[PATH_MAX];
    if (!under || !*under || !absolute(at, name, path, sizeof path))
        return 0;
    if (!(follow && realpath(path, real))) {
        /* The folder it lies in, followed; the name itself as it is. */
        char *slash = strrchr(path, '/');
        if (!slash)
            return 0;
        *slash = 0;
        char folder[PATH_MAX];
        if (!realpath(slash == path ? "/" : path, folder))
            return 0;
        if (snprintf(real, sizeof real, "%s/%s", folder, slash + 1) >= (int)sizeof real)
            return 0;
    }
    size_t length = strlen(under);
    while (length > 1 && under[length - 1] == '/')
        --length;
    return strncmp(real, under, length) == 0 && (real[length] == '/' || real[length] == 0);
}

static int writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) || (flags & O_TMPFILE) == O_TMPFILE;
}

#define NEXT(type, name, ...) ((type(*)(__VA_ARGS__))dlsym(RTLD_NEXT, #name))

static int refuse(void)
{
    errno = EROFS;
    return -1;
}

static int openAt(const char *call, int at, const char *name, int flags, mode_t mode)
{
    if (writes(flags) && refused(at, name, !(flags & O_NOFOLLOW)))
        return refuse();
    int (*next)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, call);
    return next(at, name, flags, mode);
}

static int openPath(const char *call, const char *name, int flags, mode_t mode)
{
    if (writes(flags) && refused(AT_FDCWD, name, !(flags & O_NOFOLLOW)))
        return refuse();
    int (*next)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, call);
    return next(name, flags, mode);
}

#define MODE_ARG(flags)                                                                                                \
    mode_t mode = 0;                                                                                                   \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                                       \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        mode = va_arg(args, mode_t);                                                                                   \
        va_end(args);                                                                                                  \
    }

int open(const char *name, int flags, ...)
{
    MODE_ARG(flags)
    return openPath("open", name, flags, mode);
}

int open64(const char *name, int flags, ...)
{
    MODE_ARG(flags)
    return openPath("open64", name, flags, mode);
}

int openat(int at, const char *name, int flags, ...)
{
    MODE_ARG(flags)
    return openAt("openat", at, name, flags, mode);
}

int openat64(int at, const char *name, int flags, ...)
{
    MODE_ARG(flags)
    return openAt("openat64", at, name, flags, mode);
}

/* What a build with _FORTIFY_SOURCE calls where the flags are not known to
 * the compiler (two arguments, no mode). */
int __open_2(const char *name, int flags)
{
    return openPath("__open_2", name, flags, 0);
}

int __open64_2(const char *name, int flags)
{
    return openPath("__open64_2", name, flags, 0);
}

int __openat_2(int at, const char *name, int flags)
{
    return openAt("__openat_2", at, name, flags, 0);
}

int __openat64_2(int at, const char *name, int flags)
{
    return openAt("__openat64_2", at, name, flags, 0);
}

int creat(const char *name, mode_t mode)
{
    return open(name, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char *name, mode_t mode)
{
    return open64(name, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int mkdir(const char *name, mode_t mode)
{
    return refused(AT_FDCWD, name, 0) ? refuse() : NEXT(int, mkdir, const char *, mode_t)(name, mode);
}

int mkdirat(int at, const char *name, mode_t mode)
{
    return refused(at, name, 0) ? refuse() : NEXT(int, mkdirat, int, const char *, mode_t)(at, name, mode);
}

int unlink(const char *name)
{
    return refused(AT_FDCWD, name, 0) ? refuse() : NEXT(int, unlink, const char *)(name);
}

int unlinkat(int at, const char *name, int flags)
{
    return refused(at, name, 0) ? refuse() : NEXT(int, unlinkat, int, const char *, int)(at, name, flags);
}

int rmdir(const char *name)
{
    return refused(AT_FDCWD, name, 0) ? refuse() : NEXT(int, rmdir, const char *)(name);
}

int rename(const char *from, const char *to)
{
    return refused(AT_FDCWD, from, 0) || refused(AT_FDCWD, to, 0)
        ? refuse()
        : NEXT(int, rename, const char *, const char *)(from, to);
}

int renameat(int fromAt, const char *from, int toAt, const char *to)
{
    return refused(fromAt, from, 0) || refused(toAt, to, 0)
        ? refuse()
        : NEXT(int, renameat, int, const char *, int, const char *)(fromAt, from, toAt, to);
}

int renameat2(int fromAt, const char *from, int toAt, const char *to, unsigned int flags)
{
    return refused(fromAt, from, 0) || refused(toAt, to, 0)
        ? refuse()
        : NEXT(int, renameat2, int, const char *, int, const char *, unsigned int)(fromAt, from, toAt, to, flags);
}

int link(const char *from, const char *to)
{
    return refused(AT_FDCWD, to, 0) ? refuse() : NEXT(int, link, const char *, const char *)(from, to);
}

int symlink(const char *target, const char *name)
{
    return refused(AT_FDCWD, name, 0) ? refuse() : NEXT(int, symlink, const char *, const char *)(target, name);
}

int chmod(const char *name, mode_t mode)
{
    return refused(AT_FDCWD, name, 1) ? refuse() : NEXT(int, chmod, const char *, mode_t)(name, mode);
}

int fchmodat(int at, const char *name, mode_t mode, int flags)
{
    return refused(at, name, !(flags & AT_SYMLINK_NOFOLLOW))
        ? refuse()
        : NEXT(int, fchmodat, int, const char *, mode_t, int)(at, name, mode, flags);
}

int fchmod(int fd, mode_t mode)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return refused(AT_FDCWD, link, 1) ? refuse() : NEXT(int, fchmod, int, mode_t)(fd, mode);
}

int truncate(const char *name, off_t length)
{
    return refused(AT_FDCWD, name, 1) ? refuse() : NEXT(int, truncate, const char *, off_t)(name, length);
}
