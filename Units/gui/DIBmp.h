#pragma once
// The drawing surface of the GUI: a bitmap over a reference-counted pixel store that several
// bitmaps can share. Rows are stored top-down with a stride padded to 4 bytes; 32-bit pixels are
// the bytes blue, green, red, alpha (0xAARRGGBB read as a number), alpha premultiplied; drawing
// opacities run 0..256, 256 being opaque.
//
// Defined in: DIBmp.cpp (pixel formats, stores, sizing), DIBmp_Pixels.cpp (pixel routines and
// modes, the segment weight table), DIBmp_Clip.cpp (clip rectangle, origin, rectangle copies,
// growing and cropping), DIBmp_Fills.cpp (rectangle fills, frames, gradients, patterns),
// DIBmp_Stores.cpp (store kinds, canvas, assignment, painting, bit-count changes),
// DIBmp_Palettes.cpp (colour tables and the shared palettes), DIBmp_RLE.cpp (RLE expansion),
// DIBmp_Blend.cpp (alpha blending, compositing), DIBmp_Strips.cpp (image strips), DIBmp_TempPool.cpp
// (temporary bitmaps), DIBmp_Filters.cpp (lightening, alpha conversion, shadow, blurs),
// DIBmp_Files.cpp (BMP streams and files, TGA, the clipboard form), DIBmp_Pictures.cpp (PNG
// files, other picture files, the picture-format registrations), DIBmp_AGG.cpp (the vector canvas
// and its gradients), DIBmp_RoundRects.cpp (rounded rectangles), DIBmp_ButtonPath.cpp (button
// outlines on the canvas), DIBmp_Text.cpp (text). Bitmap lists are in BmpLists.h. The row kernels
// are in DIBKernels.h.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/win/Clipboard.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/WinTypes.h"

class TQuickFont;

struct TDIBPixelFormat {
    uint32_t RBitMask, GBitMask, BBitMask;
    uint32_t RBitCount, GBitCount, BBitCount;
    uint32_t RShift, GShift, BShift;
    uint32_t RBitCount2, GBitCount2, BBitCount2;
};
TDIBPixelFormat PixelFormatFromCounts(uint32_t R, uint32_t G, uint32_t B);
TDIBPixelFormat PixelFormatFromMasks(uint32_t RMask, uint32_t GMask, uint32_t BMask);
// Consecutive set bits from the lowest set one (bits 0..30).
uint32_t MaskBitCount(uint32_t Mask);
uint32_t PackRGB(const TDIBPixelFormat& Format, uint32_t r, uint32_t g, uint32_t b);
void UnpackRGB(const TDIBPixelFormat& Format, uint32_t v, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t SwapRB(uint32_t C); // swaps the first and third byte
// A TColor as an opaque pixel colour.
inline uint32_t OpaqueFromTColor(uint32_t Color) { return SwapRB(Color) | 0xFF000000; }

// The platform's alpha blend of W x H pixels from (SX, SY) of Source to (X, Y) of Dest's surface
// (24 or 32 bits), clipped to both and to Dest's clip box: constant opacity Alpha (0..255) and,
// when PerPixel, the source's premultiplied alpha.
void AlphaBlendToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SX,
                    int32_t SY, int32_t Alpha, bool PerPixel);

// Colour tables: 256 entries of the bytes blue, green, red, reserved.
using TRGBQuads = std::array<uint32_t, 256>;
void PaletteEntriesToRGBQuads(const uint32_t* Entries, TRGBQuads& Quads);
void RGBQuadsToPaletteEntries(const TRGBQuads& Quads, uint32_t* Entries);

// Every entry i: red, green and blue from R, G and B bits of i (red highest), spread to 0..255.
void BuildUniformPalette(TRGBQuads& Table, int32_t R, int32_t G, int32_t B);
// The first entry of the Count nearest to the 0x00RRGGBB colour (squared distance).
int32_t NearestColorIndex(const TRGBQuads& Table, int32_t Count, uint32_t Color);

// A palette handle: a token of the palette manager for one shared colour table.
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

// Shares palettes between stores with byte-equal colour tables (GUI thread only).
class TPaletteManager {
public:
    ~TPaletteManager();
    // One more reference to the palette of the first Count entries, made when none has them.
    HPALETTE CreatePalette(const TRGBQuads& Table, int32_t Count);
    // Drops one reference (the palette goes with the last) and clears Palette.
    void DeletePalette(HPALETTE& Palette);
    // The 256 entries of a palette handle, as 0x00BBGGRR palette entries; false for no palette.
    bool GetPaletteEntries(HPALETTE Palette, uint32_t* Entries) const;
    int32_t Count() const { return int32_t(FList.size()); }

private:
    struct TPaletteItem {
        int32_t ID = 0;
        int32_t RefCount = 0;
        TRGBQuads ColorTable{};
        int32_t ColorTableCount = 0;
        HPALETTE Palette() { return reinterpret_cast<HPALETTE>(this); }
    };
    std::vector<std::unique_ptr<TPaletteItem>> FList;
};
TPaletteManager& PaletteManager();

