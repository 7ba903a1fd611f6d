/*
 * Works out how many bytes of whole frames still fit below a file size limit.
 */
#include "Units/audio/WAVSizeLimit.h"

#include <algorithm>

int64_t WAVDataBytesThatFit(int64_t FileSize, int64_t TailBytes, int32_t FrameBytes, int64_t Limit)
{
    const int64_t Room = std::max<int64_t>(Limit - FileSize - TailBytes, 0);
    return FrameBytes > 0 ? Room - Room % FrameBytes : Room;
}
