/*
 * Draws rectangles and copies pixels in memory for device contexts, and keeps their clipping and
 * bitmaps. Logical coordinates lose the window origin to become device pixels and gain Device to
 * become surface pixels. System and Clip are kept in device pixels; Refresh combines them into
 * Drawable, cut to the surface, and fills and copies touch only Drawable's rectangles. Hence a
 * change to the surface or either region must be followed by Refresh, while a new window origin
 * needs none. Targets are surfaces of 24 or 32 bits; copy sources may have fewer.
 */
#include "platform/win/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/DCRecords.h"
#include "platform/win/RegionHandles.h"

using namespace wincore;

struct HBRUSH__ {
    explicit HBRUSH__(COLORREF C) : Color(C) {}
    COLORREF Color;
};

void HDC__::Refresh()
{
    // Most DCs clip to rectangles: what they may draw is then found without region work.
    if (System.RectCount() <= 1 && (!HasClip || Clip.RectCount() <= 1)) {
        // A region of at most one rectangle is the same as its box.
        const TRect R = HasClip ? IntersectRects(System.Box(), Clip.Box()) : System.Box();
        Drawable.SetRect(IntersectRects(MovedRect(R, Device.X, Device.Y), {0, 0, Surface.Width, Surface.Height}));
        return;
    }
    // The clip is applied while both regions are in device pixels; the move onto the surface has
    // to come after it.
    Drawable = System;
    if (HasClip)
        Drawable.Intersect(Clip);
    Drawable.Offset(Device.X, Device.Y);
    Drawable.Intersect(TRect{0, 0, Surface.Width, Surface.Height});
}

