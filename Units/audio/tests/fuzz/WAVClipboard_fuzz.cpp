// Wave data on the clipboard comes from other programs: loading it answers a result code and
// never crashes; what loads can be read. The first byte picks the loader flags.
#include <cstdint>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVClipboard.h"
#include "platform/win/Clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1 || !OpenClipboard(nullptr))
        return 0;
    EmptyClipboard();
    SetClipboardData(CF_WAVE, std::vector<uint8_t>(Data + 1, Data + Size));
    CloseClipboard();
    TWAVSample Sample;
    Sample.LoadRegions = Data[0] & 1;
    Sample.LoadACIDMarkers = Data[0] & 2;
    if (LoadWAVFromClipboard(Sample) == 0 && !Sample.IsEmpty())
        Sample.GetPeakFromTo(0, Sample.Length - 1);
    for (int32_t i = -1; i < Sample.RegionCount(); ++i)
        Sample.GetRegionEnd(i);
    return 0;
}