// Expands BMP RLE8 or RLE4 data (rows bottom-up) into a cleared top-down W x H image of 8 or
// 4 bits: writes only inside the image and stops where the data ends.
void ExpandRLE(const uint8_t* Data, int64_t Size, int32_t BitCount, uint8_t* Dst, int32_t W, int32_t H,
               int64_t Stride);

constexpr uint32_t clNone = 0x1FFFFFFF;
// The most bytes a bitmap's pixel store may take.
constexpr int64_t MaxStoreBytes = INT32_MAX;

enum TPixelMode : uint8_t { PM_Normal, PM_Add, PM_Sub, PM_ColPlane, PM_Mul };

// Coverage 0..256 to opacity: row r holds round(256 x (n / 256)^e), e = 1, 5/6, 2/3, 1/2.
using TSegWeight = int32_t;
extern const std::array<std::array<int32_t, 257>, 4> SegWeights;

template <typename T> struct TPointA {
    T X, Y;
};
using TWarpQuad = std::array<TPointA<double>, 4>;
using PWarpQuad = const TWarpQuad*;

template <typename T> struct TRectA {
    T Left, Top, Right, Bottom;
};

enum TGGCFlag : uint32_t {
    GGC_LargeSteps = 1,
    GGC_HardSteps = 2,
    GGC_SmoothSteps = 4,
    GGC_SmoothCenter = 8,
    GGC_Groove = 16,
    GGC_Alt = 32
};
using TGGCFlags = uint32_t;

enum TFillRectVGradFlag : uint32_t { FRVG_Alt = 1, FRVG_AltCurve = 2, FRVG_NoDitherOrigin = 4 };
using TFillRectVGradFlags = uint32_t;

enum TAgg2DGradientFlag : uint32_t { GradSmooth = 1, GradAltCurve = 2 };
using TAgg2DGradientFlags = uint32_t;

class TAgg2D;
struct TFrameSpecs;

// Four colour components 0..255; component k holds byte k of a pixel.
struct TFColor {
    float R = 0, G = 0, B = 0, A = 0;
    static TFColor FromPixel(uint32_t C);
    TFColor Add(const TFColor& O) const { return {R + O.R, G + O.G, B + O.B, A + O.A}; }
    TFColor Sub(const TFColor& O) const { return {R - O.R, G - O.G, B - O.B, A - O.A}; }
    TFColor Lighten_Mul(float F) const { return {R * F, G * F, B * F, A * F}; }
    TFColor Lighten_RGB(float V) const { return {R + V, G + V, B + V, A}; }
};

// A pixel store; bitmaps hold references to it and the last one to let go frees it.
class TDIBSharedImage {
public:
    TDIBSharedImage() = default;
    ~TDIBSharedImage();
    TDIBSharedImage(const TDIBSharedImage&) = delete;
    TDIBSharedImage& operator=(const TDIBSharedImage&) = delete;

    // A store of W x H pixels: the info block, the colour table and the pixel memory (not
    // cleared). Stores above 2^31 - 1 bytes raise std::bad_alloc before anything is allocated.
    static TDIBSharedImage* Make(int32_t W, int32_t H, int32_t BitCount, const TDIBPixelFormat& Format,
                                 const TRGBQuads& ColorTable, bool MemoryImage, bool Compressed);
    // A compressed store of W x H pixels holding Size bytes of RLE data.
    static TDIBSharedImage* MakeCompressed(int32_t W, int32_t H, int32_t BitCount, const TRGBQuads& ColorTable,
                                           const uint8_t* Data, int32_t Size);
    // A 32-bit memory store over W x H pixels owned elsewhere, Stride bytes a row; it never
    // frees them, and their owner keeps them alive while the store is in use.
    static TDIBSharedImage* MakeOver(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride);
    // A store of the same size, format, table and pixels (or RLE data), a memory image or not as asked.
    TDIBSharedImage* Copy(bool MemoryImage) const;
    // The same, with RLE data expanded.
    TDIBSharedImage* CopyExpanded(bool MemoryImage) const;
    void SetColorTable(const TRGBQuads& Table);
    // The shared palette of the used table entries; none without a table.
    HPALETTE GetPaletteHandle();
    TDCSurface Surface() const; // the pixels as a device context sees them

