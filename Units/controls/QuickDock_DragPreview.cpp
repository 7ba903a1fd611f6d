/*
 * Carries a dock drag's feedback in a real window. AdjustDockRect borrows the window's own
 * snapping to settle the drop rectangle, DrawDragDockImage moves the window there, and the
 * window's paint event calls back into the drag object that owns it.
 */
#include "Units/controls/QuickDock_DragPreview.h"

#include "Units/base/AllTools_Color.h"
#include "Units/gui/ProceduralSkinDrawing.h"

void TDragDockObjectForm::CreateParams(TCreateParams& Params)
{
    TWPForm::CreateParams(Params);
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

TDragDockObjectEx_AlphaBlend::TDragDockObjectEx_AlphaBlend(TControl& AControl)
    : TDragDockObjectEx(AControl), FForm(std::make_unique<TDragDockObjectForm>(nullptr))
{
    FForm->SetBorderStyle(TFormBorderStyle::bsNone);
    FForm->OnPaint = [this](TObject&) { PaintForm(); };
    FForm->SetSolid(false);
    FForm->NoActivate = true;
    // Snaps where a window would: to the work area's edges and the program's windows.
    FForm->ScreenSnap = true;
}

TDragDockObjectEx_AlphaBlend::~TDragDockObjectEx_AlphaBlend()
{
    std::unique_ptr<TDragDockObjectForm> Form = std::move(FForm);
}

void TDragDockObjectEx_AlphaBlend::AdjustDockRect(TRect& ARect)
{
    TDragDockObjectEx::AdjustDockRect(ARect);
    // Snapped at the size it will have.
    FForm->SetBounds(FForm->Left(), FForm->Top(), ARect.Right - ARect.Left, ARect.Bottom - ARect.Top);
    // The top left corner is snapped and the rectangle shifts whole, so its size holds: {103, 50,
    // 303, 80} snapped to x 100 becomes {100, 50, 300, 80}.
    TPoint P{ARect.Left, ARect.Top};
    FForm->SnapWindowPos(P);
    const int32_t DX = P.X - ARect.Left, DY = P.Y - ARect.Top;
    ARect = {ARect.Left + DX, ARect.Top + DY, ARect.Right + DX, ARect.Bottom + DY};
}

void TDragDockObjectEx_AlphaBlend::DrawDragDockImage()
{
    FForm->SetBoundsRect(DockRect);
    if (!FForm->Visible())
        FForm->ShowNoActivate();
}

void TDragDockObjectEx_AlphaBlend::PaintForm()
{
    TDIB* DIB = FForm->QuickCanvas().FDIB;
    if (!DIB)
        return;
    // The form's colour may be a system colour index, which has no channels to darken until it is
    // resolved.
    const uint32_t Color = ColorToRGB(FForm->Color());
    DIB->FramedRect(FForm->GetClientRect(), OpaqueFromTColor(Color), OpaqueFromTColor(BrightenColor(Color, -64)), 256, 1);
}
