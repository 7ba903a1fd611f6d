/*
 * Changes how a bitmap's pixels are stored: as a memory image or one with a handle, compressed or
 * plain, and at which depth. Each change attaches a new image instead of altering the old one,
 * which other bitmaps may share. Depth conversion holds the old image in a temporary TDIB while it
 * fills the new one. Assign, Draw and GetCanvas rely on these steps to get a form they can use.
 */
#include <algorithm>
#include <cstring>

#include "Units/gui/DIBmp.h"

namespace {

// The leftmost pixel is in the highest bits: at 4 bits x = 5 reads byte 2 with shift 0, and at 1
// bit x = 3 reads byte 0 with shift 4. BitCount must divide 8.
uint32_t ReadIndex(const uint8_t* Row, int32_t x, int32_t BitCount)
{
    const int32_t PerByte = 8 / BitCount;
    const int32_t Shift = 8 - BitCount * (x % PerByte + 1);
    return (Row[x / PerByte] >> Shift) & ((1u << BitCount) - 1);
}

// Keeps the other pixels of the byte and cuts off index bits that do not fit.
void WriteIndex(uint8_t* Row, int32_t x, int32_t BitCount, uint32_t Index)
{
    const int32_t PerByte = 8 / BitCount;
    const int32_t Shift = 8 - BitCount * (x % PerByte + 1);
    const uint32_t Mask = ((1u << BitCount) - 1) << Shift;
    uint8_t& Byte = Row[x / PerByte];
    Byte = uint8_t((Byte & ~Mask) | ((Index << Shift) & Mask));
}

// A pixel of the store as 0x00RRGGBB.
uint32_t StoreRGB(const TDIBSharedImage& S, int32_t x, int32_t y)
{
    // Finds the row by a fixed stride, so the store must not be compressed and x and y must lie
    // inside it.
    const uint8_t* Row = S.FPBits + y * S.FWidthBytes;
    uint8_t r, g, b;
    switch (S.FBitCount) {
    case 1:
    case 4:
    case 8: return S.FColorTable[ReadIndex(Row, x, S.FBitCount)] & 0xFFFFFF;
    case 16: UnpackRGB(S.FPixelFormat, uint32_t(Row[2 * x] | Row[2 * x + 1] << 8), r, g, b); break;
    case 24: return uint32_t(Row[3 * x]) | uint32_t(Row[3 * x + 1]) << 8 | uint32_t(Row[3 * x + 2]) << 16;
    default: {
        const uint8_t* p = Row + 4 * x;
        UnpackRGB(S.FPixelFormat, uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24), r, g, b);
    }
    }
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

} // namespace

// Leaves an image alone that is empty or already has a handle. Compressed data is expanded on the
// way.
void TDIB::AllocHandle()
{
    if (FImage->FMemoryImage && FImage->FSize > 0)
        AttachNewImage(FImage->CopyExpanded(false));
}

void TDIB::FreeHandle()
{
    if (!FImage->FMemoryImage)
        AttachNewImage(FImage->Copy(true));
}

// The expanded copy stays a memory image or keeps having a handle, as before.
void TDIB::Decompress()
{
    if (FImage->FCompressed)
        AttachNewImage(FImage->CopyExpanded(FImage->FMemoryImage));
}

TCanvas& TDIB::GetCanvas()
{
    if (!FCanvas) {
        // Must come before FDC is read, since a memory image is first replaced by one with a
        // handle.
        AllocHandle();
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->Handle = FImage->FDC;
        // Lets PrepareWrite run before the canvas changes pixels.
        FCanvas->OnChanging = [this] { PrepareWrite(false); };
    }
    return *FCanvas;
}