namespace {

TRect WholeSurface(const TDCSurface& S) { return {0, 0, S.Width, S.Height}; }

int32_t LowBit(uint32_t Mask)
{
    int32_t n = 0;
    while (Mask && !(Mask & 1)) {
        Mask >>= 1;
        ++n;
    }
    return n;
}

// Widens a masked field to 8 bits, its bits repeated below, as displays do.
uint32_t MaskedTo8(uint32_t Value, uint32_t Mask)
{
    if (!Mask)
        return 0;
    const int32_t Shift = LowBit(Mask);
    int32_t Bits = 0;
    for (uint32_t m = Mask >> Shift; m & 1; m >>= 1)
        ++Bits;
    const uint32_t Field = (Value & Mask) >> Shift;
    if (Bits >= 8)
        return Field >> (Bits - 8);
    // Five bits 10000 become 10000000 and, with the copy shifted by five, 10000100. Have doubles
    // because each pass doubles the filled bits, so a single bit needs three passes, and a full
    // field comes out as 255.
    uint32_t r = Field << (8 - Bits);
    for (int32_t Have = Bits; Have < 8; Have *= 2)
        r |= r >> Have;
    return r & 0xFF;
}

// The pixel at (x, y) as 0xAARRGGBB; sources without alpha give 255.
uint32_t SourcePixel(const TDCSurface& S, int32_t x, int32_t y)
{
    const uint8_t* Row = S.Bits + y * S.Stride;
    switch (S.BitCount) {
    case 1:
    case 4:
    case 8: {
        const int32_t PerByte = 8 / S.BitCount;
        const uint8_t Byte = Row[x / PerByte];
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is in byte 1 with shift 8
        // - 4 * 2 = 0, the low half.
        const int32_t Shift = 8 - S.BitCount * (x % PerByte + 1);
        const uint32_t Index = (Byte >> Shift) & ((1u << S.BitCount) - 1);
        // An indexed surface without a colour table reads as black.
        return 0xFF000000u | (S.ColorTable ? S.ColorTable[Index] & 0xFFFFFF : 0);
    }
    case 16: {
        const uint32_t v = uint32_t(Row[2 * x] | Row[2 * x + 1] << 8);
        return 0xFF000000u | MaskedTo8(v, S.Masks[0]) << 16 | MaskedTo8(v, S.Masks[1]) << 8 | MaskedTo8(v, S.Masks[2]);
    }
    case 24:
        return 0xFF000000u | uint32_t(Row[3 * x + 2]) << 16 | uint32_t(Row[3 * x + 1]) << 8 | Row[3 * x];
    default: {
        uint32_t v;
        std::memcpy(&v, Row + 4 * x, 4);
        return v;
    }
    }
}

// Copies onto the surface within Clip (surface coordinates); (X, Y) and (SX, SY) are surface
// pixels of the destination and the source.
// A premultiplied source pixel over a destination pixel; the destination's bytes in order B, G, R (A).
void BlendOver(uint8_t* D, uint32_t Src, bool WithAlpha)
{
    // The source colour is already multiplied by its alpha, so only the destination is scaled; 127
    // rounds the division. Alpha 0x80 over a byte of 200 keeps (200 * 127 + 127) / 255 = 100 of
    // it. The sum stays within 255 as long as no source colour byte exceeds its alpha.
    const uint32_t Keep = 255 - (Src >> 24);
    for (int i = 0; i < (WithAlpha ? 4 : 3); ++i)
        D[i] = uint8_t(((Src >> (8 * i)) & 0xFF) + (D[i] * Keep + 127) / 255);
}

void Copy(const TDCSurface& D, const TRect& Clip, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& S,
          int32_t SX, int32_t SY, bool Blend = false)
{
    // Clip against the source, then the destination's clip.
    const int32_t L = std::max({Clip.Left, X, X - SX}), T = std::max({Clip.Top, Y, Y - SY});
    // X - SX is the surface column where source column 0 falls: with X = 10 and SX = -3 it is 13,
    // and nothing is drawn left of that.
    const int32_t R = std::min({Clip.Right, X + W, X - SX + S.Width});
    const int32_t B = std::min({Clip.Bottom, Y + H, Y - SY + S.Height});
    if (L >= R || T >= B)
        return;
    // Equal depths allow whole rows to be copied as bytes; blending needs each pixel's alpha.
    const bool SameLayout = S.BitCount == D.BitCount && !Blend;
    for (int32_t y = T; y < B; ++y) {
        uint8_t* Row = D.Bits + y * D.Stride;
        const int32_t sy = y - Y + SY;
        if (SameLayout) {
            const int32_t Bytes = D.BitCount / 8;
            std::memmove(Row + L * Bytes, S.Bits + sy * S.Stride + (L - X + SX) * Bytes, size_t(R - L) * Bytes);
            continue;
        }
        for (int32_t x = L; x < R; ++x) {
            const uint32_t p = SourcePixel(S, x - X + SX, sy);
            if (Blend) {
                BlendOver(Row + x * (D.BitCount / 8), p, D.BitCount == 32);
            } else if (D.BitCount == 32) {
                std::memcpy(Row + 4 * x, &p, 4);
            } else {
                Row[3 * x] = uint8_t(p);
                Row[3 * x + 1] = uint8_t(p >> 8);
                Row[3 * x + 2] = uint8_t(p >> 16);
            }
        }
    }
}

bool CanDrawOn(const TDCSurface& D) { return D.Bits && (D.BitCount == 24 || D.BitCount == 32); }

// Surface pixel = logical point + Shift.
TPoint ShiftOf(const HDC__& DC) { return {DC.Device.X - DC.WindowOrg.X, DC.Device.Y - DC.WindowOrg.Y}; }

BOOL CopyInto(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SX, int32_t SY,
              bool Blend = false)
{
    if (!CanDrawOn(Dest->Surface) || !Source.Bits)
        return false;
    const TPoint Shift = ShiftOf(*Dest);
    for (const TRect& Part : Dest->Drawable.Rects())
        Copy(Dest->Surface, Part, X + Shift.X, Y + Shift.Y, W, H, Source, SX, SY, Blend);
    return true;
}

void FillSurface(const TDCSurface& D, const TRect& R, uint32_t Pixel)
{
    // Rows of a bottom-up bitmap have a negative stride and take the loop below; pixman_fill
    // counts its stride in 32-bit units, hence the division and the test for a multiple of 4.
    if (D.BitCount == 32 && D.Stride > 0 && D.Stride % 4 == 0) {
        pixman_fill(reinterpret_cast<uint32_t*>(D.Bits), int(D.Stride / 4), 32, R.Left, R.Top, R.Right - R.Left,
                    R.Bottom - R.Top, Pixel);
        return;
    }
    for (int32_t y = R.Top; y < R.Bottom; ++y) {
        uint8_t* Row = D.Bits + y * D.Stride;
        for (int32_t x = R.Left; x < R.Right; ++x) {
            if (D.BitCount == 32) {
                std::memcpy(Row + 4 * x, &Pixel, 4);
            } else {
                Row[3 * x] = uint8_t(Pixel);
                Row[3 * x + 1] = uint8_t(Pixel >> 8);
                Row[3 * x + 2] = uint8_t(Pixel >> 16);
            }
        }
    }
}

// An opaque premultiplied pixel of a COLORREF.
uint32_t PixelOf(COLORREF C) { return 0xFF000000u | (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF); }

bool Fill(HDC DC, const TRect& R, COLORREF Color)
{
    if (!DC || !CanDrawOn(DC->Surface))
        return false;
    const TPoint Shift = ShiftOf(*DC);
    const TRect Target = MovedRect(R, Shift.X, Shift.Y);
    if (IsEmptyRect(Target))
        return true;
    // COLORREF holds red in the low byte, the surface blue: 0x0000FF becomes 0xFFFF0000.
    const uint32_t Pixel = PixelOf(Color);
    for (const TRect& Part : DC->Drawable.Rects()) {
        const TRect Cut = IntersectRects(Part, Target);
        if (!IsEmptyRect(Cut))
            FillSurface(DC->Surface, Cut, Pixel);
    }
    return true;
}

int32_t DrawableKind(HDC DC) { return KindOf(DC->Drawable); }

// The clip region to change in place; a DC without one starts from its system region.
TPixelRegion& ClipToChange(HDC DC)
{
    if (!DC->HasClip) {
        DC->Clip = DC->System;
        DC->HasClip = true;
    }
    return DC->Clip;
}

void SetClip(HDC DC, TPixelRegion Clip)
{
    DC->Clip = std::move(Clip);
    DC->HasClip = true;
    DC->Refresh();
}

TRect ToDevice(const HDC__& DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    return {Left - DC.WindowOrg.X, Top - DC.WindowOrg.Y, Right - DC.WindowOrg.X, Bottom - DC.WindowOrg.Y};
}

// A new surface starts unclipped with all of it as the system region; the window origin stays as
// it was.
void UseSurface(HDC DC, const TDCSurface& S)
{
    DC->Surface = S;
    DC->System.SetRect(WholeSurface(S));
    DC->HasClip = false;
    DC->Clip.Clear();
    DC->Refresh();
}

} // namespace

