// Copy-data blocks of each id as another process could send them: the first byte picks the id.
#include <cstddef>
#include <cstdint>

#include "engine/mainwindow/CopyDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const uintptr_t Ids[] = {1, 10, 11};
    CopyDataFileName(Ids[Data[0] % 3], Data + 1, uint32_t(Size - 1));
    return 0;
}
