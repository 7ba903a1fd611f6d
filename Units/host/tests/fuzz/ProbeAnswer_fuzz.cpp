// What a probe program wrote to its result pipe: reading it either fails or gives results that
// write out and read back the same, as a VST2 answer and as a VST3 one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Units/host/ProbeAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    for (int32_t BaseClass : {0, 8}) {
        TProbeAnswer A;
        if (!DecodeProbeAnswer(Bytes, u"/plugins/Fuzzed.so", BaseClass, A))
            continue;
        const std::string Written = EncodeProbeAnswer(A);
        TProbeAnswer Again;
        if (!DecodeProbeAnswer(Written, u"/plugins/Fuzzed.so", BaseClass, Again) || EncodeProbeAnswer(Again) != Written)
            std::abort();
    }
    return 0;
}
