// MPEG audio data and ID3 tags from outside: the frame search, the fallback scan and both tag
// readers must never read outside the data. Seeds: a tagged three-frame stream, a Xing frame,
// a version-2.2 tag and a trailing version-1 tag.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Units/audio/ID3Tag.h"
#include "Units/audio/ID3v2.h"
#include "Units/audio/MP3Frames.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TMP3FrameHeader Header;
    FindMP3Frame(Data, Size, Header);
    TMPEGData Info;
    ReadMPEGInfo(Data, Size, Info);

    static const std::string Path = "/tmp/velvona-mp3-fuzz-" + std::to_string(getpid()) + ".mp3";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TID3v2 Tag;
    Tag.ReadFromFile(Utf8ToUtf16(Path));
    TID3Tag Tag1;
    Tag1.SetFileName(Utf8ToUtf16(Path));
    std::vector<uint8_t> Audio;
    CopyMP3Audio(Utf8ToUtf16(Path), Audio);
    unlink(Path.c_str());
    return 0;
}
