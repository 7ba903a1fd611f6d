/*
 * Describes pixel layouts, builds and frees the reference-counted pixel stores, and keeps bitmaps
 * attached to them. A store is built in order: the header block with its colour table, then the
 * size, then the pixel memory and, for a section, a device context. SetImage copies the store's
 * size, stride and format into the bitmap, so code that changes a store in place has to sync the
 * bitmap again. A new store carries one reference for its maker, who drops it once SetImage has
 * taken another.
 */
#include "Units/gui/DIBmp.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win/ByteOrder.h"

namespace {

constexpr int32_t InfoHeaderSize = 40;

} // namespace

TDIBPixelFormat PixelFormatFromCounts(uint32_t R, uint32_t G, uint32_t B)
{
    TDIBPixelFormat F;
    // In 64 bits: a field may take the whole pixel, and an empty one may sit at bit 32.
    F.RBitMask = uint32_t(((uint64_t(1) << R) - 1) << (G + B));
    F.GBitMask = uint32_t(((uint64_t(1) << G) - 1) << B);
    F.BBitMask = uint32_t((uint64_t(1) << B) - 1);
    F.RBitCount = R;
    F.GBitCount = G;
    F.BBitCount = B;
    // These shifts place a byte's top bits in its field: 5/6/5 gives RShift 16 - 8 = 8, GShift 11
    // - 8 = 3 and BShift 8 - 5 = 3. Blue moves right when packed, so its shift is counted the
    // other way round.
    F.RShift = R + G + B - 8;
    F.GShift = G + B - 8;
    F.BShift = 8 - B;
    F.RBitCount2 = 8 - R;
    F.GBitCount2 = 8 - G;
    F.BBitCount2 = 8 - B;
    return F;
}

// Skips to the lowest set bit and counts the run from there: 0xF800 stops at bit 11 and counts 5.
// A gap ends the count, and a zero mask gives 0.
uint32_t MaskBitCount(uint32_t Mask)
{
    int32_t Low = 0;
    while (Low <= 30 && !(Mask & (1u << Low)))
        ++Low;
    uint32_t Count = 0;
    for (int32_t Bit = Low; Bit <= 30 && (Mask & (1u << Bit)); ++Bit)
        ++Count;
    return Count;
}

TDIBPixelFormat PixelFormatFromMasks(uint32_t RMask, uint32_t GMask, uint32_t BMask)
{
    // Just the widths of the fields survive; their positions are laid out anew with red highest
    // and blue lowest.
    return PixelFormatFromCounts(MaskBitCount(RMask), MaskBitCount(GMask), MaskBitCount(BMask));
}

// The shifts are unsigned counts of the formats in use (5/5/5, 5/6/5, 8/8/8); a field of
// more than 8 bits would make them wrap, as they do for any format above 8 bits a channel.
uint32_t PackRGB(const TDIBPixelFormat& F, uint32_t r, uint32_t g, uint32_t b)
{
    return ((r << (F.RShift & 31)) & F.RBitMask) | ((g << (F.GShift & 31)) & F.GBitMask) |
           ((b >> (F.BShift & 31)) & F.BBitMask);
}

void UnpackRGB(const TDIBPixelFormat& F, uint32_t v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    // Each field lands in the top bits of its byte; its own top bits fill the low ones, so that
    // a full field gives 255 and a 5-bit 8 gives 66.
    uint32_t R = (v & F.RBitMask) >> (F.RShift & 31);
    R |= R >> (F.RBitCount & 31);
    uint32_t G = (v & F.GBitMask) >> (F.GShift & 31);
    G |= G >> (F.GBitCount & 31);
    uint32_t B = (v & F.BBitMask) << (F.BShift & 31);
    B |= B >> (F.BBitCount & 31);
    r = uint8_t(R);
    g = uint8_t(G);
    b = uint8_t(B);
}

uint32_t SwapRB(uint32_t C) { return (C & 0xFF00FF00u) | (C & 0xFF) << 16 | (C >> 16 & 0xFF); }

void PaletteEntriesToRGBQuads(const uint32_t* Entries, TRGBQuads& Quads)
{
    for (size_t i = 0; i < Quads.size(); ++i)
        Quads[i] = SwapRB(Entries[i]);
}

void RGBQuadsToPaletteEntries(const TRGBQuads& Quads, uint32_t* Entries)
{
    for (size_t i = 0; i < Quads.size(); ++i)
        Entries[i] = SwapRB(Quads[i]);
}