    void Reference() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release(); // frees the store with the last reference
    int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }

    int32_t FBitCount = 0;
    std::vector<uint8_t> FBitmapInfo; // header, 16-bit masks, the used table entries
    int32_t FBitmapInfoSize = 0;
    TRGBQuads FColorTable{};
    int32_t FColorTablePos = 40;
    HDC FDC = nullptr; // the memory device context of a section store
    HANDLE FHandle = nullptr; // a section's token
    HPALETTE FPalette = nullptr;
    int32_t FPaletteCount = 0;
    uint8_t* FPBits = nullptr;
    TDIBPixelFormat FPixelFormat{};
    int32_t FSize = 0;
    int64_t FWidthBytes = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FChangePalette = false;
    bool FCompressed = false;
    bool FMemoryImage = true;

private:
    void InitImage(int32_t BitCount, const TDIBPixelFormat& Format, const TRGBQuads& ColorTable, bool MemoryImage,
                   bool Compressed);
    void AllocPixels(int32_t W, int32_t H);
    void SetSizeInfo(int32_t W, int32_t H, int64_t Stride);
    void PointAt(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride);

    friend class TDIB;
    bool FBorrowed = false; // the pixels belong to someone else

    std::unique_ptr<uint8_t[]> FPixels;
    std::atomic<int32_t> FRefCount{1};
};

// The one store without pixels that every empty bitmap shares.
TDIBSharedImage& EmptyDIBImage();

class TDIB : public TGraphic {
public:
    TDIB();
    // CreateFormatted: its own store of at least 1 x 1 pixels (not cleared), PPI 0.
    TDIB(int32_t SetWidth, int32_t SetHeight, int32_t SetBitCount, bool SetMemory);
    // CreateFrom: the size, bit count and store kind of DIB, with its pixels when CopyContent.
    TDIB(const TDIB& DIB, bool CopyContent);
    ~TDIB() override;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // Size and store.
    // Same size, bit count and masks keep the store; a side <= 0 clears; else a new store
    // whose pixels are undefined.
    void SetSize(int32_t AWidth, int32_t AHeight, int32_t ABitCount);
    void Resize(int32_t AWidth, int32_t AHeight); // keeps the picture, anchored top-left
    void SetWidth(int32_t Value) override;
    void SetHeight(int32_t Value) override;
    void Clear();
    bool GetEmpty() const override { return FImage->FSize == 0; }
    int32_t GetWidth() const override { return FWidth; }
    int32_t GetHeight() const override { return FHeight; }
    void SetImage(TDIBSharedImage* Image);
    // Draws on W x H 32-bit pixels owned elsewhere, Stride bytes a row, until another store is
    // set; a borrowed store held by this bitmap alone is pointed at them again, not remade.
    void BorrowPixels(uint8_t* Bits, int32_t W, int32_t H, int64_t Stride);
    // A private copy of a shared or compressed store, or of one of the other kind.
    void PrepareWrite(bool KeepMemory);
    TDIBSharedImage& Image() const { return *FImage; }

    // Store kinds: a section with a DC and token, plain memory, RLE data expanded.
    void AllocHandle();
    void FreeHandle();
    void Decompress();
    // The canvas on the store's DC (the store becomes a section on first use).
    TCanvas& GetCanvas();
    TCanvas* DirectCanvas() const { return FCanvas.get(); }
    // Another bit count keeping the picture; v <= 0 clears.
    void SetBitCount(int32_t Value);
    void ConvertBitCount(int32_t Value);
    void UpdatePalette(const TRGBQuads& NewPalette);
    HPALETTE GetPalette();
    void SetPalette(HPALETTE Value); // takes the handle's entries and deletes the handle
    // Nil clears; a bitmap shares its store; a picture as its graphic; other graphics are drawn
    // at 24 bits.
    void Assign(const TPersistent& Source) override;
    void Assign(const TPersistent* Source);
    // The top-left pixels 1:1 into Rect, never scaled.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;

