// TGA files from outside: a load either succeeds or raises EInvalidGraphic, never reading
// past the data. Seeds: the TGA fixtures of tests/data/make_picture_fixtures.py.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Units/gui/DIBmp.h"
#include "Units/gui/jpeg.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = "/tmp/velvona-picture-fuzz-" + std::to_string(getpid()) + ".tga";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    InitJpegUnit();
    TDIB B;
    try {
        B.LoadFromFile(Utf8ToUtf16(Path));
    } catch (const EInvalidGraphic&) {
    }
    FinalizeJpegUnit();
    unlink(Path.c_str());
    return 0;
}
