#include "Units/host/engine/PlugTextBuffer.h"

#include <cstring>

void CopyToPlugText(std::string_view Text, char* Buffer, size_t MaxBytes)
{
    size_t N = Text.size();
    if (N > MaxBytes) {
        N = MaxBytes;
        // Back off continuation bytes (10xxxxxx) to the start of the character that was cut.
        while (N > 0 && (static_cast<unsigned char>(Text[N]) & 0xC0) == 0x80)
            --N;
    }
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = 0;
}
