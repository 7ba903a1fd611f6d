// BMP streams from outside: a load either succeeds or raises EInvalidGraphic and keeps the
// bitmap's store; RLE data then expands inside the store. Seeds: the BMP fixtures of
// tests/data/make_picture_fixtures.py (1, 4, 8 and 16 bits, RLE4, RLE8, the core header).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Units/gui/DIBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TDIB B(2, 2, 32, true);
    const TDIBSharedImage* Before = &B.Image();
    TReadMemoryStream Stream(Data, int64_t(Size));
    try {
        B.LoadFromStream(Stream);
        if (int64_t(B.Width()) * B.Height() <= 1 << 24)
            B.Decompress();
    } catch (const EInvalidGraphic&) {
        if (&B.Image() != Before)
            std::abort();
    }
    return 0;
}
