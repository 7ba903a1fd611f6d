// Raw bytes read as a typing layout file: every entry must come out as a note or a key state.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/channels/TypingLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 1 << 16)
        return 0;
    const TTypingKeyMap Map = ParseTypingLayout(std::string_view(reinterpret_cast<const char*>(Data), Size));
    for (const TTypingKeyEntries& Key : Map)
        for (const int8_t Entry : Key)
            if (Entry < TypingKeyFree)
                std::abort();
    return 0;
}
