// Walks a tagged-event stream of arbitrary bytes in both text modes: every event must lie
// inside the buffer and the walk must end.
#include <cstdint>
#include <cstdlib>

#include "Units/base/FileTools.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    for (bool Unicode : {false, true}) {
        TReadMemoryStream S(Data, int64_t(Size));
        TEventsHandler_Read R(&S);
        R.Unicode = Unicode;
        size_t Steps = 0;
        while (!R.HasEnded() && R.NextItem()) {
            if (R.FPos + R.ItemSize > R.DataBufferSize || ++Steps > Size)
                std::abort();
            R.ReadString();
            R.FPos += R.ItemSize;
        }
    }
    return 0;
}
