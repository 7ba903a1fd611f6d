// The main window's default arrangements: the shortcut items, the tool bars packed into the
// dock sites' rows, the browser's width and the editor windows in the work area.
#include <algorithm>
#include <climits>
#include <vector>

#include "Units/base/QuickRegIniFile.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/WPControl.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "engine/mainwindow/ToolbarRowPacking.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"

namespace {

// A control without display metrics counts as unscaled, so lengths pass through unchanged and
// callers can divide by the result.
float Scaling(const TControl& Control)
{
    const TDispMetrics* Metrics = GetDispMetrics(Control);
    return Metrics ? Metrics->PPIScaling : 1;
}

// Takes a length at scale 1 and rounds it to whole pixels: 16 at a factor of 1.5 gives 24.
int32_t Scaled(const TControl& Control, float V) { return int32_t(Round(V * Scaling(Control))); }

struct TItemPlace {
    TQuickBtn* Button;
    TQuickToolBar* Bar;
    bool Shown;
};

// Lists every shortcut button with its bar for the mode, the hidden ones included. The order
// matters, because PlaceItems brings the shown buttons to the front one after another. The undo
// button appears once: on the second bar, or in mode 3 on the third, between paste and
// ParamCtrlBigBtn.
std::vector<TItemPlace> ItemPlaces(TTamborelMainForm& M, int32_t Mode, bool Wide)
{
    const bool Editing = Mode != 2;
    std::vector<TItemPlace> P;
    for (TQuickBtn* B : {M.ViewPLBtn, M.ViewPRBtn, M.ViewSSBtn, M.ViewFXBtn, M.ViewSBBtn, M.ViewProjPickerBtn,
                         M.ViewPlugPickerBtn, M.ViewTTBtn})
        P.push_back({B, M.ShortcutToolBar, true});
    P.push_back({M.ArrangeBtn, M.ShortcutToolBar, Wide});
    if (Mode != 3)
        P.push_back({M.UndoBtn, M.ShortcutToolBar2, true});
    P.insert(P.end(), {{M.SaveAsBtn, M.ShortcutToolBar2, Wide},
                       {M.RenderBtn, M.ShortcutToolBar2, Wide},
                       {M.EditAudioBtn, M.ShortcutToolBar2, true},
                       {M.RecAudioBtn, M.ShortcutToolBar2, true},
                       {M.SongSetBtn, M.ShortcutToolBar2, Wide},
                       {M.HelpBtn, M.ShortcutToolBar2, true},
                       {M.AddStuffBtn, M.ShortcutToolBar3, Wide},
                       {M.CtrlKeyBtn, M.ShortcutToolBar3, true},
                       {M.AltKeyBtn, M.ShortcutToolBar3, true},
                       {M.ShiftKeyBtn, M.ShortcutToolBar3, true},
                       {M.CutBtn, M.ShortcutToolBar3, Editing},
                       {M.CopyBtn, M.ShortcutToolBar3, Editing},
                       {M.PasteBtn, M.ShortcutToolBar3, Editing}});
    if (Mode == 3)
        P.push_back({M.UndoBtn, M.ShortcutToolBar3, true});
    P.push_back({M.ParamCtrlBigBtn, M.ShortcutToolBar3, Editing});
    return P;
}

// Called only for modes from 0 up. W96 is the top site's width with the display scaling divided
// out, so the limits here hold at any scaling.
void PlaceItems(TTamborelMainForm& M, int32_t Mode, bool Wide, int32_t W96)
{
    for (const TItemPlace& I : ItemPlaces(M, Mode, Wide)) {
        // Hidden buttons move to their bar as well, so a later change of mode finds each one under
        // a known parent.
        I.Button->SetParent(I.Bar);
        I.Button->SetVisible(I.Shown);
        if (I.Shown)
            I.Button->BringToFront();
    }
    for (TQuickToolBar* Bar : M.ToolbarPanels)
        Bar->SetVisible(true);
    // Must follow the loop that shows every bar. The buttons just put on the third bar disappear
    // with it.
    if (Mode <= 1)
        M.ShortcutToolBar3->SetVisible(false);
    // A top site of 1300 pixels at a scaling of 1.5 gives 867, so the online bar is hidden there
    // although the pixel count is above 900.
    if (W96 < 900 || Mode == 3)
        M.OnlineToolBar->SetVisible(false);

    // The bars get their widths before the monitor bar is sized, since from mode 2 on its width is
    // what the others leave over.
    M.ResizeToolbars();
    for (TQuickToolBar* Bar : {M.ControlToolBar, M.PatternToolBar, M.OnlineToolBar})
        Bar->ResetWidth();

    TQuickToolBar& Monitor = *M.MonitorToolBar;
    int32_t Width;
    if (Mode <= 1) {
        Width = int32_t(Round(Monitor.DefaultWidth * (Wide ? 1.2 : 1.0)));
    } else {
        // With a bottom site of 1920, four bars taking 1200 together and a visible online bar of
        // 300, the monitor bar gets 420.
        Width = M.BottomDockSite->Width();
        for (TQuickToolBar* Bar : {M.ShortcutToolBar3, M.ShortcutToolBar2, M.TimeToolBar, M.CPUToolBar})
            Width -= Bar->Width();
        if (M.OnlineToolBar->Visible())
            Width -= M.OnlineToolBar->Width();
    }
    // A maximum of zero or less means no limit.
    if (Monitor.Constraints.MaxWidth > 0)
        Width = std::min(Width, Monitor.Constraints.MaxWidth);
    // The minimum is applied last, so it wins over the maximum and also catches a remainder that
    // came out negative.
    Monitor.SetWidth(std::max(Width, Monitor.Constraints.MinWidth));
}

// One pass places either the shown bars or the hidden ones.
class TBarPlacer {
public:
    TBarPlacer(TTamborelMainForm& Main, bool ShownPass) : M(Main), Shown(ShownPass) { UseSite(*M.TopDockSite); }

