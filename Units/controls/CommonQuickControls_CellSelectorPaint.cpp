// The two painting cell selectors: cells painted by the owner, or copied from a picture.
#include <algorithm>

#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/SystemColors.h"

TPaintBoxSelector::TPaintBoxSelector(TComponent* AOwner) : TNoPaintSelector(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csFragmented | csNoDC);
    FreeCanvasTools(QuickCanvas());
    QuickFont();
    SetNoFlicker(true);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TPaintBoxSelector::Resize()
{
    TNoPaintSelector::Resize();
    // Cell sizes and table rectangles come from the control's size, so they are stale after a
    // resize.
    UpdateCells();
}

void TPaintBoxSelector::Paint()
{
    if (!QuickCanvas().FDIB)
        return;
    if (OnPaint)
        OnPaint(*this);
    if (!OnPaintCell)
        return;
    // The selected cell last, so that it lies on top.
    for (int64_t V = FMin; V <= FMax; ++V)
        if (V != FValue) {
            // V is 64 bits wide so that the loop also ends at a maximum of INT32_MAX; within the
            // range the cast loses nothing.
            const TCellInfo Info = GetCellInfo(int32_t(V));
            OnPaintCell(*this, int32_t(V), Info.FX_Step, Info.R);
        }
    const TCellInfo Info = GetCellInfo(FValue);
    OnPaintCell(*this, FValue, Info.FX_Step, Info.R);
}

TSelector::TSelector(TComponent* AOwner) : TNoPaintSelector(AOwner)
{
    FGlyph.OnChange = [this](TGraphic&) { GlyphChanged(); };
    // The base constructor could only reach its own UpdateCells, so this class's version is run
    // here.
    UpdateCells();
}

void TSelector::SetGlyph(const TDIBmp& Value)
{
    FGlyph.Assign(Value);
    GlyphChanged();
}

void TSelector::SetOptions(TSelectorOptions Value)
{
    TNoPaintSelector::SetOptions(Value);
    // seMultiImage decides which part of the picture's width counts, so the control's size may
    // change with the options.
    GlyphChanged();
}

void TSelector::UpdateCells()
{
    // A 120 by 40 picture holds two looks 60 wide, so 2 columns and 1 row give cells of 30 by 40.
    // No table is built here.
    UpdateAutoMax();
    if (FGlyph.GetEmpty())
        SetItemSize(Width(), Height());
    else
        SetItemSize((Options() & seMultiImage) ? FGlyph.ILWidth() : FGlyph.Width() / 2, FGlyph.Height());
}

void TSelector::GlyphChanged()
{
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t Ppi = Metrics ? Metrics->PPI : 96;
    // A picture made for another resolution is scaled first (ChangeScale), never sized to.
    if (!FGlyph.GetEmpty() && FGlyph.PPI == Ppi)
        SetBoundsNoAlign(*this, Left(), Top(), (Options() & seMultiImage) ? FGlyph.ILWidth() : FGlyph.Width() / 2,
                         FGlyph.Height());
    UpdateCells();
    Invalidate();
}

void TSelector::ChangeScale(int32_t M, int32_t D)
{
    TNoPaintSelector::ChangeScale(M, D);
    if (M == D)
        return;
    if (const TDispMetrics* Metrics = GetDispMetrics(*this))
        FGlyph.QuickStretch_PPI(Metrics->PPI, 0);
    // Cell sizes follow the picture, which may just have been stretched.
    UpdateCells();
}

void TSelector::Paint()
{
    if (OnPaint) {
        OnPaint(*this);
        return;
    }
    TDIB* Target = QuickCanvas().FDIB;
    if (!Target || FGlyph.GetEmpty())
        return;
    if (Options() & seMultiImage) {
        if (FGlyph.ILTotal() < 1)
            return;
        // Frames count from the minimum: with FMin 1, value 3 shows frame 2. Values out of reach
        // show the first or last frame.
        const int64_t Frame = std::min<int64_t>(std::max<int64_t>(int64_t(FValue) - FMin, 0), FGlyph.ILTotal() - 1);
        FGlyph.ILDraw_FX(*Target, 0, 0, int32_t(Frame));
        return;
    }
    const int32_t Half = FGlyph.Width() / 2;
    // The unselected half goes down whole, then the selected cell is copied over it from the same
    // place in the other half: with Half at 60, a cell at 30 to 60 comes from 90 to 120.
    FGlyph.DrawPart_FX(*Target, 0, 0, {0, 0, Half, FGlyph.Height()});
    // Min and max accept a reversed range too; a value outside it leaves every cell unselected.
    if (FValue >= std::min(FMin, FMax) && FValue <= std::max(FMin, FMax)) {
        const TRect R = GetCellRect(FValue);
        FGlyph.DrawPart_FX(*Target, R.Left, R.Top, {R.Left + Half, R.Top, R.Right + Half, R.Bottom});
    }
}
