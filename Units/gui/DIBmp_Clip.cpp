/*
 * Manages the clip rectangle and the movable origin, copies rectangles between bitmaps and device
 * contexts, and grows or crops a picture. Coordinates count from FOrgP, so the store spans -FOrgP
 * to its size less FOrgP, and the drawing canvas and device contexts need the origin added back.
 * Copies between bitmaps are trimmed by ClipDestPointSourceRect before a pixel address is taken;
 * CopyPartWithBorder refuses a block that does not fit instead. Inflate copies the old picture
 * into the resized store and lets Border paint the margins, and AutoShrink is an Inflate with
 * negative margins.
 */
#include <algorithm>
#include <cstring>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "platform/dsp_ipp/ippi.h"

bool TDIB::SetClipR(const TRect& R, int32_t Flags)
{
    // The clip is stored relative to the origin, while the canvas takes store coordinates: with
    // the origin at (10, 5), a clip of {0, 0, 20, 20} becomes {10, 5, 30, 25} there. An empty R is
    // still installed, and the result reports it.
    FClipR = R;
    if ((Flags & 1) && FAgg2D)
        FAgg2D->clipBox_int(R.Left + FOrgP.X, R.Top + FOrgP.Y, R.Right + FOrgP.X, R.Bottom + FOrgP.Y);
    return !IsEmpty(FClipR);
}

bool TDIB::MergeClipR(const TRect& R1, const TRect& R2, int32_t Flags)
{
    return SetClipR(Intersection(R1, R2), Flags);
}

bool TDIB::IsClipREmpty() const { return IsEmpty(FClipR); }

// The whole store as seen from the origin; bit 0 of the flags makes the canvas follow.
void TDIB::NoClipR() { SetClipR({-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y}, 3); }

bool TDIB::IntersectClipR(const TRect& SourceRect, TRect& DestRect) const
{
    // DestRect is overwritten even when the result is false.
    DestRect = Intersection(SourceRect, FClipR);
    return !IsEmpty(DestRect);
}

// An overlap of one pixel is enough; R need not lie wholly inside the clip.
bool TDIB::RectInClipR(const TRect& R) const { return !IsEmpty(R) && !IsEmpty(Intersection(R, FClipR)); }

bool TDIB::ClipRInRect(const TRect& R) const
{
    // Here the clip must lie wholly inside R, though edges may coincide.
    return FClipR.Left >= R.Left && FClipR.Top >= R.Top && FClipR.Right <= R.Right && FClipR.Bottom <= R.Bottom;
}

// Trims the source rectangle and the destination point together, so that each pixel keeps its
// partner. On false the arguments are unchanged. Example: a source from x = -5 to 15 in a store
// starting at 0, drawn at DestX 0, is cut to 0..15 and lands at 5; a destination clip starting at
// 8 then gives DestX 8 and a source of 3..15.
bool TDIB::ClipDestPointSourceRect(const TDIB& DestDIB, int32_t& DestX, int32_t& DestY, TRect& SourceRect) const
{
    // The source's whole store first (from its origin: negative places inside it stay valid),
    // then where it lands in the destination's clip rectangle.
    TRect S = Intersection(SourceRect, {-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y});
    if (IsEmpty(S))
        return false;
    int32_t X = DestX + (S.Left - SourceRect.Left), Y = DestY + (S.Top - SourceRect.Top);
    const TRect Landed{X, Y, X + (S.Right - S.Left), Y + (S.Bottom - S.Top)};
    const TRect D = Intersection(Landed, DestDIB.FClipR);
    if (IsEmpty(D))
        return false;
    S.Left += D.Left - X;
    S.Top += D.Top - Y;
    S.Right = S.Left + (D.Right - D.Left);
    S.Bottom = S.Top + (D.Bottom - D.Top);
    DestX = D.Left;
    DestY = D.Top;
    SourceRect = S;
    return true;
}