HDC CreateSurfaceDC(const TDCSurface& Surface)
{
    HDC DC = new HDC__;
    UseSurface(DC, Surface);
    return DC;
}

HDC CreateCompatibleDC(HDC)
{
    HDC DC = new HDC__;
    // The empty bitmap gives SelectObject something to hand back at the first selection, and marks
    // the DC as one that takes bitmaps.
    DC->Empty = new HBITMAP__;
    DC->Selected = DC->Empty;
    UseSurface(DC, DC->Empty->Surface);
    return DC;
}

void DeleteDC(HDC DC)
{
    if (!DC)
        return;
    // Only the bitmap the DC made itself is freed; one still selected belongs to the caller.
    delete DC->Empty;
    delete DC;
}

const TDCSurface* GetDCSurface(HDC DC) { return DC ? &DC->Surface : nullptr; }

void SetDCClipBox(HDC DC, const TRect& Box)
{
    SetClip(DC, TPixelRegion(IntersectRects(Box, WholeSurface(DC->Surface))));
}

TRect GetClipBox(HDC DC)
{
    const TPoint Shift = ShiftOf(*DC);
    const TRect Box = DC->Drawable.Box();
    // Back from surface to logical coordinates: with a window origin of 10 and Device 0, a box
    // from 0 to 100 becomes 10 to 110.
    return IsEmptyRect(Box) ? TRect{} : MovedRect(Box, -Shift.X, -Shift.Y);
}

bool GetDrawableRect(HDC DC, TRect& Box)
{
    // With more than one rectangle the bounding box would take in pixels that are clipped away.
    if (!DC || DC->Drawable.RectCount() != 1)
        return false;
    Box = GetClipBox(DC);
    return true;
}

TPoint GetSurfaceOrigin(HDC DC) { return DC ? ShiftOf(*DC) : TPoint{}; }