TFColor TFColor::FromPixel(uint32_t C)
{
    return {float(C & 255), float(C >> 8 & 255), float(C >> 16 & 255), float(C >> 24)};
}

// Stores.

TDIBSharedImage::~TDIBSharedImage()
{
    // FPixels is a member and goes after this body, so the device context is deleted while its
    // pixels still exist. A borrowed store has FPixels empty and leaves the pixels to their owner.
    PaletteManager().DeletePalette(FPalette);
    DeleteDC(FDC);
}

void TDIBSharedImage::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder; the
    // acquire-release order makes other threads' earlier writes visible before the store is freed.
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void TDIBSharedImage::InitImage(int32_t BitCount, const TDIBPixelFormat& Format, const TRGBQuads& ColorTable,
                                bool MemoryImage, bool Compressed)
{
    FBitCount = BitCount;
    FPixelFormat = Format;
    FPaletteCount = BitCount <= 8 ? 1 << BitCount : 0;
    // At 16 bits three 4-byte masks follow the 40-byte header, which moves the table position to
    // 52. An 8-bit store needs 40 + 4 * 256 = 1064 bytes of info.
    FColorTablePos = BitCount == 16 ? InfoHeaderSize + 12 : InfoHeaderSize;
    FBitmapInfoSize = FColorTablePos + 4 * FPaletteCount;
    FBitmapInfo.assign(size_t(FBitmapInfoSize), 0);
    uint8_t* Info = FBitmapInfo.data();
    PutLE32(Info, InfoHeaderSize);
    PutLE16(Info + 12, 1);
    PutLE16(Info + 14, uint32_t(BitCount));
    // The codes are those of the Windows bitmap header: 3 says that colour masks follow, 2 is RLE4
    // and 1 is RLE8. Asking for compression at another bit count leaves a plain store.
    uint32_t Compression = 0;
    if (BitCount == 16)
        Compression = 3;
    else if (Compressed && BitCount == 4)
        Compression = 2;
    else if (Compressed && BitCount == 8)
        Compression = 1;
    PutLE32(Info + 16, Compression);
    if (BitCount == 16) {
        PutLE32(Info + 40, Format.RBitMask);
        PutLE32(Info + 44, Format.GBitMask);
        PutLE32(Info + 48, Format.BBitMask);
    }
    FColorTable = ColorTable;
    for (int32_t i = 0; i < FPaletteCount; ++i)
        PutLE32(Info + FColorTablePos + 4 * i, ColorTable[i]);
    FCompressed = Compression == 1 || Compression == 2;
    FMemoryImage = MemoryImage || FCompressed;
}

TDCSurface TDIBSharedImage::Surface() const
{
    TDCSurface S;
    S.Bits = FPBits;
    S.Width = FWidth;
    S.Height = FHeight;
    S.Stride = FWidthBytes;
    S.BitCount = FBitCount;
    S.ColorTable = FColorTable.data();
    S.Masks[0] = FPixelFormat.RBitMask;
    S.Masks[1] = FPixelFormat.GBitMask;
    S.Masks[2] = FPixelFormat.BBitMask;
    return S;
}

void TDIBSharedImage::SetSizeInfo(int32_t W, int32_t H, int64_t Stride)
{
    const int64_t Bytes = Stride * H;
    // Checked in 64 bits before FSize narrows the value and before AllocPixels reserves memory.
    if (Bytes > MaxStoreBytes)
        throw std::bad_alloc();
    FWidth = W;
    FHeight = H;
    FWidthBytes = Stride;
    FSize = int32_t(Bytes);
    PutLE32(FBitmapInfo.data() + 4, uint32_t(W));
    // A negative height in a Windows bitmap header means that the rows run top-down.
    PutLE32(FBitmapInfo.data() + 8, uint32_t(-H));
    PutLE32(FBitmapInfo.data() + 20, uint32_t(FSize));
}

void TDIBSharedImage::PointAt(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride)
{
    SetSizeInfo(W, H, Stride);
    FPBits = Bits;
}

void TDIBSharedImage::AllocPixels(int32_t W, int32_t H)
{
    // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    SetSizeInfo(W, H, (int64_t(W) * FBitCount + 31) / 32 * 4);
    if (FCompressed)
        return;
    FPixels.reset(new uint8_t[size_t(FSize)]);
    FPBits = FPixels.get();
    if (!FMemoryImage) {
        // A section: the pixels stay in this memory, reachable through the store's DC too.
        FDC = CreateSurfaceDC(Surface());
        FHandle = this;
    }
}

