#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <dlfcn.h>

// A folder whose disk takes no writes while it still counts as mounted for
// writing, as a current kernel leaves an ext4 disk after errors, for an
// account that may not mount a disk of its own: the shim readonlyshim/
// (loaded with LD_PRELOAD by the tests that name it in their environment)
// refuses every write there with EROFS, in this process and in every
// program it starts while this lives.
class ReadOnlyShim {
public:
    // Whether the shim is loaded into this process.
    static bool loaded() { return ::dlsym(RTLD_DEFAULT, "kanoro_read_only_shim_loaded") != nullptr; }
    explicit ReadOnlyShim(const QString &folder)
    {
        qputenv("KANORO_TEST_READ_ONLY_UNDER", QFile::encodeName(QFileInfo(folder).canonicalFilePath()));
    }
    ~ReadOnlyShim() { qunsetenv("KANORO_TEST_READ_ONLY_UNDER"); }
    ReadOnlyShim(const ReadOnlyShim &) = delete;
    ReadOnlyShim &operator=(const ReadOnlyShim &) = delete;
};