    int32_t BitCount() const { return FBitCount; }
    int32_t ByteCount() const { return FByteCount; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t Size() const { return FImage->FSize; }
    int64_t WidthBytes() const { return FWidthBytes; }
    int64_t Pitch() const { return FWidthBytes; }
    int64_t Stride() const { return FWidthBytes; }
    int64_t NextLine() const { return FWidthBytes; }
    const uint8_t* BitmapInfo() const { return FImage->FBitmapInfo.data(); }
    int32_t BitmapInfoSize() const { return FImage->FBitmapInfoSize; }
    const TRGBQuads& ColorTable() const { return FImage->FColorTable; }
    int32_t PaletteCount() const { return FImage->FPaletteCount; }
    const TDIBPixelFormat* NowPixelFormat() const { return &FImage->FPixelFormat; }
    HDC CanvasDC() const { return FImage->FDC; }
    HANDLE Handle() const { return FImage->FHandle; }
    uint8_t* PBits_Direct() const { return FPBits; }
    uint8_t* PBits() const { return FPBits; }
    uint8_t* TopPBits() const { return FPBits; }
    uint8_t* ImagePBits() const { return FImage->FPBits; }
    uint8_t* GetScanLine(int64_t Y) const { return FPBits + Y * FWidthBytes; }

    // Pixel routines: x and y from the origin, unchecked.
    TPixelMode PixelMode() const { return FPixelMode; }
    void SetPixelMode(TPixelMode Value);
    uint32_t ReadPixel(int64_t x, int64_t y) const { return (this->*FReadPixel)(x, y); }
    void DrawPixel(int64_t x, int64_t y, uint32_t Color) { (this->*FDrawPixel)(x, y, Color); }
    void BlendPixel(int64_t x, int64_t y, uint32_t Color, int32_t Alpha) { (this->*FBlendPixel)(x, y, Color, Alpha); }
    uint8_t* GetPixelP(int64_t y) const { return FPBits + y * FWidthBytes; }
    uint8_t* GetPixelP(int64_t x, int64_t y) const { return GetPixelP(y) + x * FByteCount; }
    uint32_t GetPixelColor(int32_t X, int32_t Y) const; // a TColor, clNone outside

    uint32_t ReadPixel_24(int64_t x, int64_t y) const;
    uint32_t ReadPixel_32(int64_t x, int64_t y) const;
    void DrawPixel_24(int64_t x, int64_t y, uint32_t Color);
    void DrawPixel_32(int64_t x, int64_t y, uint32_t Color);
    void BlendPixel_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void BlendPixel_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void DrawPixel_Add_24(int64_t x, int64_t y, uint32_t Color);
    void DrawPixel_Add_32(int64_t x, int64_t y, uint32_t Color);
    void BlendPixel_Add_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void BlendPixel_Add_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void DrawPixel_Sub_24(int64_t x, int64_t y, uint32_t Color);
    void DrawPixel_Sub_32(int64_t x, int64_t y, uint32_t Color);
    void BlendPixel_Sub_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void BlendPixel_Sub_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);
    void DrawPixel_ColPlane(int64_t x, int64_t y, uint32_t Color);
    void BlendPixel_ColPlane(int64_t x, int64_t y, uint32_t Color, int32_t Alpha);

    // Clip rectangle and origin; results say whether the new clip or result is not empty.
    // Flag 1 also clips the vector canvas (SetClipR) or moves its origin (MoveOrg).
    const TRect& ClipR() const { return FClipR; }
    const TPoint& OrgP() const { return FOrgP; }
    bool SetClipR(const TRect& R, int32_t Flags);
    bool MergeClipR(const TRect& R1, const TRect& R2, int32_t Flags);
    bool MergeClipR(const TRect& R, int32_t Flags) { return MergeClipR(R, FClipR, Flags); }
    bool MergeClipR(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t Flags)
    {
        return MergeClipR(TRect{Left, Top, Right, Bottom}, FClipR, Flags);
    }
    bool IsClipREmpty() const;
    void NoClipR();
    void SaveClipR(TRect& R) const { R = FClipR; }
    bool RestoreClipR(const TRect& R, int32_t Flags) { return SetClipR(R, Flags); }
    bool IntersectClipR(TRect& SourceRect) const { return IntersectClipR(SourceRect, SourceRect); }
    bool IntersectClipR(const TRect& SourceRect, TRect& DestRect) const;
    bool RectInClipR(const TRect& R) const;
    bool ClipRInRect(const TRect& R) const;
    // Clips a copy of SourceRect (in this bitmap) to (DestX, DestY) of DestDIB: against the
    // destination's clip rectangle and against this bitmap's store.
    bool ClipDestPointSourceRect(const TDIB& DestDIB, int32_t& DestX, int32_t& DestY, TRect& SourceRect) const;
    TRect GetRect() const { return {0, 0, FWidth, FHeight}; }
    void MoveOrg(int32_t x, int32_t y, int32_t Flags);
    void SetDitherOrigin(int32_t x, int32_t y)
    {
        DitherX = uint8_t(x);
        DitherY = uint8_t(y);
    }
    void ResetDitherOrigin() { DitherX = DitherY = 0; }

    // Rectangle copies, SourceRect from this bitmap's origin, the point from the destination's.
    void DrawPart(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect) const;
    void DrawPart(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& SourceRect) const;
    void DrawPartWH(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& XYWH) const;
    void DrawPartWH(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& XYWH) const;
    void DrawPart_Managed(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Flags) const;
    // The source rectangle with a border of its edge pixels (Mode <> 0) or of zeros around it;
    // nothing when the block does not fit either bitmap.
    void CopyPartWithBorder(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, const TRect& Border,
                            int32_t Mode) const;
    void Inflate(TRect Ofs, int32_t Mode, uint32_t Color);
    void Border(const TRect& Ofs, int32_t Mode, uint32_t Color);
    bool IsRowEmpty(int32_t y) const;
    bool IsColEmpty(int32_t x) const;
    void AutoShrink(int32_t Flags);

