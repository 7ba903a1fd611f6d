// 8-bit texts come from files of every origin: decoding must never crash, valid UTF-8 must come
// back byte for byte, and every UTF-16 text must encode to valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    const std::u16string Text = Utf8ToUtf16(Bytes);
    if (IsValidUtf8(Bytes) && Utf16ToUtf8(Text) != Bytes)
        std::abort();
    if (Cp1252ToUtf16(Bytes).size() != Size)
        std::abort(); // one character per byte
    AnsiToUnicode(Bytes);
    // The same bytes read as UTF-16, lone surrogates included.
    const std::u16string_view Wide(reinterpret_cast<const char16_t*>(Data), Size / 2);
    if (!IsValidUtf8(Utf16ToUtf8(std::u16string(Wide))) || !IsValidUtf8(UnicodeToAnsi(std::u16string(Wide))))
        std::abort();
    return 0;
}
