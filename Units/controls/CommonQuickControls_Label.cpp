/*
 * Draws a caption with an optional background and keeps the label's size and painted area in step
 * with the text. SetOptions turns the options and alignment into one format word, which both
 * measuring and painting use. Changes of text, font, options or scale lead to AutoSizeLabel, which
 * may set new bounds and then calls UpdateTextRect to find the area the text really covers. Plain
 * resizing only repeats that last step.
 */
#include "Units/controls/CommonQuickControls_Label.h"

#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/SystemColors.h"

namespace {

// How far auto-sized text may reach past the label's edges: never clipped or wrapped by them.
constexpr int32_t Far = 1048576;

constexpr uint32_t KeepInsideFlag = 0x2000000;
constexpr uint32_t InkBoundsFlag = 0x80000;
// Contains MeasureUnmovedFlag; the 0x308000 in AutoSizeLabel is this pair of bits with 0x8000.
constexpr uint32_t MeasureFlags = 0x300000;
constexpr uint32_t MeasureUnmovedFlag = 0x200000;

} // namespace

TQuickLabel::TQuickLabel(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    QuickFont();
    SetNoFlicker(true);
    SetBounds(Left(), Top(), 64, 16);
}

void TQuickLabel::SetStyle(TQuickLabelStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Invalidate();
}

void TQuickLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    // The alignment is part of the format word, so it must be rebuilt. With loHCenter set, this
    // turns the alignment back to centred.
    SetOptions(FOptions);
}

void TQuickLabel::SetLayout(TTextLayout Value)
{
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TQuickLabel::SetXOfs(float Value)
{
    FXOfs = Value;
    Invalidate();
}

// loHCenter overwrites the alignment before the word is built, and clearing it later doesn't bring
// the old one back. Right-aligned with loKeepInside and loVCenterUpper, for example, gives
// 0x2008021.
void TQuickLabel::SetOptions(TQuickLabelOptions Value)
{
    FOptions = Value;
    SetTransparent(Value & loTransparent);
    SetSolid(!(Value & loNoClicks));
    if (Value & loHCenter)
        FAlignment = taCenter;
    uint32_t F = 0x8000 | (FAlignment == taRightJustify ? 0x1 : FAlignment == taCenter ? 0x2 : 0);
    if ((Value & loKeepInside) && FAlignment != taCenter)
        F |= KeepInsideFlag;
    if (Value & loVCenterUpper)
        F |= 0x20;
    else if (Value & loVCenter)
        F |= 0x18;
    if (Value & loWordWrap)
        F |= 0x800;
    if (Value & loEndEllipsis)
        F |= 0x40;
    if (Value & loPathEllipsis)
        F |= 0x100;
    FDrawFlags = F;
    Invalidate();
    AutoSizeLabel();
}

void TQuickLabel::ChangeScale(int32_t M, int32_t D)
{
    // Scaled as laid out; the text then sizes the label afresh.
    const TQuickLabelOptions Sizing = FOptions & (loAutoSize | loAutoWidth);
    // The bits are cleared directly, not through SetOptions, which would rebuild the word and size
    // the label. While they are off, a Resize during the base call doesn't measure the text as
    // auto-sized.
    FOptions &= ~Sizing;
    TQuickGraphicControl::ChangeScale(M, D);
    FOptions |= Sizing;
    AutoSizeLabel();
}

void TQuickLabel::WndProc(TMessage& Message)
{
    // The base class goes first, so that the measuring below sees its handling of the new text or
    // font.
    TQuickGraphicControl::WndProc(Message);
    if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
        Invalidate();
        AutoSizeLabel();
    }
}

void TQuickLabel::Loaded()
{
    TQuickGraphicControl::Loaded();
    // Requests made while csReading was set returned without sizing, so the label is sized here.
    AutoSizeLabel();
}

void TQuickLabel::Resize()
{
    TQuickGraphicControl::Resize();
    // Only the text area is refreshed; sizing here would set bounds from within a change of
    // bounds.
    UpdateTextRect();
}

void TQuickLabel::AutoSizeLabel()
{
    if ((ComponentState() & csReading) || QuickFont().Name().empty())
        return;
    if (Sizes()) {
        int32_t W, H;
        QuickFont().GetTextMinWH(Caption(), W, H, 0x308000 | (FDrawFlags & KeepInsideFlag));
        if (!(FOptions & loAutoSize))
            H = Height();
        if (FOptions & loShowDisabled)
            ++H;
        // Keeps the anchored edge or the centre in place. With Left 100, Width 64 and W 80, right
        // alignment gives 84, so the right edge stays at 164; centring gives 92, so the middle
        // stays at 132.
        const int32_t NewLeft = FAlignment == taRightJustify ? Left() + Width() - W
                                : FAlignment == taCenter     ? Left() - (W - Width()) / 2
                                                             : Left();
        SetBoundsNoAlign(*this, NewLeft, Top(), W, H);
    }
    // Needed even after setting bounds, since a new text of the same size leaves them unchanged.
    UpdateTextRect();
}

