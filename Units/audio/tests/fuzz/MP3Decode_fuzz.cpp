// MP3 files from outside decoded whole: the loader answers a result code, never crashes, and
// leaves the sample cleared on failure. Seeds: short tones made by lame ("sox -n -r 8000 -c 1
// -b 16 m.wav synth 0.2 sine 440", "lame -b 16"; 0.1 s stereo at 22050 Hz with "lame -b 32
// --add-id3v2 --tt Riff --tv TBPM=120"), and the mono one after 300 bytes of junk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Units/audio/MP3Files.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const std::string Path = "/tmp/velvona-mp3-decode-fuzz-" + std::to_string(getpid()) + ".mp3";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TWAVSample Sample;
    if (LoadMP3File(Utf8ToUtf16(Path), Sample) != 0 && !Sample.IsEmpty())
        std::abort();
    unlink(Path.c_str());
    return 0;
}