HBITMAP CreateDIBSection(HDC, const TBitmapInfoHeader& Info, UINT, void** Bits, HANDLE, DWORD)
{
    if (Bits)
        *Bits = nullptr;
    // Widened first, since the negative of the smallest int32_t does not fit in 32 bits.
    const int64_t Rows = Info.Height < 0 ? -int64_t(Info.Height) : Info.Height;
    if (Info.Width <= 0 || Rows <= 0 || (Info.BitCount != 24 && Info.BitCount != 32) || Rows > (1 << 16) ||
        Info.Width > (1 << 16))
        return nullptr;
    const int32_t Height = int32_t(Rows);
    auto* Bitmap = new HBITMAP__;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride of 16.
    const int64_t Stride = (int64_t(Info.Width) * Info.BitCount / 8 + 3) & ~int64_t(3);
    Bitmap->Memory.assign(size_t(Stride * Height), 0);
    TDCSurface& S = Bitmap->Surface;
    S.Width = Info.Width;
    S.Height = Height;
    S.BitCount = Info.BitCount;
    // Bottom-up pixels start with the bottom row.
    S.Stride = Info.Height < 0 ? Stride : -Stride;
    // Row 0 of the surface is the top one, which bottom-up memory holds last; with the stride
    // negated, row y is at Bits + y * Stride in both layouts. The caller's pointer gets the start
    // of memory instead.
    S.Bits = Info.Height < 0 ? Bitmap->Memory.data() : Bitmap->Memory.data() + (Height - 1) * Stride;
    if (Bits)
        *Bits = Bitmap->Memory.data();
    return Bitmap;
}

HBITMAP SelectObject(HDC DC, HBITMAP Bitmap)
{
    // Selected stays null in a DC from CreateSurfaceDC, so such a DC refuses bitmaps.
    if (!DC || !Bitmap || !DC->Selected)
        return nullptr;
    HBITMAP Old = DC->Selected;
    DC->Selected = Bitmap;
    // The DC now draws straight into the bitmap's memory, so the bitmap must live until another is
    // selected; any clip is dropped.
    UseSurface(DC, Bitmap->Surface);
    return Old;
}

bool SetWindowOrgEx(HDC DC, int32_t X, int32_t Y, TPoint* Old)
{
    if (!DC)
        return false;
    if (Old)
        *Old = DC->WindowOrg;
    DC->WindowOrg = {X, Y};
    return true;
}

bool GetWindowOrgEx(HDC DC, TPoint& Origin)
{
    if (!DC)
        return false;
    Origin = DC->WindowOrg;
    return true;
}

bool OffsetWindowOrgEx(HDC DC, int32_t DX, int32_t DY, TPoint* Old)
{
    return DC && SetWindowOrgEx(DC, DC->WindowOrg.X + DX, DC->WindowOrg.Y + DY, Old);
}

bool GetDCOrgEx(HDC DC, TPoint& Origin)
{
    if (!DC)
        return false;
    Origin = DC->Screen;
    return true;
}

int32_t SelectClipRgn(HDC DC, HRGN Rgn)
{
    if (!DC)
        return RGN_ERROR;
    if (!Rgn) {
        if (DC->HasClip) {
            DC->HasClip = false;
            DC->Clip.Clear();
            DC->Refresh();
        }
        return DrawableKind(DC);
    }
    SetClip(DC, Rgn->Pixels);
    return DrawableKind(DC);
}

int32_t ExtSelectClipRgn(HDC DC, HRGN Rgn, int32_t Mode)
{
    if (!DC || (!Rgn && Mode != RGN_COPY))
        return RGN_ERROR;
    if (Mode == RGN_COPY)
        return SelectClipRgn(DC, Rgn);
    // Checked before ClipToChange, which would otherwise give the DC a clip for a mode that does
    // nothing.
    if (Mode < RGN_AND || Mode > RGN_DIFF)
        return RGN_ERROR;
    TPixelRegion& Clip = ClipToChange(DC);
    switch (Mode) {
    case RGN_AND: Clip.Intersect(Rgn->Pixels); break;
    case RGN_OR: Clip.Unite(Rgn->Pixels); break;
    case RGN_XOR: Clip.Xor(Rgn->Pixels); break;
    case RGN_DIFF: Clip.Subtract(Rgn->Pixels); break;
    }
    DC->Refresh();
    return DrawableKind(DC);
}

int32_t IntersectClipRect(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    if (!DC)
        return RGN_ERROR;
    ClipToChange(DC).Intersect(ToDevice(*DC, Left, Top, Right, Bottom));
    DC->Refresh();
    return DrawableKind(DC);
}

int32_t ExcludeClipRect(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    if (!DC)
        return RGN_ERROR;
    ClipToChange(DC).Subtract(ToDevice(*DC, Left, Top, Right, Bottom));
    DC->Refresh();
    return DrawableKind(DC);
}

