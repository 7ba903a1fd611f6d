#include "platform/win/NamedObjectOwner.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/NamedSharedMemory.h"

namespace {

// Where shm_open keeps its objects.
constexpr const char* ShmFolder = "/dev/shm/";
constexpr const char* ObjectFilePrefix = "vnb-";
constexpr const char* ObjectLockSuffix = ".lock";

std::string LockName(const std::string& Address)
{
    return Address + ObjectLockSuffix;
}

// Whether a live process holds the family lock of Address.
bool LockHeld(const std::string& Address)
{
    const int Fd = OpenNamedObject(LockName(Address), false);
    if (Fd < 0)
        return false;
    const bool Held = flock(Fd, LOCK_EX | LOCK_NB) != 0;
    close(Fd);
    return Held;
}

// Any "_" may end the address: a name is covered when one of its prefixes has a held lock.
bool CoveredByLiveLock(const std::string& Name)
{
    for (size_t At = Name.find('_'); At != std::string::npos; At = Name.find('_', At + 1))
        if (LockHeld(Name.substr(0, At)))
            return true;
    return false;
}

} // namespace

std::vector<std::string> ListNamedObjects(const std::string& Start)
{
    std::vector<std::string> Names;
    DIR* Folder = opendir(ShmFolder);
    if (!Folder)
        return Names;
    const std::string Wanted = ObjectFilePrefix + Start;
    while (const dirent* Entry = readdir(Folder)) {
        const std::string File = Entry->d_name;
        if (!File.starts_with(Wanted))
            continue;
        struct stat St;
        if (fstatat(dirfd(Folder), Entry->d_name, &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(St.st_mode) &&
            St.st_uid == geteuid())
            Names.push_back(File.substr(std::char_traits<char>::length(ObjectFilePrefix)));
    }
    closedir(Folder);
    return Names;
}

void UnlinkNamedObjectFamily(const std::string& Address)
{
    for (const std::string& Name : ListNamedObjects(Address + "_"))
        UnlinkNamedObject(Name);
}

bool TNamedObjectOwner::Acquire(const std::string& Address)
{
    Release();
    const std::string Name = LockName(Address);
    if (NamedObjectPath(Name).empty())
        return false;
    for (int Attempt = 0; Attempt < 8; ++Attempt) {
        int Fd = OpenNamedObject(Name, true);
        if (Fd < 0)
            Fd = OpenNamedObject(Name, false);
        if (Fd < 0)
            continue;
        if (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            close(Fd);
            return false;
        }
        // A sweep may have unlinked a stale lock just before we locked it: ours must be the
        // object the name now stands for.
        struct stat Held, Named;
        const std::string Path = std::string(ShmFolder) + ObjectFilePrefix + Name;
        if (fstat(Fd, &Held) == 0 && stat(Path.c_str(), &Named) == 0 && Held.st_ino == Named.st_ino &&
            Held.st_dev == Named.st_dev) {
            FAddress = Address;
            FLock = Fd;
            return true;
        }
        close(Fd);
    }
    return false;
}

void TNamedObjectOwner::Release()
{
    if (FLock < 0)
        return;
    UnlinkNamedObjectFamily(FAddress);
    UnlinkNamedObject(LockName(FAddress));
    close(FLock);
    FLock = -1;
    FAddress.clear();
}

void SweepNamedObjects()
{
    for (const std::string& Name : ListNamedObjects()) {
        if (Name.ends_with(ObjectLockSuffix)) {
            const int Fd = OpenNamedObject(Name, false);
            if (Fd < 0)
                continue;
            // Unlinked while we hold it, so that no owner can take it up in between.
            if (flock(Fd, LOCK_EX | LOCK_NB) == 0)
                UnlinkNamedObject(Name);
            close(Fd);
        } else if (!CoveredByLiveLock(Name)) {
            UnlinkNamedObject(Name);
        }
    }
}
