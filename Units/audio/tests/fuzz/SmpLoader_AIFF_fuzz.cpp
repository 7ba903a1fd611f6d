// AIFF and AIFC files from outside; the first byte picks the loader flags.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string Path = "/tmp/vn_aiff_fuzz_" + std::to_string(getpid()) + ".aif";
    FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F)
        return 0;
    std::fwrite(Data + 1, 1, Size - 1, F);
    std::fclose(F);
    TWAVSample Sample;
    Sample.LoadRegions = Data[0] & 1;
    Sample.LoadACIDMarkers = Data[0] & 2;
    // Taking the peak reads the loaded frames through to the last, so a Length larger than the
    // data would show.
    if (LoadAIFFFile(Utf8ToUtf16(Path), Sample) == 0 && !Sample.IsEmpty())
        Sample.GetPeakFromTo(0, Sample.Length - 1);
    // Runs after a failed load too, and starting at -1 makes at least one call even without
    // regions.
    for (int32_t i = -1; i < Sample.RegionCount(); ++i)
        Sample.GetRegionEnd(i);
    std::remove(Path.c_str());
    return 0;
}
