/*
 * Expands run-length coded bitmaps of 4 or 8 bits into plain rows of palette indices. ExpandRLE
 * reads the codes and moves the cursor of a TRLEWriter, which places the pixels; CopyExpanded
 * makes the target image and runs it. Data that ends early leaves the remaining pixels at index 0.
 */
#include "Units/gui/DIBmp.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes pixels of a bottom-up RLE stream into a top-down image, dropping every pixel that
// falls outside it.
class TRLEWriter {
public:
    TRLEWriter(uint8_t* Dst, int32_t W, int32_t H, int64_t Stride, int32_t BitCount)
        : FDst(Dst), FW(W), FH(H), FStride(Stride), FBitCount(BitCount)
    {
    }
    void Put(uint8_t Index)
    {
        if (FX >= 0 && FX < FW && FLine >= 0 && FLine < FH) {
            uint8_t* Row = FDst + (FH - 1 - int64_t(FLine)) * FStride;
            if (FBitCount == 8)
                Row[FX] = Index;
            else if (FX % 2)
                Row[FX / 2] = uint8_t((Row[FX / 2] & 0xF0) | (Index & 15));
            else
                Row[FX / 2] = uint8_t((Row[FX / 2] & 0x0F) | (Index << 4));
        }
        if (FX < FW) // never runs past the row, whatever a count says
            ++FX;
    }
    void EndOfLine()
    {
        FX = 0;
        ++FLine;
    }
    void Delta(int32_t dx, int32_t dy)
    {
        // dx and dy come from single bytes, so the cursor moves right and up only. Stopping at FW
        // keeps later pixels of the row dropped.
        FX = std::min(FX + dx, FW);
        FLine += dy;
    }
    bool Done() const { return FLine >= FH; }

private:
    uint8_t* FDst;
    int32_t FW, FH;
    int64_t FStride;
    int32_t FBitCount;
    int32_t FX = 0;
    int32_t FLine = 0; // from the bottom
};

} // namespace

void ExpandRLE(const uint8_t* Data, int64_t Size, int32_t BitCount, uint8_t* Dst, int32_t W, int32_t H,
               int64_t Stride)
{
    // Pixels skipped by a delta or an early end of line are not written later, so they must start
    // at 0.
    std::memset(Dst, 0, size_t(Stride * H));
    TRLEWriter Out(Dst, W, H, Stride, BitCount);
    int64_t i = 0;
    // A code takes two bytes; a single byte left at the end is ignored.
    while (i + 1 < Size && !Out.Done()) {
        const int32_t Count = Data[i];
        const uint8_t Value = Data[i + 1];
        i += 2;
        if (Count > 0) {
            // At 4 bits the two halves of Value alternate: a count of 5 with 0x3A gives 3, A, 3,
            // A, 3.
            for (int32_t n = 0; n < Count; ++n)
                Out.Put(BitCount == 8 ? Value : n % 2 ? Value & 15 : Value >> 4);
            continue;
        }
        switch (Value) {
        case 0: Out.EndOfLine(); break;
        case 1: return;
        case 2:
            if (i + 1 >= Size)
                return;
            Out.Delta(Data[i], Data[i + 1]);
            i += 2;
            break;
        default: {
            // An absolute run of Value pixels, its bytes padded to 16 bits.
            const int64_t Bytes = BitCount == 8 ? Value : (Value + 1) / 2;
            for (int32_t n = 0; n < Value; ++n) {
                // Testing each byte keeps the part of a cut-off run that is present.
                const int64_t At = i + (BitCount == 8 ? n : n / 2);
                if (At >= Size)
                    return;
                Out.Put(BitCount == 8 ? Data[At] : n % 2 ? Data[At] & 15 : Data[At] >> 4);
            }
            // Five pixels take 5 bytes at 8 bits and skip 6; at 4 bits they take 3 and skip 4.
            i += (Bytes + 1) & ~int64_t(1);
        }
        }
    }
}

TDIBSharedImage* TDIBSharedImage::CopyExpanded(bool MemoryImage) const
{
    if (!FCompressed)
        return Copy(MemoryImage);
    TDIBSharedImage* Image = Make(FWidth, FHeight, FBitCount, FPixelFormat, FColorTable, MemoryImage, false);
    ExpandRLE(FPBits, FSize, FBitCount, Image->FPBits, FWidth, FHeight, Image->FWidthBytes);
    return Image;
}
