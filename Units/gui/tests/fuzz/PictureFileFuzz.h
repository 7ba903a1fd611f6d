#pragma once
// The picture-file fuzz targets: the bytes as a file of the given extension, loaded by the
// bitmap; a load either succeeds or raises EInvalidGraphic, never reading past the data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Units/gui/DIBmp.h"
#include "Units/gui/jpeg.h"
#include "platform/win/CodePage.h"

inline void LoadPictureFile(const uint8_t* Data, size_t Size, const char* Extension)
{
    static const std::string Path = "/tmp/velvona-picture-fuzz-" + std::to_string(getpid()) + Extension;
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
}