TDIBSharedImage* TDIBSharedImage::Make(int32_t W, int32_t H, int32_t BitCount, const TDIBPixelFormat& Format,
                                       const TRGBQuads& ColorTable, bool MemoryImage, bool Compressed)
{
    // Held by a unique_ptr so that a size refused by SetSizeInfo or a failed allocation frees the
    // half-built store; release then hands the first reference to the caller.
    std::unique_ptr<TDIBSharedImage> Image(new TDIBSharedImage);
    Image->InitImage(BitCount, Format, ColorTable, MemoryImage, Compressed);
    Image->AllocPixels(W, H);
    return Image.release();
}

TDIBSharedImage* TDIBSharedImage::MakeOver(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride)
{
    std::unique_ptr<TDIBSharedImage> Image(new TDIBSharedImage);
    Image->InitImage(32, PixelFormatFromCounts(8, 8, 8), TRGBQuads{}, true, false);
    Image->PointAt(Bits, W, H, Stride);
    Image->FBorrowed = true;
    return Image.release();
}

TDIBSharedImage* TDIBSharedImage::MakeCompressed(int32_t W, int32_t H, int32_t BitCount, const TRGBQuads& ColorTable,
                                                 const uint8_t* Data, int32_t Size)
{
    std::unique_ptr<TDIBSharedImage> Image(new TDIBSharedImage);
    Image->InitImage(BitCount, PixelFormatFromCounts(8, 8, 8), ColorTable, true, true);
    // Records the picture's size and refuses one whose expanded pixels would pass the limit; FSize
    // is then replaced by the length of the RLE data.
    Image->AllocPixels(W, H);
    Image->FSize = std::max(Size, 0);
    Image->FPixels.reset(new uint8_t[size_t(Image->FSize)]);
    Image->FPBits = Image->FPixels.get();
    if (Image->FSize)
        std::memcpy(Image->FPBits, Data, size_t(Image->FSize));
    PutLE32(Image->FBitmapInfo.data() + 8, uint32_t(H)); // RLE rows run bottom-up
    PutLE32(Image->FBitmapInfo.data() + 20, uint32_t(Image->FSize));
    return Image.release();
}

TDIBSharedImage* TDIBSharedImage::Copy(bool MemoryImage) const
{
    // RLE data is copied unexpanded, and the copy stays a memory image even if MemoryImage is
    // false.
    if (FCompressed)
        return MakeCompressed(FWidth, FHeight, FBitCount, FColorTable, FPBits, FSize);
    TDIBSharedImage* Image = Make(FWidth, FHeight, FBitCount, FPixelFormat, FColorTable, MemoryImage, false);
    if (FPBits && Image->FPBits)
        std::memcpy(Image->FPBits, FPBits, size_t(FSize));
    return Image;
}

TDIBSharedImage& EmptyDIBImage()
{
    // Created on first use with a reference of its own, so no bitmap ever frees it.
    static TDIBSharedImage* const Empty = [] {
        auto* Image = new TDIBSharedImage;
        Image->FPixelFormat = PixelFormatFromCounts(8, 8, 8);
        return Image;
    }();
    return *Empty;
}

// Bitmaps.

TDIB::TDIB() : PixelFormat(PixelFormatFromCounts(8, 8, 8)), FImage(&EmptyDIBImage())
{
    FImage->Reference();
    SyncFromImage();
}

TDIB::TDIB(int32_t SetWidth, int32_t SetHeight, int32_t SetBitCount, bool SetMemory) : TDIB()
{
    PPI = 0;
    SetImage(TDIBSharedImage::Make(std::max(SetWidth, 1), std::max(SetHeight, 1), SetBitCount, PixelFormat,
                                   TRGBQuads{}, SetMemory, false));
    FImage->Release(); // SetImage took its own reference
    PaletteModified = true;
}

TDIB::TDIB(const TDIB& DIB, bool CopyContent) : TDIB(DIB.FWidth, DIB.FHeight, DIB.FBitCount, DIB.FImage->FMemoryImage)
{
    if (CopyContent)
        DIB.DrawPart(*this, 0, 0, TRect{0, 0, DIB.FWidth, DIB.FHeight});
}

TDIB::~TDIB()
{
    Agg2D_Free();
    FImage->Release();
}

void TDIB::SetImage(TDIBSharedImage* Image)
{
    if (Image == FImage)
        return;
    Image->Reference();
    FImage->Release();
    FImage = Image;
    SyncFromImage();
}

