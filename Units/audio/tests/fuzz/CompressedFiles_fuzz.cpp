// Ogg Vorbis, FLAC and WavPack files from outside: a loader answers a result code, never
// crashes, and leaves the sample cleared on failure. Seeds: short files made by oggenc, flac and
// wavpack from one tone ("sox -n -r 8000 -c 1 -b 16 tone.wav synth 0.05 sine 440", then
// "flac --no-padding", "oggenc -Q", "wavpack -q -y"), and six-channels.wv the same with "-c 6".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Units/audio/OggFiles.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WavPackFiles.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const std::string Path = "/tmp/velvona-codec-fuzz-" + std::to_string(getpid());
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TWAVSample Sample;
    bool IsWavPack = Size >= 4 && Data[0] == 'w' && Data[1] == 'v' && Data[2] == 'p' && Data[3] == 'k';
    int32_t Result = IsWavPack ? LoadWavPackFile(Sample, Utf8ToUtf16(Path)) : LoadOggFile(Utf8ToUtf16(Path), Sample);
    if (Result != 0 && !Sample.IsEmpty()) std::abort();
    unlink(Path.c_str());
    return 0;
}