// Zero or less clears the bitmap. An empty one has no pixels to convert and is sized to at least 1
// x 1.
void TDIB::SetBitCount(int32_t Value)
{
    if (Value <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(std::max(FWidth, 1), std::max(FHeight, 1), Value);
    else
        ConvertBitCount(Value);
}

void TDIB::ConvertBitCount(int32_t Value)
{
    if (FImage->FSize <= 0)
        return;
    // Comes before Old takes the image, because the copy loops need plain rows.
    Decompress();
    TDIB Old;
    // Old keeps the source pixels reachable after SetSize gives this bitmap a new image.
    Old.SetImage(FImage);
    SetSize(FWidth, FHeight, Value);
    // SetSize kept the same image, so there is nothing to convert.
    if (FImage == Old.FImage)
        return;
    const int32_t OldBits = Old.FBitCount;
    // More than 8 bits stores colours. From an indexed image to an equal or larger index size,
    // such as 4 to 8 bits, the index numbers are kept. Everything else gets a fixed table and the
    // nearest entry for each pixel.
    if (Value > 8) {
        ConvertToDirectColor(Old);
    } else if (OldBits <= 8 && Value >= OldBits) {
        CopyIndices(Old);
    } else {
        TRGBQuads Table{};
        if (Value == 1)
            Table[1] = 0xFFFFFF;
        else if (Value == 4)
            BuildUniformPalette(Table, 1, 2, 1);
        else
            BuildUniformPalette(Table, 3, 3, 2);
        UpdatePalette(Table);
        // Needs the new table in place, since it searches FColorTable of the image.
        MapToTable(Old);
    }
    Changed();
}

void TDIB::ConvertToDirectColor(const TDIB& Old)
{
    const TDIBSharedImage& S = *Old.FImage;
    for (int32_t y = 0; y < FHeight; ++y) {
        uint8_t* Row = FImage->FPBits + y * FWidthBytes;
        for (int32_t x = 0; x < FWidth; ++x) {
            const uint32_t C = StoreRGB(S, x, y);
            const uint32_t r = C >> 16 & 255, g = C >> 8 & 255, b = C & 255;
            if (FBitCount == 16) {
                const uint32_t v = PackRGB(FImage->FPixelFormat, r, g, b);
                Row[2 * x] = uint8_t(v);
                Row[2 * x + 1] = uint8_t(v >> 8);
            } else if (FBitCount == 24) {
                Row[3 * x] = uint8_t(b);
                Row[3 * x + 1] = uint8_t(g);
                Row[3 * x + 2] = uint8_t(r);
            } else {
                // The pixel becomes fully opaque; StoreRGB has already dropped any alpha of the
                // source.
                const uint32_t v = PackRGB(FImage->FPixelFormat, r, g, b) | 0xFF000000u;
                std::memcpy(Row + 4 * x, &v, 4);
            }
        }
    }
}

void TDIB::CopyIndices(const TDIB& Old)
{
    // WriteIndex keeps neighbouring bits, so clearing first leaves the unused bits at the row ends
    // at 0.
    std::memset(FImage->FPBits, 0, size_t(FImage->FSize));
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* Src = Old.FImage->FPBits + y * Old.FWidthBytes;
        uint8_t* Dst = FImage->FPBits + y * FWidthBytes;
        for (int32_t x = 0; x < FWidth; ++x)
            WriteIndex(Dst, x, FBitCount, ReadIndex(Src, x, Old.FBitCount));
    }
}

void TDIB::MapToTable(const TDIB& Old)
{
    const int32_t Count = 1 << FBitCount;
    std::memset(FImage->FPBits, 0, size_t(FImage->FSize));
    // Remembers the last colour, so a run of equal pixels costs one search of the table. Searching
    // for colour 0 up front makes the pair valid for the first pixel.
    uint32_t LastColor = 0, LastIndex = uint32_t(NearestColorIndex(FImage->FColorTable, Count, 0));
    for (int32_t y = 0; y < FHeight; ++y) {
        uint8_t* Dst = FImage->FPBits + y * FWidthBytes;
        for (int32_t x = 0; x < FWidth; ++x) {
            const uint32_t C = StoreRGB(*Old.FImage, x, y);
            if (C != LastColor) {
                LastColor = C;
                LastIndex = uint32_t(NearestColorIndex(FImage->FColorTable, Count, C));
            }
            WriteIndex(Dst, x, FBitCount, LastIndex);
        }
    }
}

void TDIB::Assign(const TPersistent* Source)
{
    if (Source)
        Assign(*Source);
    else
        Clear();
}

void TDIB::Assign(const TPersistent& Source)
{
    // A TDIB is also a TGraphic, so it has to be tested first; it then shares the image instead of
    // being redrawn at 24 bits.
    if (const auto* DIB = dynamic_cast<const TDIB*>(&Source)) {
        if (DIB != this) {
            SetImage(DIB->FImage);
            PPI = DIB->PPI;
        }
    } else if (const auto* Picture = dynamic_cast<const TPicture*>(&Source)) {
        Assign(Picture->Graphic());
        // Changed is left to the nested Assign.
        return;
    } else if (const auto* Graphic = dynamic_cast<const TGraphic*>(&Source)) {
        SetSize(Graphic->GetWidth(), Graphic->GetHeight(), 24);
        if (!GetEmpty()) {
            PrepareWrite(true);
            // Parts that the graphic does not paint stay black.
            std::memset(FImage->FPBits, 0, size_t(FImage->FSize));
            GetCanvas().Draw(0, 0, const_cast<TGraphic&>(*Graphic));
        }
    } else {
        TGraphic::Assign(Source);
    }
    Changed();
}

void TDIB::Draw(TCanvas& ACanvas, const TRect& Rect)
{
    if (FImage->FSize <= 0)
        return;
    Decompress();
    // Nothing is scaled: a bitmap 100 wide in a Rect 60 wide shows its left 60 columns. CopyMode
    // is passed on only for an image with a handle.
    const int32_t W = std::min(Rect.Right - Rect.Left, FWidth);
    const int32_t H = std::min(Rect.Bottom - Rect.Top, FHeight);
    if (FImage->FMemoryImage)
        CopySurfaceToDC(ACanvas.Handle, Rect.Left, Rect.Top, W, H, FImage->Surface(), 0, 0);
    else
        BitBlt(ACanvas.Handle, Rect.Left, Rect.Top, W, H, FImage->FDC, 0, 0, ACanvas.CopyMode);
}
