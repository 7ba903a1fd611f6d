// A browser description from outside: any bytes read as some description, every number within
// its range.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Units/host/FileNodeInfo.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TFileNodeInfo Info;
    ParseFileNodeInfo(AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(Data), Size)), Info);
    const bool InRange = Info.IconIndex >= -1 && Info.IconIndex <= 0xFFFF && Info.ColIndex >= -1 &&
                         Info.ColIndex <= 0xFFFF && Info.Color >= -1 && Info.Color <= 0xFFFFFF &&
                         Info.HeightOfs >= -1000 && Info.HeightOfs <= 1000;
    if (!InRange)
        std::abort();
    return 0;
}
