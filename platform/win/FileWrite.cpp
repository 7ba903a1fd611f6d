/*
 * Writes files so that a reader of the target path finds either the old content or the complete
 * new one. A save creates a temporary file in the target's folder, fills it through a callback,
 * then hands it to PutInPlace, which sets permissions, syncs, closes and renames. Long-running
 * writers do the first and last steps themselves through ReserveTempFileBeside and
 * PutTempFileInPlace. Clean-up steps save and restore errno so that the caller sees the failure
 * that mattered.
 */
#include "platform/win/FileWrite.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAllBytes(int Fd, const void* Data, size_t Size)
{
    const char* Bytes = static_cast<const char*>(Data);
    while (Size > 0) {
        const ssize_t Done = write(Fd, Bytes, Size);
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return false;
        // A write may take only part of the buffer, so the rest is offered again from where it
        // stopped.
        Bytes += Done;
        Size -= size_t(Done);
    }
    return true;
}

namespace {

// Cleans up without disturbing the errno that reports the failure.
void Discard(int Fd, const std::string& Temp)
{
    const int Error = errno;
    close(Fd);
    unlink(Temp.c_str());
    errno = Error;
}

// Makes the rename durable; the save itself is already complete, so a failure here is not one.
void SyncFolderOf(const std::string& Path)
{
    const int Error = errno;
    const size_t Slash = Path.find_last_of('/');
    // The folder of "a/b.wav" is "a", that of "/b.wav" is "/", and a bare "b.wav" lies in ".".
    const std::string Folder = Slash == std::string::npos ? "." : (Slash == 0 ? "/" : Path.substr(0, Slash));
    const int Dir = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir >= 0) {
        fsync(Dir);
        close(Dir);
    }
    errno = Error;
}

int MakeTempBeside(const std::string& Path, std::string& Temp)
{
    // Staying in the same folder keeps both names on one file system, which rename needs. mkostemp
    // replaces the X letters in place, so Temp then holds the real name.
    Temp = Path + ".saving-XXXXXX";
    return mkostemp(Temp.data(), O_CLOEXEC);
}

// The written temporary file gets the target's permissions (or NewFileMode), is synced, closed
// and renamed over the target; on failure it is removed.
bool PutInPlace(int Fd, const std::string& Temp, const std::string& Path, mode_t NewFileMode, TSaveFailure& Failure)
{
    Failure = TSaveFailure::Write;
    struct stat Old;
    // The mask drops the file type bits: 0100640 becomes 0640.
    const mode_t Mode = stat(Path.c_str(), &Old) == 0 ? Old.st_mode & 07777 : NewFileMode;
    // mkostemp creates the file for its owner only, hence the explicit mode. The sync comes before
    // the rename so that the new name cannot outlive a crash without its data.
    if (fchmod(Fd, Mode) != 0 || fsync(Fd) != 0) {
        Discard(Fd, Temp);
        return false;
    }
    // The descriptor is not closed again on failure, since Linux releases it even when close
    // reports an error.
    if (close(Fd) != 0 || rename(Temp.c_str(), Path.c_str()) != 0) {
        Failure = TSaveFailure::Replace;
        const int Error = errno;
        unlink(Temp.c_str());
        errno = Error;
        return false;
    }
    SyncFolderOf(Path);
    Failure = TSaveFailure::None;
    return true;
}

bool SaveThroughTemp(const std::string& Path, const std::function<bool(int Fd)>& Write, mode_t NewFileMode,
                     TSaveFailure& Failure)
{
    Failure = TSaveFailure::Write;
    std::string Temp;
    const int Fd = MakeTempBeside(Path, Temp);
    if (Fd < 0)
        return false;
    bool Ok;
    try {
        Ok = Write(Fd);
    } catch (...) {
        Discard(Fd, Temp);
        throw;
    }
    if (!Ok) {
        Discard(Fd, Temp);
        return false;
    }
    return PutInPlace(Fd, Temp, Path, NewFileMode, Failure);
}

} // namespace

std::string ReserveTempFileBeside(const std::string& Path)
{
    std::string Temp;
    const int Fd = MakeTempBeside(Path, Temp);
    if (Fd < 0)
        return {};
    close(Fd);
    return Temp;
}

bool PutTempFileInPlace(const std::string& Temp, const std::string& Path, mode_t NewFileMode)
{
    // The reserving call closed its descriptor, so the file is opened anew here; fsync works on
    // the file, whichever descriptor wrote it.
    const int Fd = open(Temp.c_str(), O_RDWR | O_CLOEXEC);
    if (Fd < 0) {
        const int Error = errno;
        unlink(Temp.c_str());
        errno = Error;
        return false;
    }
    TSaveFailure Ignored;
    return PutInPlace(Fd, Temp, Path, NewFileMode, Ignored);
}

bool SaveFileThroughTemp(const std::string& Path, const std::function<bool(int Fd)>& Write, mode_t NewFileMode)
{
    TSaveFailure Ignored;
    return SaveThroughTemp(Path, Write, NewFileMode, Ignored);
}

bool SaveFileThroughTemp(const std::string& Path, const void* Data, size_t Size, mode_t NewFileMode)
{
    return SaveFileThroughTemp(Path, [&](int Fd) { return WriteAllBytes(Fd, Data, Size); }, NewFileMode);
}

bool SaveFileThroughTemp(const std::string& Path, const void* Data, size_t Size, TSaveFailure& Failure,
                         mode_t NewFileMode)
{
    return SaveThroughTemp(Path, [&](int Fd) { return WriteAllBytes(Fd, Data, Size); }, NewFileMode, Failure);
}
