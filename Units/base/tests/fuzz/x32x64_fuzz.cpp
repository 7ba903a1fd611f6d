// Executable headers come from plugin folders: any bytes must be classified without a crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Units/base/x32x64.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const int Fd = memfd_create("pe", MFD_CLOEXEC);
    if (Fd < 0)
        return 0;
    if (write(Fd, Data, Size) == ssize_t(Size)) {
        const std::u16string Name = AnsiToUnicode("/proc/self/fd/" + std::to_string(Fd));
        GetPEFileKind(Name);
        GetPEMachineBits(Name);
    }
    close(Fd);
    return 0;
}