int32_t SaveDC(HDC DC)
{
    if (!DC)
        return 0;
    // The number returned is the depth after the push, counting from 1, and RestoreDC takes it as
    // Level.
    DC->Saved.push_back({DC->HasClip, DC->Clip, DC->WindowOrg});
    return int32_t(DC->Saved.size());
}

bool RestoreDC(HDC DC, int32_t Level)
{
    if (!DC)
        return false;
    const int32_t Count = int32_t(DC->Saved.size());
    // A negative Level counts back from the newest: with three saved, -1 gives 3 and -2 gives 2.
    // Zero stays 0 and is refused.
    const int32_t Target = Level < 0 ? Count + Level + 1 : Level;
    if (Target < 1 || Target > Count)
        return false;
    // Copied out first, since the resize destroys this entry along with all the newer ones.
    const HDC__::TSaved State = DC->Saved[size_t(Target - 1)];
    DC->Saved.resize(size_t(Target - 1));
    DC->HasClip = State.HasClip;
    DC->Clip = State.Clip;
    DC->WindowOrg = State.WindowOrg;
    DC->Refresh();
    return true;
}

int32_t GetClipRgn(HDC DC, HRGN Rgn)
{
    if (!DC || !Rgn)
        return -1;
    if (!DC->HasClip)
        return 0;
    Rgn->Pixels = DC->Clip;
    return 1;
}

int32_t GetRandomRgn(HDC DC, HRGN Rgn, int32_t Which)
{
    if (!DC || !Rgn || Which != SYSRGN)
        return -1;
    // System is in device pixels; the caller gets it in screen coordinates.
    Rgn->Pixels = DC->System.Moved(DC->Screen.X, DC->Screen.Y);
    return 1;
}

BOOL BitBlt(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, HDC Src, int32_t SrcX, int32_t SrcY, DWORD Rop)
{
    if (!Dest || !Src || Rop != SRCCOPY)
        return false;
    // Source coordinates are logical ones of Src, whose window origin counts but whose clip does
    // not.
    const TPoint S = ShiftOf(*Src);
    return CopyInto(Dest, X, Y, W, H, Src->Surface, SrcX + S.X, SrcY + S.Y);
}

BOOL CopySurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                     int32_t SrcY)
{
    return Dest && CopyInto(Dest, X, Y, W, H, Source, SrcX, SrcY);
}

BOOL BlendSurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                      int32_t SrcY)
{
    return Dest && Source.BitCount == 32 && CopyInto(Dest, X, Y, W, H, Source, SrcX, SrcY, true);
}

bool DeleteObject(HBITMAP Bitmap)
{
    delete Bitmap;
    return Bitmap != nullptr;
}

HBRUSH CreateSolidBrush(COLORREF Color) { return new HBRUSH__(Color); }

bool DeleteObject(HBRUSH Brush)
{
    delete Brush;
    return Brush != nullptr;
}

int32_t FillRect(HDC DC, const TRect& R, HBRUSH Brush) { return Brush && Fill(DC, R, Brush->Color); }

int32_t FrameRect(HDC DC, const TRect& R, HBRUSH Brush)
{
    if (!Brush || !DC || IsEmptyRect(R))
        return false;
    const COLORREF C = Brush->Color;
    // The upright sides leave out the corner rows: for (0, 0, 10, 5) the level lines fill rows 0
    // and 4 and the sides rows 1 to 3.
    Fill(DC, {R.Left, R.Top, R.Right, R.Top + 1}, C);
    Fill(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, C);
    Fill(DC, {R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C);
    return Fill(DC, {R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, C);
}

COLORREF SetBkColor(HDC DC, COLORREF Color)
{
    if (!DC)
        return 0xFFFFFFFF;
    return std::exchange(DC->BkColor, Color);
}

COLORREF GetBkColor(HDC DC) { return DC ? DC->BkColor : 0xFFFFFFFF; }

BOOL ExtTextOut(HDC DC, int32_t, int32_t, UINT Options, const TRect* R, const char16_t*, UINT Count, const int32_t*)
{
    // Text is not drawn here: a call with characters is refused, and only the background rectangle
    // is painted.
    if (!DC || Count > 0)
        return false;
    if ((Options & ETO_OPAQUE) && R)
        return Fill(DC, *R, DC->BkColor);
    return true;
}