void TDIB::BorrowPixels(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride)
{
    // The same pixels again (a window's back buffer, paint after paint): the bitmap is set up
    // over them already and only its clip starts afresh.
    if (FImage->FBorrowed && FImage->FPBits == Bits && FWidth == W && FHeight == H && FWidthBytes == Stride) {
        NoClipR();
        if (FCanvas)
            FCanvas->Handle = FImage->FDC;
        return;
    }
    // The store is moved in place just when this bitmap is its one holder; another bitmap sharing
    // it would keep stale copies of the pointer and the size.
    if (FImage->FBorrowed && FImage->RefCount() == 1) {
        FImage->PointAt(Bits, W, H, Stride);
        SyncFromImage();
        return;
    }
    SetImage(TDIBSharedImage::MakeOver(Bits, W, H, Stride));
    FImage->Release(); // SetImage took its own reference
}

void TDIB::SyncFromImage()
{
    FWidth = FImage->FWidth;
    FHeight = FImage->FHeight;
    FWidthBytes = FImage->FWidthBytes;
    FBitCount = FImage->FBitCount;
    FByteCount = FBitCount / 8;
    PixelFormat = FImage->FPixelFormat;
    UpdatePBits();
    SetPixelMode(FPixelMode);
    Agg2D_Attach();
    NoClipR();
    if (FCanvas)
        FCanvas->Handle = FImage->FDC;
}

void TDIB::UpdatePBits()
{
    // Points at the origin's pixel: with origin (2, 3), stride 400 and 4 bytes a pixel the offset
    // is 3 * 400 + 2 * 4 = 1208. RLE data has no pixel addresses, so FPBits is null then.
    FPBits = FImage->FPBits && !FImage->FCompressed ? FImage->FPBits + FOrgP.Y * FWidthBytes + int64_t(FOrgP.X) * FByteCount : nullptr;
}

void TDIB::SetSize(int32_t AWidth, int32_t AHeight, int32_t ABitCount)
{
    const TDIBPixelFormat& Now = FImage->FPixelFormat;
    // The masks are compared too, because PixelFormat may have been changed for the next store:
    // the same size with other masks still makes a new one.
    if (AWidth == FWidth && AHeight == FHeight && ABitCount == FBitCount && Now.RBitMask == PixelFormat.RBitMask &&
        Now.GBitMask == PixelFormat.GBitMask && Now.BBitMask == PixelFormat.BBitMask)
        return;
    if (AWidth <= 0 || AHeight <= 0) {
        Clear();
        return;
    }
    // Made first: when making fails the bitmap keeps its store.
    TDIBSharedImage* Image =
        TDIBSharedImage::Make(AWidth, AHeight, ABitCount, PixelFormat, FImage->FColorTable, FImage->FMemoryImage, false);
    SetImage(Image);
    Image->Release();
    PaletteModified = true;
}

void TDIB::Resize(int32_t AWidth, int32_t AHeight)
{
    const TDIB Old(*this, true);
    SetSize(AWidth, AHeight, Old.FBitCount);
    // Old has pixels of its own, so they outlive the store that SetSize let go. When the bitmap
    // grows, the area beyond the old picture stays undefined.
    Old.DrawPart(*this, 0, 0, Old.GetRect());
}

// An empty bitmap has no height or bit count to keep, so it starts with 1 row and 8 bits.
void TDIB::SetWidth(int32_t Value)
{
    if (Value <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(Value, std::max(FHeight, 1), 8);
    else
        SetSize(Value, FHeight, FBitCount);
}

void TDIB::SetHeight(int32_t Value)
{
    if (Value <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(std::max(FWidth, 1), Value, 8);
    else
        SetSize(FWidth, Value, FBitCount);
}

void TDIB::Clear()
{
    SetImage(&EmptyDIBImage());
    Changed();
}

void TDIB::PrepareWrite(bool KeepMemory)
{
    // A store of the wanted kind with one holder and no RLE data is written in place; otherwise a
    // copy is attached, so that other holders keep their pixels unchanged.
    if (FImage->RefCount() <= 1 && !FImage->FCompressed && FImage->FMemoryImage == KeepMemory)
        return;
    AttachNewImage(FImage->CopyExpanded(FImage->FMemoryImage && KeepMemory));
}

void TDIB::AttachNewImage(TDIBSharedImage* Image)
{
    // SetImage comes first: it lifts the count from 1 to 2 and Release brings it back to 1, while
    // releasing first would free the store.
    SetImage(Image);
    Image->Release();
}
