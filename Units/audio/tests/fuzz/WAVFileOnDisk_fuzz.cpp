// A WAV file from outside loaded by its path with long samples kept on disk (a low rate makes a
// short file long): loading answers a result code, and a sample kept on disk reads every frame
// through its mapping and plays through a resampler without reading outside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Units/audio/DSP_Resample.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVLockData.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = "/tmp/vn_wav_disk_fuzz_" + std::to_string(getpid()) + ".wav";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    KeepLongSamplesOnDisk = true;
    TWAVSample Sample;
    Sample.LoadRegions = true;
    if (LoadWAVFile(Sample, Utf8ToUtf16(Path)) == 0 && !Sample.IsEmpty()) {
        if (Sample.IsInRAM()) {
            Sample.GetPeakFromTo(0, Sample.Length - 1);
        } else {
            TWAVLockData Lock;
            Lock.Init();
            if (const auto* First = static_cast<const uint8_t*>(Lock.LockDataFromTo(Sample, 0, Sample.Length - 1))) {
                uint8_t Sum = 0;
                for (size_t i = 0; i < size_t(Sample.Length) << Sample.FFrameShift; ++i)
                    Sum = uint8_t(Sum + First[i]);
                volatile uint8_t Kept = Sum;
                (void)Kept;
            }
            Lock.DeInit();
        }
        TResampler R;
        R.SetWAVSample(&Sample, true);
        R.SetStep(1.37);
        std::vector<float> Out(2 * 256);
        R.PrepareTempBuffers(256);
        for (int Block = 0; Block < 4; ++Block)
            R.ProcessFileMap_32F(Out.data(), 256, true);
    }
    unlink(Path.c_str());
    return 0;
}
