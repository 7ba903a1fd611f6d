// XI instruments from outside.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Units/audio/SmpLoader_XI.h"
#include "Units/audio/WAV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // Built once per process and reused, with the process id keeping parallel runs apart.
    static const std::string Path = "/tmp/vn_xi_fuzz_" + std::to_string(getpid()) + ".xi";
    FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F)
        return 0;
    std::fwrite(Data, 1, Size, F);
    std::fclose(F);
    TWAVSample Sample;
    // The range is inclusive; an empty sample would make its end -1, hence the check before
    // reading the frames.
    if (LoadXIFile(Path, Sample) == 0 && !Sample.IsEmpty())
        Sample.GetPeakFromTo(0, Sample.Length - 1);
    std::remove(Path.c_str());
    return 0;
}