void TDIB::MoveOrg(int32_t x, int32_t y, int32_t Flags)
{
    // The clip moves against the origin and so covers the same pixels of the store: moving by 10
    // turns a clip of 0..50 into -10..40. The canvas clip box is in store coordinates and
    // therefore needs no update.
    FOrgP.X += x;
    FOrgP.Y += y;
    UpdatePBits();
    FClipR = {FClipR.Left - x, FClipR.Top - y, FClipR.Right - x, FClipR.Bottom - y};
    if (Flags & 1)
        Agg2D_ResetTransform();
}

void TDIB::DrawPart(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect) const
{
    if (FBitCount < 24 && DestDIB.FBitCount >= 24) {
        // Indexed and 16-bit pixels go through the platform's copy, as onto a window.
        int32_t X = DestX, Y = DestY;
        TRect S = SourceRect;
        // Clipping happens here because the device context overload knows nothing of DestDIB's
        // clip rectangle. It also takes the destination in surface coordinates, hence the added
        // origin.
        if (!ClipDestPointSourceRect(DestDIB, X, Y, S))
            return;
        HDC DC = CreateSurfaceDC(DestDIB.FImage->Surface());
        DrawPart(DC, X + DestDIB.FOrgP.X, Y + DestDIB.FOrgP.Y, S);
        DeleteDC(DC);
        return;
    }
    int32_t X = DestX, Y = DestY;
    TRect S = SourceRect;
    if (!ClipDestPointSourceRect(DestDIB, X, Y, S))
        return;
    const uint8_t* From = GetPixelP(S.Left, S.Top);
    uint8_t* To = DestDIB.GetPixelP(X, Y);
    const int Step = int(FWidthBytes), DestStep = int(DestDIB.FWidthBytes);
    const IppiSize Size = SizeOf(S);
    if (FBitCount == 32 && DestDIB.FBitCount == 32) {
        ippiCopy_8u_C4R(From, Step, To, DestStep, Size);
    } else if (FBitCount == 24 && DestDIB.FBitCount == 32) {
        ippiCopy_8u_C3AC4R(From, Step, To, DestStep, Size);
        // The copy above writes three channels and leaves the fourth byte as it was, so alpha is
        // set to 255 afterwards.
        DestDIB.ForceAlpha({X, Y, X + Size.width, Y + Size.height});
    } else if (FBitCount == 32 && DestDIB.FBitCount == 24) {
        ippiCopy_8u_AC4C3R(From, Step, To, DestStep, Size);
    } else if (FBitCount == 24 && DestDIB.FBitCount == 24) {
        ippiCopy_8u_C3R(From, Step, To, DestStep, Size);
    } else {
        // DrawPart_Managed clips for itself, so it gets the untrimmed arguments.
        DrawPart_Managed(DestDIB, DestX, DestY, SourceRect, 1);
    }
}

void TDIB::DrawPart(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& SourceRect) const
{
    if (FWidth == 0 || FHeight == 0)
        return;
    const int32_t W = SourceRect.Right - SourceRect.Left, H = SourceRect.Bottom - SourceRect.Top;
    // Moves the source from origin-relative to store coordinates, which both copy calls below
    // take.
    const int32_t SX = SourceRect.Left + FOrgP.X, SY = SourceRect.Top + FOrgP.Y;
    if (FImage->FDC)
        BitBlt(DestDC, DestX, DestY, W, H, FImage->FDC, SX, SY, SRCCOPY);
    else
        CopySurfaceToDC(DestDC, DestX, DestY, W, H, FImage->Surface(), SX, SY);
}

void TDIB::DrawPartWH(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& XYWH) const
{
    // Right and Bottom of XYWH hold a width and a height: {10, 20, 30, 40} means the rectangle
    // {10, 20, 40, 60}.
    DrawPart(DestDIB, DestX, DestY, {XYWH.Left, XYWH.Top, XYWH.Left + XYWH.Right, XYWH.Top + XYWH.Bottom});
}

void TDIB::DrawPartWH(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& XYWH) const
{
    DrawPart(DestDC, DestX, DestY, {XYWH.Left, XYWH.Top, XYWH.Left + XYWH.Right, XYWH.Top + XYWH.Bottom});
}

