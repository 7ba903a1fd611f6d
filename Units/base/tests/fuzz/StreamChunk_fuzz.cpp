// Reads a chunk stream of arbitrary bytes the way its users do: the first byte picks the
// buffer size, then headers, data and skips follow until the loop ends. It must always end and
// never read outside the stream or the buffer.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Units/base/StreamChunk.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    std::vector<uint8_t> Buffer(Data[0] % 64);
    TReadMemoryStream S(Data + 1, int64_t(Size - 1));
    TStreamChunk C;
    bool Skip = false;
    while (S.GetPosition() < S.GetSize()) {
        const int64_t Before = S.GetPosition();
        if (!ReadStreamChunkHeader(S, C))
            break;
        if (Skip)
            SkipStreamChunk(S, C);
        else if (ReadStreamChunkData(S, int64_t(Buffer.size()), Buffer.data(), C, true) > int64_t(Buffer.size()))
            std::abort();
        Skip = !Skip;
        if (S.GetPosition() < Before + 12 || S.GetPosition() > S.GetSize())
            std::abort();
    }
    return 0;
}