    // Blending (DIBmp_Blend.cpp), clipped like DrawPart. AlphaBlend: constant opacity
    // min(Alpha, 255) / 255, over; across bit counts and onto a DC as the platform's alpha blend
    // (with the source's own alpha when it has 32 bits, onto a DC only for Alpha >= 0).
    void AlphaBlend(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const;
    void AlphaBlend(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const;
    // 32 bits only: premultiplied over at Alpha >= 256, the source scaled by Alpha / 256 first
    // below, a cross-fade by -Alpha / 256 that ignores the source's alpha when negative.
    void AlphaBlend_Alt(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const;
    // Porter-Duff Mode (0 over, 1 in, 2 out, 3 atop, 4 xor, 5 plus) of this bitmap at SourceAlpha
    // and an intermediate image at IntAlpha (0..255) into the destination.
    void Composite(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Mode,
                   int32_t Alpha) const;
    void Composite(const TDIB& IntDIB, int32_t IntX, int32_t IntY, TDIB& DestDIB, int32_t DestX, int32_t DestY,
                   const TRect& SourceRect, int32_t Mode, int32_t SourceAlpha, int32_t IntAlpha) const;

    // Resampling (DIBmp_Stretch.cpp), IPMethod 1 nearest, 2 linear, 4 cubic, 8 supersampling,
    // 16 Lanczos; 0x10000 pads the source with 3 transparent pixels, 0x20000 alone with 3 copies
    // of its edge; 0x40000000 blends partly covered edge pixels. Rectangles leaving their store
    // draw nothing. StretchEx maps destination = source x factor + shift from the rectangles'
    // corners.
    void Stretch(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, int32_t IPMethod) const;
    void StretchEx(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, double XFactor, double YFactor,
                   double XShift, double YShift, int32_t IPMethod) const;
    // Rescale this bitmap (strips image by image). SetFlags 1 nearest, 2 Lanczos even when
    // shrinking, 4 keeps the factors as given; 0x10000/0x20000 pad.
    void QuickStretch(double SetValue, int32_t SetFlags) { QuickStretchXY(SetValue, SetValue, SetFlags); }
    void QuickStretchXY(double SetValueX, double SetValueY, int32_t SetFlags);
    void QuickStretch_PPI(int32_t SetValue, int32_t SetFlags);
    // 32 bits: SourceRect's pixels mapped so that SourceQuad lands on DestQuad (coordinates as the
    // rectangles'), written only inside DestRect clipped to the destination's store.
    void WarpAffineQuad(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad,
                        PWarpQuad DestQuad, int32_t IPMethod) const;
    void WarpPerspectiveQuad(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad,
                             PWarpQuad DestQuad, int32_t IPMethod) const;

    // Whole-image filters (DIBmp_Filters.cpp). The Lighten group clips to ClipR; the others
    // take their rectangle as given, cut to the store. The blurs do nothing unless
    // R.Left + 2 x Anchor.X + MaskSize.X and R.Top + 2 x Anchor.Y + MaskSize.Y stay within the
    // bitmap; they replace the pixels whose Anchor-placed box lies inside R.
    void Lighten_Mul(const TRect& R, float Mul);
    void Lighten_Add(const TRect& R, int32_t Value); // Value -255..255, saturating
    void Lighten_RGBAdd(const TRect& R, uint32_t Color, uint32_t Center); // adds Color - Center per byte
    // The alpha bytes of a 32-bit source into this 8-bit mask, or a mask into this 32-bit bitmap
    // as black with that coverage, over the size both have.
    void RGBAToAlpha(const TDIB& SourceDIB);
    void AlphaToRGBA(const TDIB& SourceDIB);
    void AlphaPreMul(const TRect& R);
    void AlphaPreMul_Invert(const TRect& R);
    void ConvertTo24Bit();
    // A soft black shadow of the picture's alpha (Size > 0: Size 3 x 3 passes, < 0: one box of
    // 2|Size| + 1), Opacity in sixteenths, (XOfs, YOfs) right and down; grows |Size| each side.
    void Shadow(int32_t Size, int32_t Opacity, int32_t XOfs, int32_t YOfs);
    void BlurRect(const TRect& R, TPoint MaskSize, TPoint Anchor);
    void BlurRect_8(const TRect& R, TPoint MaskSize, TPoint Anchor);
    // A centred box blur of the clipped R into DestDIB, outside pixels by Mode (0 zeros, 1 edges).
    void BlurRectWithBorder(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& R, TPoint MaskSize,
                            int32_t Mode) const;
    // Integer filter of 32-bit pixels: Mask holds MaskSize.X x MaskSize.Y weights row by row,
    // applied in reverse order, the sums divided by Divisor.
    void FilterRect(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& R, TPoint MaskSize, TPoint Anchor,
                    const int32_t* Mask, int32_t Divisor) const;
    // A round blur of fractional size over the clipped R, its edges against their own pixels.
    void BlurRectEx_Safe(const TRect& R, TPointA<float> MaskSize);

    // Files, streams and the clipboard (DIBmp_Files.cpp, DIBmp_Pictures.cpp). Bad BMP or TGA
    // data raise EInvalidGraphic "DIB is invalid"; a BMP load keeps the store then, a TGA load
    // has cleared it. Files are chosen by extension: BMP and DIB, PNG, TGA, else any registered
    // picture kind; saves are PNG for ".png" and BMP otherwise, through a temporary file.
    void LoadFromFile(const std::u16string& Filename) override;
    void SaveToFile(const std::u16string& Filename);
    // A BMP file image; nothing read leaves the bitmap, an empty bitmap writes nothing.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream);
    // The info block and pixels without the file header (the clipboard form).
    void ReadData(TStream& Stream);
    void WriteData(TStream& Stream);
    void LoadFromTGAFile(const std::u16string& Filename);
    // 8-bit RGBA files become 32 bits (premultiplied while PremulAlpha), other kinds 24 bits;
    // PPI from the physical-size chunk, at least 96.
    void LoadFromPNGFile(const std::u16string& Filename);
    // Colour only; Flags 1 stores without compression.
    void SaveToPNGFile(const std::u16string& FileName, int32_t Flags);
    void LoadFromPictureFile(const std::u16string& Filename);
    void LoadFromClipboardFormat(uint16_t AFormat, HGLOBAL AData, HPALETTE APalette);
    // A new zero-initialised block with WriteData's bytes, owned by the receiver (std::bad_alloc
    // when none can be had).
    void SaveToClipboardFormat(uint16_t& AFormat, HGLOBAL& AData, HPALETTE& APalette);

    // Text in a font (DIBmp_Text.cpp), rasterised by the font cache straight into the pixels
    // of the clip rectangle; 32-bit bitmaps only, others are only measured. Color is a pixel
    // colour, Alpha 0..256 (up to 272 strengthens thin strokes). Format bits: 0x40000 clips to
    // R; 0x100000 or 0x200000 only measure into R (0x200000 alone: not moved by the font's
    // YOffset); the others go to the font cache unchanged.
    void DrawText(TQuickFont& Font, const std::u16string& s, TRectA<double>& R, uint32_t Format, uint32_t Color,
                  int32_t Alpha);
    void DrawText(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color, int32_t Alpha);
    // At a point, anchored by Format bits 0..1 (0 left, 1 right, 2 centre) and 3..5 (0 and 8
    // top, 16 bottom, 24 middle).
    void DrawText(TQuickFont& Font, const std::u16string& s, double x, double y, uint32_t Format, uint32_t Color,
                  int32_t Alpha);
    // Reading upwards inside R.
    void DrawText_Rot(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color,
                      int32_t Alpha);
    // Turns this bitmap into a picture of the text over its soft shadow; R gets the picture's
    // rectangle before its one-pixel margin is cut.
    void DrawText_Shadow(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color,
                         uint32_t ShadowColor, int32_t Alpha, float ShadowDepth);

    // Gives a bitmap of GetTempDIB back to the pool.
    void ReleaseTempDIB();

    // Fills; each clips to the clip rectangle first.
    void FillRect(const TRect& R, uint32_t Color, int32_t Alpha);
    void DrawRect(const TRect& R, uint32_t Color, int32_t Alpha, int32_t w);
    void FramedRect(const TRect& R, uint32_t FrameColor, uint32_t FillColor, int32_t Alpha, int32_t w);
    void Frame3D(const TRect& R, uint32_t TLColor, uint32_t BRColor, int32_t Alpha);
    void FillOutsideRect(const TRect& R, uint32_t Color, int32_t Alpha);
    void FillRect_A(const TRectA<float>& R, uint32_t Color, int32_t Alpha, TSegWeight Weight);
    void FillRectVGrad(const TRect& R, uint32_t Color1, uint32_t Color2, int32_t Alpha, TFillRectVGradFlags Flags);
    void FillRow_Dithered(const TRect& R, const TFColor& Color, int32_t Alpha);
    void FillRect_Pattern(const TRect& R, uint32_t Color1, uint32_t Color2, uint32_t Color3, int32_t Pattern);
    void DrawPixel_Safe(int32_t x, int32_t y, uint32_t Color);
    void ForceAlpha(const TRect& R);

    // Anti-aliased primitives with sub-pixel coordinates; pixel (i, j) is sampled at (i, j).
    // Each clips to the clip rectangle and draws on 24- and 32-bit bitmaps only. The _SA forms
    // draw once per colour byte, a third of a pixel apart, and leave the mode at PM_Normal.
    // Waveform columns (DIBmp_VSegments.cpp, with TVSegY in DIBVSegY.h).
    void DrawVSegment(float x, float XSkew, float y1, float y2, uint32_t Color, TSegWeight Weight, int32_t Alpha,
                      int32_t ConnectMode);
    void FillVSegment_GradUp(int32_t x, float y1, float y2, int32_t y3, uint32_t Color, TSegWeight Weight,
                             int32_t Alpha);
    void FillVSegment_GradUpDown(int32_t x, float yMax1, float yMax2, float yMin1, float yMin2, uint32_t Color,
                                 TSegWeight Weight, int32_t Alpha);
    // Thick lines with round or pulled-in ends, Alpha 0..1 (DIBmp_Lines.cpp).
    void DrawLineEx_A(float x1, float y1, float x2, float y2, float d, uint32_t Color, uint32_t Caps, float Alpha);
    void DrawLineEx_SA(float x1, float y1, float x2, float y2, float d, uint32_t Color, uint32_t Caps, float Alpha);
    // Discs (d1 <= 1) and rings between radii d1 and d2 (DIBmp_Circles.cpp).
    void DrawCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha);
    void DrawCircle_SA(float x, float y, float d1, float d2, uint32_t Color, float Alpha);
    // Radial light fields (DIBmp_Glows.cpp).
    void DrawGlowCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha, float Tension);
    void DrawInvGlowCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha, bool Squared);
    void DrawAspectGlowCircle_A(float x, float y, float d2, float a, uint32_t Color, float Alpha, float Tension);
    // Rounded rectangles (DIBmp_RoundRects.cpp): corner radius d limited to half the smaller
    // side, the Border flags saying which corners are rounded (the others square).
    void FillRoundedRect_A(const TRect& R, int32_t d, uint32_t Color, int32_t Alpha, bool BorderTL, bool BorderTR,
                           bool BorderBL, bool BorderBR);
    // The outline w wide.
    void DrawRoundedRect_A(const TRect& R, int32_t d, int32_t w, uint32_t Color, int32_t Alpha, bool BorderTL,
                           bool BorderTR, bool BorderBL, bool BorderBR);
    // The outline w wide from Color1 at the top to Color2 at the bottom, all corners rounded.
    void DrawRoundedRectVGrad_A(const TRect& R, int32_t d, int32_t w, uint32_t Color1, uint32_t Color2,
                                int32_t Alpha);
    // Replaces the canvas's path by the closed outline of a button frame (DIBmp_ButtonPath.cpp,
    // TFrameSpecs in FrameSpecs.h); draws nothing.
    void CreateButtonPath(const TFrameSpecs& Frame);
    // Faces shaded by angle, bands with an angular gap, pie masks (DIBmp_KnobFaces.cpp).
    void DrawGlowGradientCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha, int32_t NumSteps,
                                  TGGCFlags Flags, float Angle, float GrooveSize, float GrooveDepth, float AlphaOfs);
    void DrawCircleEx_A(float x1, float y1, float d1, float a1, float x2, float y2, float d2, float a2, float sa,
                        float ea, float cx1, float cy1, uint32_t Color, float Alpha);
    void DrawRectCircle_A(float x1, float y1, float sa, float ea, uint32_t Color, float Alpha);

    // The vector canvas (DIBmp_AGG.cpp), made on first use by Agg2D; DirectAgg2D makes none. It
    // draws on 32-bit stores only, in origin-relative coordinates, clipped to ClipR.
    // Without the renderer's factory Agg2D raises Exception.
    TAgg2D& Agg2D();
    TAgg2D* DirectAgg2D() const { return FAgg2D; }
    void Agg2D_Create();
    void Agg2D_Attach();
    void Agg2D_Free();
    void Agg2D_ResetTransform();
    // Zoom or turn (radians) around the centre, then shift by the offsets.
    void Agg2D_Scale(float CenterX, float CenterY, float ZoomX, float ZoomY, float OfsX, float OfsY);
    void Agg2D_Rotate(float CenterX, float CenterY, float Angle, float OfsX, float OfsY);
    // Gradient colours (pixel colours) into the fill's buffer (Fill 1) or the line's (0).
    void Agg2D_Gradient(uint32_t Color1, uint32_t Color2, float Tension, TAgg2DGradientFlags Flags, uint32_t Fill);
    void Agg2D_3xGradient(uint32_t Color1, uint32_t Color2, uint32_t Color3, int32_t MidPoint, float Tension1,
                          float Tension2, TAgg2DGradientFlags Flags, uint32_t Fill);
    void Agg2D_LightenGradient(uint32_t Color, float Light1, float Light2, float Tension, TAgg2DGradientFlags Flags,
                               uint32_t Fill);
    void Agg2D_GlowGradient(uint32_t Color, float Light1, float Light2, int32_t MidPoint, float Tension,
                            uint32_t Fill);
    // A disc in the fill colour ringed by BorderSize in the line colour.
    void Agg2D_OutlinedCircle(double x, double y, double Radius, double BorderSize);

    TDIBPixelFormat PixelFormat; // the format the next SetSize gives a new store
    int32_t PPI = 96;
    bool PremulAlpha = true;
    int32_t PixelMode_ColPlane = 0; // the byte that PM_ColPlane writes
    uint8_t DitherX = 0, DitherY = 0;
    TPoint DrawOfs;
    int32_t DitherMode = 0;