    void UseSite(TQuickControlBar& NewSite)
    {
        // Starts the packing afresh for the new site, so anything set on Rows before this call,
        // such as a lifted width limit, is lost.
        Site = &NewSite;
        Rows.RowSize = std::max(Site->RowSize(), 1);
        Rows.Overlap = Site->Overlap.X;
        Rows.AvailableWidth = Site->Width();
        Rows.MinMovedY = M.ControlToolBar->Height();
        Rows.ClearRows();
        Rows.Y = 0;
    }
    void Place(int32_t Index)
    {
        TQuickToolBar& Bar = *M.ToolbarPanels[size_t(Index)];
        // A bar of the other kind is passed over before it reaches the packing and so leaves no
        // gap in the row.
        if (Bar.Visible() != Shown)
            return;
        Bar.BringToFront();
        // Docks only when the host or the parent differs, so a bar already in place is merely
        // moved.
        if (Bar.HostDockSite() != Site || Bar.Parent() != Site)
            Bar.ManualDock(Site, Bar.BoundsRect());
        const TPoint P = Rows.Place(Bar.Width(), Bar.Height());
        M.PlaceToolbar(Bar, P.X, P.Y);
    }
    // The numbers index ToolbarPanels, and their order is the packing order. Modes below 2 use the
    // top site alone; the others continue on the bottom site. Bar 9 follows bar 6 in mode 1 and
    // bar 5 in mode 0, and mode -1 does not place it.
    void PlaceAll(int32_t Mode)
    {
        for (int32_t I : {0, 1, 2})
            Place(I);
        Rows.Y = 0;
        if (Mode < 2) {
            Place(6);
            if (Mode == 1)
                Place(9);
            Place(4);
            Place(5);
            if (Mode == 0)
                Place(9);
            Rows.Y = Rows.RowSize;
            Place(3);
            Place(8);
            // The last bars are packed without regard to the site's width.
            Rows.AvailableWidth = INT_MAX;
            Place(7);
            Place(10);
        } else {
            Place(8);
            Rows.Y = Rows.RowSize;
            Place(3);
            UseSite(*M.BottomDockSite);
            for (int32_t I : {10, 9, 4, 6, 5})
                Place(I);
            // Has to come after UseSite, which sets the width back to that of the site.
            Rows.AvailableWidth = INT_MAX;
            Place(7);
        }
    }

private:
    TTamborelMainForm& M;
    bool Shown;
    TQuickControlBar* Site = nullptr;
    TToolbarRowPacking Rows;
};

// Without the third shortcut bar a slightly narrower online bar fills the room right of it.
void WidenOnlineBar(TTamborelMainForm& M)
{
    TQuickToolBar& Online = *M.OnlineToolBar;
    // A hidden bar was not placed in this pass: its left edge says nothing about the room.
    if (M.ShortcutToolBar3->Visible() || !Online.Visible() || Online.Parent() != M.TopDockSite)
        return;
    const int32_t Room = M.TopDockSite->Width() - Online.Left();
    // At scale 1, an online bar 380 wide with 420 of room grows to 420. One 350 wide stays,
    // because 350 + 60 falls short of the room.
    if (Online.Width() < Room && Room <= Online.Width() + Scaled(M, 60))
        Online.SetWidth(Room);
}

// The rack goes first because the playlist starts at its right edge.
void ArrangeEditorWindows(TTamborelMainForm& M, int32_t Mode)
{
    TWPControl& Work = *M.WorkPanel;
    TCustomForm* Rack = AppForm(TAppForm::StepSeq);
    if (Rack && Rack->Parent() == &Work)
        Rack->SetBounds(0, 0, Rack->Width(), Rack->Height());

    if (TCustomForm* Playlist = AppForm(TAppForm::EventEdit); Playlist && Playlist->Parent() == &Work) {
        const bool Maximized = Playlist->WindowState() == TWindowState::wsMaximized;
        // The playlist leaves the maximized state so that the bounds below are set on the normal
        // window, and is maximized again afterwards. Below mode 2 a maximized playlist is left
        // alone.
        if (Mode >= 2 && Maximized)
            Playlist->SetWindowState(TWindowState::wsNormal);
        if (Playlist->WindowState() != TWindowState::wsMaximized) {
            // A rack 600 wide in a work area of 1600 puts the playlist at 600 with a width of
            // 1000. Without a rack in the work area it starts at 0.
            const int32_t Left = std::min(Rack && Rack->Parent() == &Work ? Rack->Left() + Rack->Width() : 0,
                                          Work.ClientWidth() + Playlist->Width() - Playlist->ClientWidth());
            Playlist->SetBounds(Left, 0, Work.ClientWidth() - Left, Work.ClientHeight());
        }
        if (Mode >= 2)
            Playlist->SetWindowState(TWindowState::wsMaximized);
        if (Mode == -1)
            Playlist->SetVisible(true);
    }

    // The other editors open in the work area take a common size; rolled up or maximized
    // ones stay so.
    for (TCustomWPForm* Editor : MainWindowLinks().Editors->ExtraEditorWindows())
        if (Editor->Parent() == &Work && Editor->WindowState() != TWindowState::wsMaximized &&
            !Editor->GetCaptionized())
            Editor->SetClientBounds(INT_MAX, INT_MAX, int32_t(Round(Work.ClientWidth() * 2 / 3.0)),
                                    int32_t(Round(Work.ClientHeight() * 3 / 4.0)));

    if (TCustomForm* Mixer = AppForm(TAppForm::FX); Mixer && Mixer->Parent() == &Work) {
        // Sits on the bottom edge at its own height, with an equal margin left and right.
        Mixer->SetBounds(Scaled(M, 16), Work.Height() - Mixer->Height(), Work.Width() - Scaled(M, 32),
                         Mixer->Height());
        if (Mode == -1)
            Mixer->SetVisible(true);
    }
}

} // namespace

