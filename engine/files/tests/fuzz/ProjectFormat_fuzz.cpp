// Walks the frame of arbitrary bytes as a stream: header, data chunk and events must stay inside
// the buffer, and the walk must end.
#include <cstdint>
#include <cstdlib>

#include "engine/files/frame/ProjectFormat.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TReadMemoryStream S(Data, int64_t(Size));
    TStreamFrameReader R(S);
    if (!R.ReadHeaderChunk() || !R.EnterDataChunk())
        return 0;
    size_t Steps = 0;
    while (R.Next() == TFrameItem::Event) {
        if (R.FPos + R.ItemSize > R.DataBufferSize || ++Steps > Size)
            std::abort();
        R.ReadString();
    }
    return 0;
}
