// The main window's own frame: its colour, the decorative glyph at the top dock site's end, and
// as it is resized the maximise glyph, the dock sites reaching over the side frame and the
// browser splitter kept inside the window.
#include "engine/mainwindow/MainForm.h"

#include "Units/base/Rounding.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"

namespace {

constexpr uint32_t FrameColor = 0xFF4C555A, DecorationColor = 0xFF444D52;
// Anchored at its right end and its middle.
constexpr uint32_t RightMiddle = 1 | 24;

} // namespace

void TTamborelMainForm::FormPaint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB || !WorkPanel || !TopDockSite || !BottomDockSite)
        return;
    const int32_t W = Width(), H = Height();
    if (WindowState() == TWindowState::wsMaximized) {
        // No frame at the screen's edges: only the strips between the dock sites and the work panel.
        DIB->FillRect({0, TopDockSite->Top() + TopDockSite->Height(), W, WorkPanel->Top()}, FrameColor, 256);
        DIB->FillRect({0, WorkPanel->Top() + WorkPanel->Height(), W, BottomDockSite->Top()}, FrameColor, 256);
    } else {
        const TRect& B = WindowBorder();
        DIB->FillRect({0, 0, W, B.Top}, FrameColor, 256);
        DIB->FillRect({0, H - B.Bottom, W, H}, FrameColor, 256);
        DIB->FillRect({0, B.Top, B.Left, H - B.Bottom}, FrameColor, 256);
        DIB->FillRect({W - B.Right, B.Top, W, H - B.Bottom}, FrameColor, 256);
    }
    const int32_t Row = ControlToolBar ? ControlToolBar->Height() : TopDockSite->Height();
    DIB->DrawText(TopDockSite->QuickFont(), u"O", TopDockSite->Left() + TopDockSite->Width(),
                  TopDockSite->Top() + Row / 2.0, RightMiddle, DecorationColor, RoundInt32(156 * FX_ActiveStep) + 100);
}

void TTamborelMainForm::FormResize()
{
    const bool Maximized = WindowState() == TWindowState::wsMaximized;
    if (MaxBtn)
        MaxBtn->SetCaption(Maximized ? u"p" : u"o");
    if (WorkSplitter) {
        const TRect Inner = GetInnerRect();
        WorkSplitter->SetMax(Inner.Right - Inner.Left - WorkSplitter->Width());
    }
    const int32_t Frame = Maximized ? 0 : WindowBorder().Left;
    for (TQuickControlBar* Site : DockSites)
        if (Site) {
            Site->SetAlignWithMargins(true);
            Site->Margins().SetBounds(-Frame, 0, -Frame, 0);
        }
    Realign();
    if (WindowState() == TWindowState::wsMinimized)
        FreeSmoothHackControl();
}