private:
    void SaveBMPFile(const std::u16string& Filename);
    void Warp(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad, PWarpQuad DestQuad,
              int32_t IPMethod, bool Perspective) const;
    friend TDIB* GetTempDIB(int32_t SetWidth, int32_t SetHeight, bool SetMemory);
    void SyncFromImage();
    void AttachNewImage(TDIBSharedImage* Image); // attaches a store just made and drops our reference
    void ConvertToDirectColor(const TDIB& Old);
    void CopyIndices(const TDIB& Old);
    void MapToTable(const TDIB& Old);
    void UpdatePBits();
    // One row of the dithered fill at y with the row's colour; x0..x1 already clipped.
    void FillDitheredRow(int32_t y, int32_t x0, int32_t x1, const TFColor& Color, float Scale, int32_t Alpha);

    TDIBSharedImage* FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TAgg2D* FAgg2D = nullptr;
    uint8_t* FPBits = nullptr;
    TPoint FOrgP;
    int32_t FBitCount = 0;
    int32_t FByteCount = 0;
    int64_t FWidthBytes = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TPixelMode FPixelMode = PM_Normal;
    TRect FClipR;
    uint32_t (TDIB::*FReadPixel)(int64_t, int64_t) const = &TDIB::ReadPixel_32;
    void (TDIB::*FDrawPixel)(int64_t, int64_t, uint32_t) = &TDIB::DrawPixel_32;
    void (TDIB::*FBlendPixel)(int64_t, int64_t, uint32_t, int32_t) = &TDIB::BlendPixel_32;
};

