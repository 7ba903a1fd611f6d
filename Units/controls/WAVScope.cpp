/*
 * Keeps a scope's picture in an off-screen bitmap and copies it to the screen on demand.
 * SetBackgroundBitmap and SetBackgroundStyle create that bitmap, see to the background in its
 * lower half, clip drawing to the upper half and call Animate, which copies the background up and
 * draws the wave over it. Paint then only copies the upper half, so changed settings show after
 * the next Animate. Until a bitmap exists, Paint draws straight on the control's canvas.
 */
#include "Units/controls/WAVScope.h"

#include "Units/gui/ProceduralSkinDrawing.h"

TCustomWAVScope::TCustomWAVScope(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    ControlStyle |= csOpaque;
    TCustomWAVScope::SetLineColor(0xFFFFFF);
}

TCustomWAVScope::~TCustomWAVScope() = default;

// Overwrites all four entries, the right-channel colour at index 2 included, so SetLineColor_Right
// has to come after this call.
void TCustomWAVScope::SetLineColor(TColor Value) { FLineColor.fill(Value); }

void TCustomWAVScope::SetPaintSize(int32_t AWidth, int32_t AHeight)
{
    // PaintDIBH is half the bitmap's height: a 200 x 50 control gets a 200 x 100 bitmap. An
    // unchanged size returns early and leaves the background as it is.
    if (!PaintDIB || (AHeight == PaintDIBH && PaintDIB->Width() == AWidth))
        return;
    PaintDIBH = AHeight;
    PaintDIB->SetSize(AWidth, 2 * AHeight, FPaintBitCount);
    Empty();
}

void TCustomWAVScope::UpdatePaintSize() { SetPaintSize(Width(), Height()); }

void TCustomWAVScope::Resize()
{
    TQuickGraphicControl::Resize();
    // The new size clears the background too: the owner sets it again.
    UpdatePaintSize();
}

void TCustomWAVScope::Reset(bool Update)
{
    FWAVSample = nullptr;
    if (Update)
        Animate(true);
}

void TCustomWAVScope::Animate(bool Update)
{
    if (PaintDIB) {
        // A handler replaces the background copy too and has to call CleanBackground itself if it
        // wants one.
        if (OnPaint) {
            OnPaint(*this);
        } else {
            CleanBackground();
            DrawWaveData();
        }
    }
    if (Update)
        Invalidate();
}

void TCustomWAVScope::CleanBackground()
{
    if (PaintDIB)
        PaintDIB->DrawPart(*PaintDIB, 0, 0, {0, PaintDIBH, PaintDIB->Width(), 2 * PaintDIBH});
}

void TCustomWAVScope::Empty()
{
    if (PaintDIB)
        PaintDIB->FillRect(PaintDIB->ClipR(), 0xFF000000, 256);
}

void TCustomWAVScope::SetBitmapStyle(int32_t SetBitCount)
{
    // The bit count matters only in the call that creates the bitmap; later calls keep the first
    // depth.
    if (!PaintDIB) {
        PaintDIB = std::make_unique<TDIBmp>();
        FPaintBitCount = SetBitCount;
    }
    UpdatePaintSize();
}

void TCustomWAVScope::ClipToPicture()
{
    const TRect& C = PaintDIB->ClipR();
    PaintDIB->MergeClipR(C.Left, C.Top, C.Right, PaintDIBH, 3);
}

void TCustomWAVScope::SetBackgroundBitmap(TGraphic* TempBMP)
{
    SetBitmapStyle(32);
    TRect Saved;
    PaintDIB->SaveClipR(Saved);
    // An earlier call leaves the lower half outside the clip, so the clip is lifted while the
    // background is written.
    PaintDIB->NoClipR();
    if (TempBMP) {
        PaintDIB->GetCanvas().Draw(0, PaintDIBH, *TempBMP);
    } else if (Parent()) {
        Parent()->HandleNeeded();
        // Hidden, so that only what lies behind the scope is painted.
        const bool WasVisible = Visible();
        SetVisible(false);
        PaintControlIntoDIB(*this, *PaintDIB, 0, PaintDIBH);
        SetVisible(WasVisible);
    }
    PaintDIB->RestoreClipR(Saved, 3);
    ClipToPicture();
    Animate(false);
}

void TCustomWAVScope::SetBackgroundStyle(int32_t Value, int32_t Color)
{
    SetBitmapStyle(32);
    if (Value == 0) {
        // The clip already keeps to the picture after the first call: lifted, so that a later
        // colour reaches the background too.
        TRect Saved;
        PaintDIB->SaveClipR(Saved);
        PaintDIB->NoClipR();
        PaintDIB->FillRect({0, PaintDIBH, PaintDIB->Width(), PaintDIB->Height()}, OpaqueFromTColor(uint32_t(Color)),
                           256);
        PaintDIB->RestoreClipR(Saved, 3);
    }
    ClipToPicture();
    Animate(false);
}

void TCustomWAVScope::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    if (PaintDIB) {
        PaintDIB->DrawPart(*DIB, 0, 0, {0, 0, PaintDIB->Width(), PaintDIBH});
    } else if (OnPaint) {
        OnPaint(*this);
    } else {
        CleanBackground();
        DrawWaveData();
    }
}
