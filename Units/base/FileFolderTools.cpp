#include "Units/base/FileFolderTools.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"

int64_t GetFileSizeByName(const std::u16string& Path)
{
    std::string P = Utf16ToUtf8(Path);
    std::replace(P.begin(), P.end(), '\\', '/');
    const int Fd = ::open(P.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return 0;
    struct stat St;
    const bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
    ::close(Fd);
    return Ok ? int64_t(St.st_size) : 0;
}