void TDIB::DrawPart_Managed(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Flags) const
{
    int32_t X = DestX, Y = DestY;
    TRect S = SourceRect;
    if (!ClipDestPointSourceRect(DestDIB, X, Y, S))
        return;
    // Bits are rounded up to whole bytes, so 10 pixels at 1 bit take 2 bytes. The product is
    // formed in 64 bits to keep wide rows from overflowing.
    const int32_t RowBytes = int32_t((int64_t(S.Right - S.Left) * FBitCount + 7) / 8);
    ippiCopyManaged_8u_C1R(GetPixelP(S.Left, S.Top), int(FWidthBytes), DestDIB.GetPixelP(X, Y),
                           int(DestDIB.FWidthBytes), {RowBytes, S.Bottom - S.Top}, Flags);
}

void TDIB::CopyPartWithBorder(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect,
                              const TRect& Border, int32_t Mode) const
{
    if ((FBitCount != 24 && FBitCount != 32) || DestDIB.FBitCount != FBitCount)
        return;
    const TRect Store{-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y};
    const IppiSize Src = SizeOf(SourceRect);
    // The block written at DestX, DestY includes the border, so the source's own first pixel lands
    // Border.Left to the right and Border.Top below.
    const IppiSize Dst{Src.width + Border.Left + Border.Right, Src.height + Border.Top + Border.Bottom};
    const TRect DestStore{-DestDIB.FOrgP.X, -DestDIB.FOrgP.Y, DestDIB.FWidth - DestDIB.FOrgP.X,
                          DestDIB.FHeight - DestDIB.FOrgP.Y};
    const TRect Block{DestX, DestY, DestX + Dst.width, DestY + Dst.height};
    // Both stores must hold the whole blocks; anything else is refused.
    if (Src.width <= 0 || Src.height <= 0 || Border.Left < 0 || Border.Top < 0 || Border.Right < 0 ||
        Border.Bottom < 0 || Intersection(SourceRect, Store) != SourceRect || Intersection(Block, DestStore) != Block)
        return;
    const uint8_t* From = GetPixelP(SourceRect.Left, SourceRect.Top);
    uint8_t* To = DestDIB.GetPixelP(DestX, DestY);
    const int Step = int(FWidthBytes), DestStep = int(DestDIB.FWidthBytes);
    // The constant border is zero in all channels, including alpha at 32 bits. A nonzero Mode
    // repeats the source's edge pixels instead.
    static const Ipp8u Zero[4] = {};
    if (FBitCount == 32) {
        if (Mode)
            ippiCopyReplicateBorder_8u_C4R(From, Step, Src, To, DestStep, Dst, Border.Top, Border.Left);
        else
            ippiCopyConstBorder_8u_C4R(From, Step, Src, To, DestStep, Dst, Border.Top, Border.Left, Zero);
    } else {
        if (Mode)
            ippiCopyReplicateBorder_8u_C3R(From, Step, Src, To, DestStep, Dst, Border.Top, Border.Left);
        else
            ippiCopyConstBorder_8u_C3R(From, Step, Src, To, DestStep, Dst, Border.Top, Border.Left, Zero);
    }
}

void TDIB::Inflate(TRect Ofs, int32_t Mode, uint32_t Color)
{
    // The old picture has to be held before SetSize gives this bitmap its new dimensions.
    const TDIB Old(*this, true);
    SetSize(FWidth + Ofs.Left + Ofs.Right, FHeight + Ofs.Top + Ofs.Bottom, FBitCount);
    TRect S = Old.GetRect();
    // A negative margin crops: it moves into the source rectangle and is then zeroed, so that
    // Border paints nothing on that side. Ofs.Left = -3 makes the copy start at source column 3.
    if (Ofs.Left < 0) {
        S.Left -= Ofs.Left;
        Ofs.Left = 0;
    }
    if (Ofs.Top < 0) {
        S.Top -= Ofs.Top;
        Ofs.Top = 0;
    }
    if (Ofs.Right < 0) {
        S.Right += Ofs.Right;
        Ofs.Right = 0;
    }
    if (Ofs.Bottom < 0) {
        S.Bottom += Ofs.Bottom;
        Ofs.Bottom = 0;
    }
    Old.DrawPart(*this, Ofs.Left, Ofs.Top, S);
    Border(Ofs, Mode, Color);
}

