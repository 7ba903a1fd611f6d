#pragma once
// Held by a test that changes the program folder (the test binaries' own folder): the same test
// in another process (a suite's entry runs beside its binary's shuffled run) waits for it instead
// of seeing the change or undoing it halfway.
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace vntest {

class TProgramFolderLock {
public:
    TProgramFolderLock()
        : FFile(open((std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".tests.lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (FFile >= 0)
            flock(FFile, LOCK_EX);
    }
    ~TProgramFolderLock()
    {
        if (FFile >= 0)
            close(FFile);
    }
    TProgramFolderLock(const TProgramFolderLock&) = delete;
    TProgramFolderLock& operator=(const TProgramFolderLock&) = delete;

private:
    int FFile;
};

} // namespace vntest