// A 32-bit scratch bitmap of the pool, at least the size (sides below 1 count as 1), clipped to
// (0, 0, SetWidth, SetHeight); a section when SetMemory is false. Give it back with ReleaseTempDIB
// before the paint ends.
TDIB* GetTempDIB(int32_t SetWidth, int32_t SetHeight, bool SetMemory);
// Frees the pool with its bitmaps (none may be in use).
void EmptyTempDIBPool();
int32_t TempDIBPoolCount();

enum TDIBmpDrawMode : uint8_t { dmNormal, dmTransparent, dmBlend, dmAlphaBlend };

// An image strip: pictures side by side, ILCount of them, or of width -ILCount when ILCount <= 0.
class TDIBmp : public TDIB {
public:
    TDIBmp() = default;
    TDIBmp(int32_t SetWidth, int32_t SetHeight, int32_t SetBitCount, bool SetMemory)
        : TDIB(SetWidth, SetHeight, SetBitCount, SetMemory)
    {
    }
    using TDIB::Assign;
    // From another strip its image count and draw mode come too.
    void Assign(const TPersistent& Source) override;

    int32_t ILCount() const { return FILCount; }
    void SetILCount(int32_t Value);
    TDIBmpDrawMode DrawMode = dmNormal;
    int32_t ILWidth() const;
    int32_t ILTotal() const;
    // Image ILIndex, or the image at pixel -ILIndex when ILIndex <= 0; as (x, y, w, h) or a rectangle.
    TRect ILGetRectWH(int32_t ILIndex) const;
    TRect ILGetRect(int32_t ILIndex) const;
    void ILDraw(TDIB& DestDIB, int32_t DestX, int32_t DestY, int32_t ILIndex) const;

    // Drawn by the draw mode: dmAlphaBlend strips of 32 bits blend, everything else copies.
    void DrawPart_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect) const;
    void DrawPartWH_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& XYWH) const;
    void DrawPartWH_FX(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& XYWH) const;
    void ILDraw_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, int32_t ILIndex) const;

    // The table index of a TColor: the first equal entry before the last, else the last; 0
    // without a table.
    void SetTransparentColor(uint32_t Value);
    int32_t TransparentColorIndex = 0;

private:
    int32_t FILCount = 1;
};

// The picture kind of device-independent bitmaps, registered for CF_DIB and "dib".
extern const TGraphicClass DIBmpGraphicClass;
