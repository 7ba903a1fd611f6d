// A slice grid beside an audio file may be damaged or made by another program: applying it to a
// sample never crashes, and the sample loader's check leaves regions that lie inside the
// sample. The first byte picks the sample's length and the rate ratio.
#include <cstdint>
#include <cstdlib>

#include "Units/audio/SliceGrid.h"
#include "Units/audio/WAV.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    static const double Ratios[] = {1.0, 2.0, 0.5, 48000.0 / 44100.0};
    TWAVSample Sample(1, WF_16I, 1 + (Data[0] >> 2) * 997, true);
    TReadMemoryStream In(Data + 1, int64_t(Size - 1));
    ApplySliceGrid(Sample, In, Ratios[Data[0] & 3]);
    Sample.CheckRegions(true, true, RM_All);
    for (int32_t i = 0; i < Sample.RegionCount(); ++i) {
        const TWAVRegion& R = Sample.Regions[size_t(i)];
        if (R.SampleStart < 0 || R.SampleStart >= Sample.Length)
            std::abort();
        Sample.GetRegionEnd(i);
        Sample.GetRegionName(i);
    }
    return 0;
}
