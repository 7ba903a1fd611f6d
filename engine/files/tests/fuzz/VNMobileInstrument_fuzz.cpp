// Reads arbitrary bytes as an instrument definition: the first byte picks the text form or
// the binary forms. Bad input may raise the reader's own exceptions, nothing else.
#include <cstdint>
#include <vector>

#include "engine/files/VNMobileInstrument.h"
#include "platform/vcl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const std::vector<uint8_t> Bytes(Data + 1, Data + Size);
    TVNMobileInstrument I;
    try {
        if (Data[0] & 1)
            I.LoadFromIniBytes(Bytes);
        else
            I.LoadFromInstrBytes(Bytes);
    } catch (const Exception&) {
    }
    return 0;
}
