// The work splitter and the dock sites as the user moves them: the browser's width snaps to
// nothing or to its minimum, and the dock sites' font follows their height.
#include <algorithm>
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/WPControl.h"
#include "engine/app/MainForms.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/vcl/Forms.h"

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
    const TRect Inner = GetClientRect();
    const int32_t Proposed = Right ? Inner.Right - Position - WorkSplitter->Width() : Position - Inner.Left;
    const int32_t Width =
        SnapBrowserWidth(Proposed, Browser->Constraints.MinWidth, Browser->Constraints.MaxWidth);
    Site.SetWidth(Width);
    Position = Right ? Inner.Right - Width - WorkSplitter->Width() : Inner.Left + Width;
    Update();
}

void TTamborelMainForm::TopDockSiteResize()
{
    const int32_t Height = DockSiteFontHeight(TopDockSite->Height());
    if (TopDockSite->QuickFont().Height() != float(Height))
        TopDockSite->QuickFont().SetHeight(float(Height));
}