int32_t TTamborelMainForm::GetDefaultBrowserSize()
{
    // A site 1280 wide gives 185. At scale 1, 1920 gives 277, which is cut to 240, and 960 gives
    // 138, which is raised to 140. The product is taken in 64 bits so that it can't overflow.
    const int32_t Size = int32_t(int64_t(TopDockSite->Width()) * 185 / 1280);
    return std::clamp(Size, Scaled(*this, 140), Scaled(*this, 240));
}

// Mode -1 leaves the shortcut items as they are and shows the playlist and the mixer. In Flags, 1
// saves the layout at the end and 2 brackets the placing with BeginUpdate and EndUpdate on the
// dock sites and realigns them once more after the hidden bars.
void TTamborelMainForm::ArrangeWindows(int32_t Mode, int32_t Flags)
{
    // Comes first, because the widths read below are those of the maximized window.
    SetWindowState(TWindowState::wsMaximized);
    const int32_t W96 = int32_t(Round(TopDockSite->Width() / Scaling(*this)));
    // Painting stays off while the bars move. It is turned on again after the catch, so a failed
    // arrangement caught there still gets its repaint.
    SendMessage(Handle(), WM_SETREDRAW, 0, 0);
    try {
        if (ArrangeFault)
            ArrangeFault();
        // The browser docks itself once it is built; an empty site stays closed.
        if (SBLeftDockSite->DockClientCount() > 0)
            SBLeftDockSite->SetWidth(GetDefaultBrowserSize());
        SBLeftDockSite->SetVisible(true);
        SBRightDockSite->SetVisible(true);
        if (Flags & 2)
            for (TQuickControlBar* Site : DockSites)
                Site->BeginUpdate();
        if (Mode >= 0)
            PlaceItems(*this, Mode, W96 > 1280, W96);
        // Also needed in mode -1, which skips PlaceItems: the shown pass would pass over a hidden
        // bar.
        ControlToolBar->SetVisible(true);
        TBarPlacer(*this, true).PlaceAll(Mode);
        if (Mode < 2)
            WidenOnlineBar(*this);
        // Needs the finished shown pass, since it takes the transport bar's left edge and each
        // bar's own top.
        if (Mode == 1)
            for (TQuickToolBar* Bar : {PatternToolBar, TimeToolBar})
                PlaceToolbar(*Bar, TransportToolBar->Left(), Bar->Top());
        if (Flags & 2)
            for (TQuickControlBar* Site : DockSites)
                Site->EndUpdate();
        // Both sites lay their rows out anew (a pixel more would round up to a whole new row here).
        for (TQuickControlBar* Site : DockSites)
            Site->Realign();
        // A second placer has its own rows, so the hidden bars are packed from the top again and
        // don't push the shown ones along.
        TBarPlacer Hidden(*this, false);
        Hidden.PlaceAll(Mode);
        if (Flags & 2)
            for (TQuickControlBar* Site : DockSites)
                Site->Realign();
        ArrangeEditorWindows(*this, Mode);
    } catch (const std::exception&) {
        ShowMsgBox(u"Debug|Window arranging failed", MB_ICONASTERISK);
    }
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    // Nothing was drawn while painting was off, so the frame, the background and all child windows
    // are invalidated together.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    UpdateWorkSplitterAspect();
    if (Mode >= 2) {
        WorkSplitter->SpareAspect = 0;
        WorkSplitter->FlipWithSpareAspect();
    }
    // Stands last so that the saved layout includes the splitter's change.
    if ((Flags & 1) && AppSettingsFile)
        SaveWindowLayout(*this, *AppSettingsFile);
}

// Keeps the bar's size. The callback receives the position asked for, not one read back from the
// bar.
void TTamborelMainForm::PlaceToolbar(TQuickToolBar& Bar, int32_t X, int32_t Y)
{
    Bar.SetBounds(X, Y, Bar.Width(), Bar.Height());
    if (OnToolbarPlaced)
        OnToolbarPlaced(Bar, {X, Y});
}

void TTamborelMainForm::UpdateWorkSplitterAspect() { WorkSplitter->UpdateAspect(); }
