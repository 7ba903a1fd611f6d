/*
 * Paints a form in two passes that have to match: Paint fills the client area and WM_NCPAINT draws
 * the frame, both from the same FWallPaper. SetWindowBorder shifts the tiling so that the client
 * part starts where the frame's part ends.
 */
#include "Units/gui/WPForm.h"

#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/WPControl.h"
#include "platform/win/Painting.h"

TWPForm::TWPForm(TComponent* AOwner) : TUnpaintedWPForm(AOwner) { FWallPaper.Owner = this; }

void TWPForm::SetWindowBorder(const TRect& R)
{
    // Tiling starts at minus FCenter: a border of 8 left and 30 top makes the client area begin at
    // bitmap column 8, row 30.
    FWallPaper.FCenter = {-R.Left, -R.Top};
    TUnpaintedWPForm::SetWindowBorder(R);
}

void TWPForm::Paint()
{
    HDC DC = QuickCanvas().Handle;
    const TRect Clip = DC ? GetClipBox(DC) : TRect{};
    if (IsEmpty(Clip))
        return;
    if (Options & wpPlainBackground) {
        FastFillRectColor(DC, Clip, ColorToRGB(Color()));
    } else {
        // The margins in force for this paint are the borders.
        const TRect Margins = FWallPaper.FBorder;
        // Painting reads its margins from FBorder, so they are swapped in for one call and put
        // back for Border().
        FWallPaper.FBorder = NCBorder();
        FWallPaper.Paint(DC, Width(), Height());
        FWallPaper.FBorder = Margins;
    }
    TUnpaintedWPForm::Paint();
}

void TWPForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCACTIVATE:
        TUnpaintedWPForm::WndProc(Message);
        if (LinkedCaption())
            LinkedCaption()->UpdateState(Message.WParam ? 1.0f : 0.0f);
        return;
    case WM_NCPAINT:
        if (NCFirstFill) {
            // Cleared before the redraw, because RDW_UPDATENOW sends WM_NCPAINT again from inside
            // RedrawWindow.
            NCFirstFill = false;
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        }
        PaintNCFrame(*this, reinterpret_cast<HRGN>(Message.WParam), FWallPaper, BlackBorderSize, LinkedCaption());
        // The base class is not called, so no default frame is drawn over this one.
        Message.Result = 0;
        return;
    }
    TUnpaintedWPForm::WndProc(Message);
}
