// A hive file comes from disk and may have been edited or damaged: parsing must never crash, and
// what it accepts must format to a text that parses to the same hive.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    vnreg::TNode Root;
    if (!vnreg::ParseHive(std::string_view(reinterpret_cast<const char*>(Data), Size), Root))
        return 0;
    const std::string Formatted = vnreg::FormatHive(Root);
    vnreg::TNode Again;
    if (!vnreg::ParseHive(Formatted, Again) || vnreg::FormatHive(Again) != Formatted)
        std::abort();
    return 0;
}
