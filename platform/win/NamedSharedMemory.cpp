#include "platform/win/NamedSharedMemory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr const char* ObjectPathPrefix = "/vnb-";

// An object another user made, or one that others may open, is not ours to trust.
bool PrivateToUser(int Fd)
{
    struct stat St;
    return fstat(Fd, &St) == 0 && St.st_uid == geteuid() && (St.st_mode & 077) == 0;
}

} // namespace

struct TNamedMapping::TView {
    TView(uint8_t* SetMemory, uint64_t SetSize) : Memory(SetMemory), Size(SetSize) {}
    ~TView() { munmap(Memory, Size); }
    uint8_t* const Memory;
    const uint64_t Size;
};

namespace {

// This process's views, by the object's file: a name unlinked and made again is another object.
using TObjectKey = std::pair<dev_t, ino_t>;
std::mutex GViewsLock;
std::map<TObjectKey, std::weak_ptr<TNamedMapping::TView>> GViews;

} // namespace

uint8_t* TNamedMapping::Memory() const
{
    return FView->Memory;
}

std::string NamedObjectPath(const std::string& Name)
{
    if (Name.empty() || Name.find('/') != std::string::npos || Name.find('\0') != std::string::npos)
        return {};
    std::string Path = ObjectPathPrefix + Name;
    if (Path.size() - 1 > NAME_MAX)
        return {};
    return Path;
}

int OpenNamedObject(const std::string& Name, bool Create)
{
    const std::string Path = NamedObjectPath(Name);
    if (Path.empty()) {
        errno = EINVAL;
        return -1;
    }
    // shm_open sets FD_CLOEXEC itself; O_CLOEXEC says so.
    const int Flags = O_RDWR | O_CLOEXEC | (Create ? O_CREAT | O_EXCL : 0);
    const int Fd = shm_open(Path.c_str(), Flags, S_IRUSR | S_IWUSR);
    if (Fd < 0)
        return -1;
    // The umask may have taken the owner's bits: the peer must still be able to open it.
    if ((Create && fchmod(Fd, S_IRUSR | S_IWUSR) != 0) || !PrivateToUser(Fd)) {
        close(Fd);
        errno = EACCES;
        return -1;
    }
    return Fd;
}

bool UnlinkNamedObject(const std::string& Name)
{
    const std::string Path = NamedObjectPath(Name);
    return !Path.empty() && shm_unlink(Path.c_str()) == 0;
}

std::unique_ptr<TNamedMapping> TNamedMapping::OpenOrCreate(const std::string& Name, uint64_t Size)
{
    if (Size == 0 || Size > uint64_t(INT64_MAX))
        return nullptr;
    int Fd = -1;
    // Another process may create or remove the object between our two calls: try again.
    for (int Attempt = 0; Attempt < 8 && Fd < 0; ++Attempt) {
        Fd = OpenNamedObject(Name, false);
        if (Fd >= 0 || errno != ENOENT)
            break;
        Fd = OpenNamedObject(Name, true);
        if (Fd < 0 && errno != EEXIST)
            break;
    }
    if (Fd < 0)
        return nullptr;
    // Pages past the end of a short object raise SIGBUS: grow it, never shrink it.
    struct stat St;
    if (fstat(Fd, &St) != 0 || (uint64_t(St.st_size) < Size && ftruncate(Fd, off_t(Size)) != 0)) {
        close(Fd);
        return nullptr;
    }
    std::lock_guard Guard(GViewsLock);
    const TObjectKey Key{St.st_dev, St.st_ino};
    std::shared_ptr<TView> View = GViews[Key].lock();
    if (!View || View->Size < Size) {
        void* Memory = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
        if (Memory == MAP_FAILED) {
            close(Fd);
            return nullptr;
        }
        View = std::make_shared<TView>(static_cast<uint8_t*>(Memory), Size);
        GViews[Key] = View;
    }
    close(Fd);
    for (auto It = GViews.begin(); It != GViews.end();)
        It = It->second.expired() ? GViews.erase(It) : std::next(It);
    return std::unique_ptr<TNamedMapping>(new TNamedMapping(std::move(View), Size));
}
