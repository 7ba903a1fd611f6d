// The work splitter and the dock sites as the user moves them: forms dock only beside the work
// area and tool bars only above and below it, the browser's width snaps to nothing or to its
// minimum, and the dock sites' font follows their height. The splitter's look, the pickers
// from the dock sites, the control bar's gestures and the online bar's news.
#include <algorithm>
#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "Units/gui/WPControl.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SystemColors.h"

namespace {

// The frame and the grips stand a little lighter than the splitter.
constexpr int32_t SplitterGripShade = 96;
// How far around a tool-bar site a bar let go still docks there, at 96 pixels per inch.
constexpr int32_t ToolbarSiteReach = 10;

} // namespace

int32_t SnapBrowserWidth(int32_t Width, int32_t MinWidth, int32_t MaxWidth)
{
    if (MaxWidth > 0)
        Width = std::min(Width, MaxWidth);
    if (Width < MinWidth)
        return Width < MinWidth / 2 ? 0 : MinWidth;
    return std::max(Width, 0);
}

int32_t DockSiteFontHeight(int32_t SiteHeight)
{
    return std::clamp(std::abs(int32_t(Round(SiteHeight * 0.51))), 1, 1000);
}

void TTamborelMainForm::WorkSplitterChanging(int32_t& Position)
{
    TCustomForm* Browser = AppForm(TAppForm::SampleList);
    if (!Browser || !WorkSplitter->Visible())
        return;
    const bool Right = WorkSplitter->Align() == alRight;
    TWPControl& Site = Right ? *SBRightDockSite : *SBLeftDockSite;
    // The site starts at the window's inner edge on its side.
    const int32_t Edge = Right ? Site.Left() + Site.Width() : Site.Left();
    const int32_t Proposed = Right ? Edge - Position - WorkSplitter->Width() : Position - Edge;
    const int32_t Width =
        SnapBrowserWidth(Proposed, Browser->Constraints.MinWidth, Browser->Constraints.MaxWidth);
    Site.SetWidth(Width);
    Position = Right ? Edge - Width - WorkSplitter->Width() : Edge + Width;
    Update();
}

void TTamborelMainForm::WorkSplitterPaint()
{
    TDIB* DIB = WorkSplitter->QuickCanvas().FDIB;
    if (!DIB)
        return;
    const int32_t Width = WorkSplitter->Width(), Height = WorkSplitter->Height();
    const uint32_t Fill = uint32_t(ColorToRGB(WorkSplitter->Color()));
    const uint32_t Grip = OpaqueFromTColor(ShadeColor(Fill, SplitterGripShade));
    const int32_t Pixel = MainDispMetrics ? MainDispMetrics->PixelSizeRI : 1;
    DIB->FramedRect({0, 0, Width, Height}, Grip, OpaqueFromTColor(Fill), 256, Pixel);
    const int32_t Half = Width / 8;
    if (Half <= 0)
        return;
    const TPoint Centre{Width / 2, Height / 2};
    for (int32_t I = -2; I <= 2; ++I) {
        const int32_t Y = Centre.Y + I * 4 * Half;
        DIB->FillRect({Centre.X - Half, Y - Half, Centre.X + Half, Y + Half}, Grip, 256);
    }
}

void TTamborelMainForm::WorkSplitterMouseMove(TShiftState Shift)
{
    if (!(Shift & (ssLeft | ssRight | ssMiddle)) && !GetCaptureControl())
        MainWindowLinks().Browser->DoAutoHide();
}

void TTamborelMainForm::TopDockSiteMouseDown(TMouseButton Button)
{
    if (Button == TMouseButton::mbMiddle || Button == TMouseButton::mbX2)
        ShowPluginPicker(PluginPickerMode, -1, -10);
    else if (Button == TMouseButton::mbX1)
        ShowPluginPicker(ProjectPickerMode, -1, -10);
}

void TTamborelMainForm::ControlToolBarGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (EventInfo.Location.Y < NewMainMenu->Top())
        TranslateGestureInfo(*this, *ControlToolBar, EventInfo, Handled);
}

void TTamborelMainForm::OnlineToolBarVisibleChanged()
{
    if (OnlineToolBar->Visible())
        MainWindowLinks().Browser->StartNewsDownload();
}

void TTamborelMainForm::TopDockSiteResize()
{
    const int32_t Height = DockSiteFontHeight(TopDockSite->Height());
    if (TopDockSite->QuickFont().Height() != float(Height))
        TopDockSite->QuickFont().SetHeight(float(Height));
}

void TTamborelMainForm::InstallDockingRules()
{
    for (TWPControl* Side : {SBLeftDockSite, SBRightDockSite}) {
        Side->OnGetSiteInfo = [](TObject&, TControl& Client, TRect&, TPoint, bool& CanDock) {
            CanDock = dynamic_cast<TCustomForm*>(&Client) != nullptr;
        };
        // As wide as the form's client, as high as the site, from the site's left edge (the
        // right site's rectangle ends there).
        Side->OnDockOver = [this, Side](TObject&, TDragDockObject& Source, int32_t, int32_t, TDragState, bool&) {
            const TPoint Origin = Side->ClientToScreen({0, 0});
            const int32_t Width = static_cast<TWinControl&>(Source.Control()).ClientWidth();
            const int32_t Left = Side == SBRightDockSite ? Origin.X - Width : Origin.X;
            Source.DockRect = {Left, Origin.Y, Left + Width, Origin.Y + Side->Height()};
        };
        Side->OnUnDock = [Side](TObject&, TControl&, TWinControl*, bool&) {
            if (Side->DockClientCount() <= 1)
                Side->SetWidth(0);
        };
    }
    for (TQuickControlBar* Site : DockSites) {
        // An empty site has no height: it takes the bars let go near it.
        Site->OnGetSiteInfo = [](TObject&, TControl& Client, TRect& Influence, TPoint, bool& CanDock) {
            CanDock = dynamic_cast<TQuickToolBar*>(&Client) != nullptr;
            const int32_t Reach = MainDispMetrics ? MainDispMetrics->ScalePixels(ToolbarSiteReach) : ToolbarSiteReach;
            Influence = {Influence.Left - Reach, Influence.Top - Reach, Influence.Right + Reach, Influence.Bottom + Reach};
        };
        Site->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
            TopDockSiteMouseDown(Button);
        };
    }
    WorkSplitter->OnPaint = [this](TObject&) { WorkSplitterPaint(); };
    WorkSplitter->OnMouseMove = [this](TObject&, TShiftState Shift, int32_t, int32_t) { WorkSplitterMouseMove(Shift); };
    ControlToolBar->OnGesture = [this](TObject&, const TGestureEventInfo& EventInfo, bool& Handled) {
        ControlToolBarGesture(EventInfo, Handled);
    };
}

void TTamborelMainForm::MaxBtnMouseDown(TMouseButton Button)
{
    if (Button != TMouseButton::mbRight)
        return;
    ToggleTaskbarAutoHide(-1);
    SetWindowState(TWindowState::wsMaximized);
}
