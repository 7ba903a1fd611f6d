#include "platform/win/FileWrite.h"

#include <cerrno>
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
        Bytes += Done;
        Size -= size_t(Done);
    }
    return true;
}
