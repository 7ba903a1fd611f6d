// Feed texts and update notes carry XML entities written by anyone: decoding must never crash,
// never read past the text, and give valid UTF-8 for valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Units/base/NetTools.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const std::string Decoded = XMLDecodeText(Text);
    if (IsValidUtf8(Text) && !IsValidUtf8(Decoded))
        std::abort();
    XMLDecodeText(XMLEncodeText(Text));
    return 0;
}