void TDIB::Border(const TRect& Ofs, int32_t Mode, uint32_t Color)
{
    const int32_t W = FWidth, H = FHeight;
    if (Mode == 0) {
        // The side strips stop short of the top and bottom ones, which own the corners. No pixel
        // is filled twice, which would show in the add and subtract modes.
        if (Ofs.Left > 0)
            FillRect({0, Ofs.Top, Ofs.Left, H - Ofs.Bottom}, Color, 256);
        if (Ofs.Right > 0)
            FillRect({W - Ofs.Right, Ofs.Top, W, H - Ofs.Bottom}, Color, 256);
        if (Ofs.Top > 0)
            FillRect({0, 0, W, Ofs.Top}, Color, 256);
        if (Ofs.Bottom > 0)
            FillRect({0, H - Ofs.Bottom, W, H}, Color, 256);
        return;
    }
    // Repeating edge pixels needs at least one inner row and column to take them from.
    if (Mode != 1 || FBitCount != 32 || W - Ofs.Left - Ofs.Right <= 0 || H - Ofs.Top - Ofs.Bottom <= 0)
        return;
    // The sides come first: the row copies below take whole rows, and so carry the finished side
    // margins into the corners.
    for (int32_t y = Ofs.Top; y < H - Ofs.Bottom; ++y) {
        const uint32_t First = ReadPixel_32(Ofs.Left, y), Last = ReadPixel_32(W - Ofs.Right - 1, y);
        for (int32_t x = 0; x < Ofs.Left; ++x)
            DrawPixel_32(x, y, First);
        for (int32_t x = W - Ofs.Right; x < W; ++x)
            DrawPixel_32(x, y, Last);
    }
    for (int32_t y = 0; y < Ofs.Top; ++y)
        std::memcpy(GetPixelP(y), GetPixelP(Ofs.Top), size_t(W) * 4);
    for (int32_t y = H - Ofs.Bottom; y < H; ++y)
        std::memcpy(GetPixelP(y), GetPixelP(H - Ofs.Bottom - 1), size_t(W) * 4);
}

bool TDIB::IsRowEmpty(int32_t y) const
{
    // Empty means that the full 32-bit value is zero; a black pixel with nonzero alpha counts as
    // content.
    for (int32_t x = 0; x < FWidth; ++x)
        if (ReadPixel_32(x, y))
            return false;
    return true;
}

bool TDIB::IsColEmpty(int32_t x) const
{
    for (int32_t y = 0; y < FHeight; ++y)
        if (ReadPixel_32(x, y))
            return false;
    return true;
}

void TDIB::AutoShrink(int32_t)
{
    if (FBitCount != 32)
        return;
    // The scan goes top, bottom, left, right. DrawOfs grows by the rows and columns cut at the top
    // and left, which keeps track of where the remaining picture lay. If everything is empty,
    // r.Top reaches FHeight and r.Left reaches FWidth, the other two loops stop at once, and the
    // picture shrinks to nothing.
    TRect r{0, 0, FWidth, FHeight};
    while (r.Top < FHeight && IsRowEmpty(r.Top)) {
        ++r.Top;
        ++DrawOfs.Y;
    }
    while (r.Top < r.Bottom && IsRowEmpty(r.Bottom - 1))
        --r.Bottom;
    while (r.Left < FWidth && IsColEmpty(r.Left)) {
        ++r.Left;
        ++DrawOfs.X;
    }
    while (r.Left < r.Right && IsColEmpty(r.Right - 1))
        --r.Right;
    // The margins are zero or negative: a width of 100 with content in columns 10 to 89 gives -10
    // on both sides and a new width of 80.
    Inflate({-r.Left, -r.Top, r.Right - FWidth, r.Bottom - FHeight}, 0, 0);
}
