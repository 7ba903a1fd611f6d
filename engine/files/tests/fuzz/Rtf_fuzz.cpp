// Comments come from project files of any age: arbitrary bytes must convert or raise the
// code-page error, and nothing else.
#include <cstdint>
#include <string_view>

#include "engine/files/Rtf.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    try {
        RtfToPlainText(std::string_view(reinterpret_cast<const char*>(Data), Size), Size % 2 == 0);
    } catch (const ECodePageError&) {
    }
    return 0;
}
