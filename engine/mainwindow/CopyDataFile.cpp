/*
 * Turns a copy-data block into a file name, staying within Size whether or not a terminator is
 * present.
 */
#include "engine/mainwindow/CopyDataFile.h"

#include <cstring>
#include <string_view>

#include "platform/win/CodePage.h"

std::u16string CopyDataFileName(uintptr_t Id, const void* Data, uint32_t Size)
{
    if (!Data)
        return {};
    const auto* Bytes = static_cast<const char*>(Data);
    if (Id == 10) {
        // An odd last byte is dropped: Size 7 gives 3 units, so 6 bytes are copied.
        std::u16string Name(Size / sizeof(char16_t), u'\0');
        std::memcpy(Name.data(), Bytes, Name.size() * sizeof(char16_t));
        return Name.substr(0, Name.find(u'\0'));
    }
    const std::string_view Text(Bytes, Size);
    return AnsiToUnicode(Text.substr(0, Text.find('\0')));
}
