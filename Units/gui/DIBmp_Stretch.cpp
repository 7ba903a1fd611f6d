/*
 * Resamples bitmaps through the IPP library, either into another bitmap or in place. Callers give
 * rectangles relative to each bitmap's FOrgP, which are moved to store coordinates before IPP sees
 * them. Stretch works out the factors for StretchEx; QuickStretchXY keeps a copy of the old
 * picture, gives this bitmap a new store and lets the copy stretch itself into it. Both quad warps
 * go through Warp. A wrong bit count or a source rectangle outside its store makes these calls
 * return without drawing.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "platform/dsp_ipp/ippi.h"

namespace {

// These bits share one word with the IPP method, so StretchEx strips them before it calls IPP.
constexpr int32_t PadTransparent = 0x10000, PadReplicate = 0x20000;

bool Inside(const TRect& R, int32_t W, int32_t H)
{
    // Right and Bottom are exclusive and may equal W and H; an empty rectangle counts as outside.
    return R.Left >= 0 && R.Top >= 0 && R.Right <= W && R.Bottom <= H && R.Left < R.Right && R.Top < R.Bottom;
}

TRect Moved(const TRect& R, const TPoint& P) { return {R.Left + P.X, R.Top + P.Y, R.Right + P.X, R.Bottom + P.Y}; }

} // namespace

void TDIB::Stretch(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, int32_t IPMethod) const
{
    const int32_t SW = SourceRect.Right - SourceRect.Left, SH = SourceRect.Bottom - SourceRect.Top;
    if (SW <= 0 || SH <= 0)
        return;
    StretchEx(DestDIB, SourceRect, DestRect, double(DestRect.Right - DestRect.Left) / SW,
              double(DestRect.Bottom - DestRect.Top) / SH, 0, 0, IPMethod);
}

void TDIB::StretchEx(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, double XFactor, double YFactor,
                     double XShift, double YShift, int32_t IPMethod) const
{
    // 0 marks a bit count that none of the three resize functions below takes.
    const int32_t Channels = FBitCount == 8 ? 1 : FBitCount == 24 ? 3 : FBitCount == 32 ? 4 : 0;
    // Rectangles in store coordinates, each inside its store.
    TRect S = Moved(SourceRect, FOrgP);
    const TRect D = Moved(DestRect, DestDIB.FOrgP);
    if (!Channels || DestDIB.FBitCount != FBitCount || !FImage->FPBits || !DestDIB.FImage->FPBits ||
        !Inside(S, FWidth, FHeight) || !Inside(D, DestDIB.FWidth, DestDIB.FHeight))
        return;
    const TDIBSharedImage* Src = FImage;
    std::unique_ptr<TDIB> Padded;
    if (IPMethod & (PadTransparent | PadReplicate)) {
        // Filters near an edge read pixels beyond it, so the source part gets three extra pixels
        // on each side.
        Padded = std::make_unique<TDIB>(S.Right - S.Left + 6, S.Bottom - S.Top + 6, FBitCount, true);
        std::memset(Padded->FImage->FPBits, 0, size_t(Padded->FImage->FSize));
        // The last argument is true for PadReplicate alone; with both bits set, PadTransparent
        // wins.
        CopyPartWithBorder(*Padded, 0, 0, SourceRect, {3, 3, 3, 3},
                           (IPMethod & (PadTransparent | PadReplicate)) == PadReplicate);
        // The picture now starts 3 pixels inside the padded source, so the result moves back by as
        // much: 6 destination pixels at factor 2.
        XShift -= 3 * XFactor;
        YShift -= 3 * YFactor;
        S = Padded->GetRect();
        Src = Padded->FImage;
        IPMethod &= ~(PadTransparent | PadReplicate);
    }
    const IppiRect SrcROI{S.Left, S.Top, S.Right - S.Left, S.Bottom - S.Top};
    const IppiRect DstROI{D.Left, D.Top, D.Right - D.Left, D.Bottom - D.Top};
    int BufferSize;
    if (ippiResizeGetBufSize(SrcROI, DstROI, Channels, IPMethod, &BufferSize) != ippStsNoErr)
        return;
    // Work space, not cleared; kept per thread, as animations stretch on their own threads.
    thread_local std::vector<Ipp8u> Buffer;
    Buffer.resize(size_t(BufferSize));
    // IPP maps source x to x * XFactor + xs, counted from the store's corner, so the shift has to
    // bring S.Left to D.Left. With S.Left 10, factor 2 and D.Left 5, xs is -15 and column 10 lands
    // on 20 - 15 = 5.
    const double xs = XShift - S.Left * XFactor + D.Left, ys = YShift - S.Top * YFactor + D.Top;
    const auto Resize = Channels == 1 ? ippiResizeSqrPixel_8u_C1R
                        : Channels == 3 ? ippiResizeSqrPixel_8u_C3R
                                        : ippiResizeSqrPixel_8u_C4R;
    Resize(Src->FPBits, {Src->FWidth, Src->FHeight}, int(Src->FWidthBytes), SrcROI, DestDIB.FImage->FPBits,
           int(DestDIB.FWidthBytes), DstROI, XFactor, YFactor, xs, ys, IPMethod, Buffer.data());
}

// Bit 1 of SetFlags picks nearest neighbour, bit 2 keeps Lanczos even when shrinking, and bit 4
// keeps the given factors although the new size is rounded. The padding bits are passed on for the
// filtered methods alone.
void TDIB::QuickStretchXY(double SetValueX, double SetValueY, int32_t SetFlags)
{
    if (GetEmpty())
        return;
    int32_t Method;
    if (SetFlags & 1) {
        Method = IPPI_INTER_NN;
        if (FBitCount != 8 && FBitCount < 24)
            SetBitCount(24);
    } else {
        Method = !(SetFlags & 2) && std::min(SetValueX, SetValueY) < 1 ? IPPI_INTER_SUPER : IPPI_INTER_LANCZOS;
        Method |= SetFlags & (PadTransparent | PadReplicate);
        // Averaging palette indexes would give unrelated colours, so filtering needs real colour
        // channels; nearest neighbour copies whole pixels and can stay at 8 bits.
        if (FBitCount < 24)
            SetBitCount(24);
    }
    TDIBmp Copy;
    Copy.Assign(*this); // shares the store until this bitmap gets its new one
    auto* Strip = dynamic_cast<TDIBmp*>(this);
    const int32_t OldW = FWidth, OldH = FHeight;
    int32_t NewW;
    if (Strip) {
        // Each image is rounded by itself so that all borders fall on whole pixels. Three images
        // of 5 pixels at 1.5 become 8 each, 24 in all, where scaling the whole strip would give
        // 22.
        const int32_t ImageW = int32_t(std::nearbyint(Strip->ILWidth() * SetValueX));
        NewW = ImageW * Strip->ILTotal();
        Copy.SetILCount(Strip->ILTotal());
        // A count of zero or less holds the image width, negated, and has to follow the new width;
        // a positive count stays right as it is.
        if (Strip->ILCount() <= 0)
            Strip->SetILCount(-ImageW);
    } else {
        NewW = int32_t(std::nearbyint(FWidth * SetValueX));
    }
    const int32_t NewH = int32_t(std::nearbyint(FHeight * SetValueY));
    SetSize(NewW, NewH, FBitCount);
    if (GetEmpty())
        return;
    PrepareWrite(FImage->FMemoryImage);
    std::memset(FImage->FPBits, 0, size_t(FImage->FSize)); // partly covered strip edges blend onto it
    if (!(SetFlags & 4)) {
        // The factors are taken again from the rounded sizes so that the picture fills the store
        // exactly: 10 pixels at 1.25 become 12, and the factor 1.2.
        SetValueX = double(NewW) / OldW;
        SetValueY = double(NewH) / OldH;
    }
    if (Strip && Method != IPPI_INTER_NN) {
        // Images are stretched one at a time, or the filter would mix pixels of neighbouring
        // images at their borders.
        for (int32_t i = 0; i < Copy.ILTotal(); ++i)
            Copy.StretchEx(*this, Copy.ILGetRect(i), Strip->ILGetRect(i), SetValueX, SetValueY, 0, 0,
                           Method | IPPI_SUBPIXEL_EDGE);
    } else {
        Copy.StretchEx(*this, Copy.GetRect(), GetRect(), SetValueX, SetValueY, 0, 0, Method);
    }
    Changed();
}

void TDIB::QuickStretch_PPI(int32_t SetValue, int32_t SetFlags)
{
    if (SetValue == PPI)
        return;
    // Values below 96, such as an unset 0, count as 96. Going from 0 to 144 therefore stretches by
    // 1.5.
    const int32_t Old = std::max(PPI, 96);
    PPI = std::max(SetValue, 96);
    QuickStretch(double(PPI) / Old, SetFlags);
}

void TDIB::Warp(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad,
                PWarpQuad DestQuad, int32_t IPMethod, bool Perspective) const
{
    const TRect S = Moved(SourceRect, FOrgP);
    TRect D = Moved(DestRect, DestDIB.FOrgP);
    // The destination is cut to its store, while a source that sticks out is refused by the test
    // below. Cutting limits the pixels written but not the mapping, because the quads stay whole.
    D = {std::max(D.Left, 0), std::max(D.Top, 0), std::min(D.Right, DestDIB.FWidth), std::min(D.Bottom, DestDIB.FHeight)};
    if (FBitCount != 32 || DestDIB.FBitCount != 32 || !SourceQuad || !DestQuad || !FImage->FPBits ||
        !DestDIB.FImage->FPBits || !Inside(S, FWidth, FHeight) || !Inside(D, DestDIB.FWidth, DestDIB.FHeight))
        return;
    double SQ[4][2], DQ[4][2];
    for (int i = 0; i < 4; ++i) {
        SQ[i][0] = (*SourceQuad)[size_t(i)].X + FOrgP.X;
        SQ[i][1] = (*SourceQuad)[size_t(i)].Y + FOrgP.Y;
        DQ[i][0] = (*DestQuad)[size_t(i)].X + DestDIB.FOrgP.X;
        DQ[i][1] = (*DestQuad)[size_t(i)].Y + DestDIB.FOrgP.Y;
    }
    const auto Function = Perspective ? ippiWarpPerspectiveQuad_8u_C4R : ippiWarpAffineQuad_8u_C4R;
    Function(FImage->FPBits, {FWidth, FHeight}, int(FWidthBytes), {S.Left, S.Top, S.Right - S.Left, S.Bottom - S.Top},
             SQ, DestDIB.FImage->FPBits, int(DestDIB.FWidthBytes), {D.Left, D.Top, D.Right - D.Left, D.Bottom - D.Top},
             DQ, IPMethod);
}

void TDIB::WarpAffineQuad(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad,
                          PWarpQuad DestQuad, int32_t IPMethod) const
{
    Warp(DestDIB, SourceRect, DestRect, SourceQuad, DestQuad, IPMethod, false);
}

void TDIB::WarpPerspectiveQuad(TDIB& DestDIB, const TRect& SourceRect, const TRect& DestRect, PWarpQuad SourceQuad,
                               PWarpQuad DestQuad, int32_t IPMethod) const
{
    Warp(DestDIB, SourceRect, DestRect, SourceQuad, DestQuad, IPMethod, true);
}