void TQuickLabel::UpdateTextRect()
{
    const TRect Bounds{0, 0, Width(), Height()};
    TRect Area{-1, 0, Width() + 1, Height()};
    if (Sizes() && !Caption().empty()) {
        TRectA<double> M{0, 0, double(Width()), double(Height())};
        // Edges that don't anchor the text are moved out by Far, so they can't cut the
        // measurement: left-aligned text frees the right edge, right-aligned the left, centred
        // both. The vertical bits work alike.
        const uint32_t H = FDrawFlags & 3, V = FDrawFlags & 0x38;
        if (H != 1)
            M.Right += Far;
        if (H != 0)
            M.Left -= Far;
        if (V != 0x10)
            M.Bottom += Far;
        if (V != 0)
            M.Top -= Far;
        TDIB Measurer; // no pixels: only measures
        Measurer.DrawText(QuickFont(), Caption(), M,
                          FDrawFlags | InkBoundsFlag | ((FOptions & loAutoSize) ? MeasureFlags : MeasureUnmovedFlag), 0,
                          0);
        // Rounded outward so that partly covered pixels count: 3.2 to 40.1 becomes 3 to 41.
        Area = {int32_t(std::floor(M.Left)), int32_t(std::floor(M.Top)), int32_t(std::ceil(M.Right)),
                int32_t(std::ceil(M.Bottom))};
        if (FOptions & loShowDisabled)
            ++Area.Bottom;
    }
    // An opaque background fills the whole bounds, so they belong to the area too.
    if (!(FOptions & loTransparent))
        UnionRectInPlace(Area, Bounds);
    if (Area == FRect_Outside)
        return;
    // Invalidated once with the old rectangle in place and once with the new, as text may have
    // left pixels outside the new one.
    Invalidate();
    FRect_Outside = Area;
    InvalidateParentPaintList(*this);
    Invalidate();
}

void TQuickLabel::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TRect R{0, 0, Width(), Height()};
    // Needed for transparent labels as well, because the engraved shades are derived from it.
    const uint32_t B = OpaqueFromTColor(ColorToRGB(Color()));
    if (!(FOptions & loTransparent)) {
        const TDispMetrics* Metrics = GetDispMetrics(*this);
        const int32_t d = 4 * (Metrics ? Metrics->PixelSizeRI : 1);
        switch (FStyle) {
        case QL_Square: DIB->FillRect(R, B, 256); break;
        case QL_Rounded: DIB->FillRoundedRect_A(R, d, B, 256, true, true, true, true); break;
        case QL_RoundedTop: DIB->FillRoundedRect_A(R, d, B, 256, true, true, false, false); break;
        case QL_RoundedBottom: DIB->FillRoundedRect_A(R, d, B, 256, false, false, true, true); break;
        }
    }
    // Lets the text run past the edge opposite its anchor, as in the measurement.
    if (Sizes()) {
        if (FAlignment == taRightJustify)
            R.Left = -Far;
        else if (FAlignment == taLeftJustify)
            R.Right = Far;
    }
    // Leaves the bottom row to the light copy, which is drawn one pixel lower.
    if (FOptions & loShowDisabled)
        --R.Bottom;
    if (!(FOptions & loNoMoveUp))
        --R.Top;
    TRectA<double> T{R.Left + double(FXOfs), double(R.Top), R.Right + double(FXOfs), double(R.Bottom)};
    uint32_t TextColor = QuickFont().GetDrawColor();
    // The light copy goes first, two thirds of a pixel right and one down, so the dark text covers
    // all but its rim. Dark replaces the font's colour.
    if (FOptions & loShowDisabled) {
        uint32_t Dark, Light;
        GetShadeColors(B, Dark, Light, 86, 60);
        TRectA<double> Engraved{T.Left + 2.0 / 3.0, T.Top + 1, T.Right + 2.0 / 3.0, T.Bottom + 1};
        DIB->DrawText(QuickFont(), Caption(), Engraved, FDrawFlags, Light, 256);
        TextColor = Dark;
    }
    DIB->DrawText(QuickFont(), Caption(), T, FDrawFlags, TextColor, TextAlpha);
}
