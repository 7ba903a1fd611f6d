// ELF libraries come from plugin folders: any bytes must give a bitness and an export list
// without a crash or a read outside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Units/base/x32x64.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const int Fd = memfd_create("elf", MFD_CLOEXEC);
    if (Fd < 0)
        return 0;
    if (write(Fd, Data, Size) == ssize_t(Size)) {
        const std::u16string Name = AnsiToUnicode("/proc/self/fd/" + std::to_string(Fd));
        GetELFMachineBits(Name);
        IsELFExported(Name, {"main", "VSTPluginMain"});
    }
    close(Fd);
    return 0;
}
