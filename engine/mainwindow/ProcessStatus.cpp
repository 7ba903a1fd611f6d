/*
 * Reads the address-space limit and the mapped size from two proc text files, line by line, and
 * turns them into total and available megabytes. A missing file or unusable number counts as 0.
 */
#include "engine/mainwindow/ProcessStatus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

std::string ProcSelfFolder = "/proc/self/";

namespace {

constexpr int64_t BytesPerMB = 1048576;
// 2^47 bytes, which is 134217728 MB.
constexpr int64_t UserSpaceBytes = int64_t(1) << 47;

// The soft address-space limit in bytes, 0 when unlimited or unreadable.
int64_t AddressSpaceLimit()
{
    std::ifstream Limits(ProcSelfFolder + "limits");
    std::string Line;
    const std::string Name = "Max address space";
    while (std::getline(Limits, Line)) {
        if (!Line.starts_with(Name))
            continue;
        std::istringstream Fields(Line.substr(Name.size()));
        std::string Soft;
        Fields >> Soft;
        int64_t Bytes = 0;
        std::istringstream Number(Soft);
        // The word "unlimited" fails to parse as a number and so gives 0, which makes the caller
        // fall back to the user space.
        return Number >> Bytes && Bytes > 0 ? Bytes : 0;
    }
    return 0;
}

int64_t MappedBytes()
{
    std::ifstream Status(ProcSelfFolder + "status");
    std::string Line;
    while (std::getline(Status, Line)) {
        if (!Line.starts_with("VmSize:"))
            continue;
        std::istringstream Fields(Line.substr(7));
        int64_t KB = 0;
        return Fields >> KB && KB > 0 ? KB * 1024 : 0;
    }
    return 0;
}

} // namespace

TAddressSpaceMB ReadAddressSpace()
{
    const int64_t Limit = AddressSpaceLimit();
    const int64_t Total = (Limit > 0 ? Limit : UserSpaceBytes) / BytesPerMB;
    // Capped at the total so the available figure cannot go negative: 4096 MB total with 1500 MB
    // mapped leaves 2596.
    const int64_t Used = std::min(MappedBytes() / BytesPerMB, Total);
    return {Total, Total - Used};
}
