/*
 * Stores and restores the arrangement of tool bars, windows, hint bar and splitters in an ini
 * file. Loading fills the shortcut bars first, then places the bars, then the windows, and last
 * the splitter ratios; saving writes the same keys. The main window's own placement is saved here
 * but read only after a display change, where the default arrangement is laid down before the
 * stored one. The engine and the windows may be absent, and their entries are then passed over.
 */
#include "engine/mainwindow/MainWindowLayout.h"

#include <algorithm>

#include "Units/base/FormPlacement.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ToolbarPlacement.h"
#include "engine/mainwindow/VNHintBar.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/FXForm.h"
#include "platform/vcl/Screen.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"

namespace {

std::u16string Text(int32_t V) { return Utf8ToUtf16(std::to_string(V)); }

// The dock's row height is part of the section name, so each height keeps its own tool-bar layout:
// a height of 24 uses the section ending in Toolbars\24.
std::u16string ToolbarsSection(TTamborelMainForm& Main)
{
    return LayoutSection + u"\\Toolbars\\" + Text(Main.TopDockSite->RowSize());
}

// The placement routines add the form's name.
std::string FormsSection() { return Utf16ToUtf8(LayoutSection); }

// Tool bars 0, 3, 4 and 7 keep their width; the others size themselves.
uint8_t ToolbarFlags(int32_t Tag)
{
    const bool KeepsWidth = Tag == 0 || Tag == 3 || Tag == 4 || Tag == 7;
    return fpDockParent | fpVisible | fpPosition | (KeepsWidth ? fpWidth : 0);
}

struct TPlacedWindow {
    TAppForm Kind;
    uint8_t Flags;
};
// The main window's own placement is read with its creation.
constexpr TPlacedWindow PlacedWindows[] = {
    {TAppForm::MainForm, fpPosition | fpSize},
    {TAppForm::StepSeq, fpFormParent | fpVisible | fpPosition | fpSize},
    {TAppForm::SampleList, fpDockParent | fpVisible | fpPosition | fpSize},
    {TAppForm::FX, fpFormParent | fpVisible | fpPosition | fpSize},
    {TAppForm::EventEdit, fpFormParent | fpVisible | fpPosition | fpSize},
};

// Gives null for a window that does not exist as well as for one that is no placed control; the
// callers skip both.
TPlacedControl* Placed(TAppForm Kind) { return dynamic_cast<TPlacedControl*>(AppForm(Kind)); }

int32_t TagOrNone(const std::u16string& Item)
{
    try {
        size_t Used = 0;
        const int32_t N = std::stoi(Utf16ToUtf8(Item), &Used);
        // The whole text has to be a number: "12" gives 12, while "12a" stops after two characters
        // and gives -1. An empty or too large number throws and gives -1 too.
        return Used == Item.size() ? N : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

void LoadContainerItems(TTamborelMainForm& Main, TQuickToolBar& Bar, TQuickRegIniFile& IniFile)
{
    const std::u16string Items = IniFile.ReadString(ToolbarsSection(Main) + u"\\" + Bar.Name(), u"Items", u"-");
    // The default "-" tells a bar that was never saved from one saved with no items. The first
    // keeps its present items, the second gets them all hidden.
    if (Items == u"-")
        return;
    for (int32_t I = 0; I < Bar.ControlCount(); ++I)
        Bar.Controls(I)->SetVisible(false);
    size_t Start = 0;
    while (Start <= Items.size() && !Items.empty()) {
        // The last item has no comma, so its end is the end of the text. With "3,7" the first
        // round takes 3 and goes on at 2, the second takes 7 and goes on at 4, past the length of
        // 3, which ends the loop.
        const size_t End = std::min(Items.find(u',', Start), Items.size());
        const int32_t Tag = TagOrNone(Items.substr(Start, End - Start));
        const auto Found = std::find_if(Main.ToolbarItems.begin(), Main.ToolbarItems.end(),
                                        [Tag](const TControl* C) { return C->Tag == Tag; });
        // Tags that match no item are skipped. A found item moves over from whatever bar held it,
        // and bringing each to the front in turn leaves the controls in the list's order, the
        // order in which ContainerItems writes them.
        if (Found != Main.ToolbarItems.end()) {
            (*Found)->SetParent(&Bar);
            (*Found)->SetVisible(true);
            (*Found)->BringToFront();
        }
        Start = End + 1;
    }
}

std::u16string ContainerItems(TQuickToolBar& Bar)
{
    std::u16string Items;
    for (int32_t I = 0; I < Bar.ControlCount(); ++I) {
        const TControl& C = *Bar.Controls(I);
        // Hidden items are left out, as loading hides whatever the list does not name. A bar with
        // nothing visible gives an empty text, which is not the "-" of an unsaved bar.
        if (!C.Visible())
            continue;
        if (!Items.empty())
            Items += u",";
        Items += Text(C.Tag);
    }
    return Items;
}

int32_t ScaledBy(const TControl& Control, float V)
{
    const TDispMetrics* Metrics = GetDispMetrics(Control);
    return Metrics ? Metrics->ScalePixels(V) : int32_t(Round(V));
}

// Inside the work area on every side, the right and bottom keeping a margin.
int32_t PullInside(int32_t Pos, int32_t Size, int32_t First, int32_t Last, int32_t Margin)
{
    // The near edge is applied last and so wins when the window does not fit. In an area from 0 to
    // 1920 with a margin of 8, a window 300 wide at 1900 moves to 1612, and one 2000 wide starts
    // at 0.
    return std::max(std::min(Pos, Last - Size - Margin), First);
}

void LoadHintBar(TTamborelMainForm& Main, TQuickRegIniFile& IniFile)
{
    TCustomForm* HintBar = AppForm(TAppForm::HintBar);
    if (!HintBar)
        return;
    const std::u16string Section = LayoutSection + u"\\VNHintBarForm";
    const int32_t S1 = ScaledBy(*HintBar, 1), S8 = ScaledBy(*HintBar, 8);
    // Without a stored position the bar sits at the bottom left of the main window's client area,
    // turned into screen coordinates like the stored ones.
    const TPoint Default = Main.ClientToScreen({S1, Main.ClientHeight() - HintBar->Height() - S8});
    int32_t Left = IniFile.ReadInteger(Section, u"Left", Default.X);
    int32_t Top = IniFile.ReadInteger(Section, u"Top", Default.Y);
    // The user's choice, not whether the bar shows just now: it comes and fades with the hints.
    HintBarDemand = IniFile.ReadBool(Section, u"Visible", HintBarDemand > 0) ? 1 : 0;
    // A stored position can lie outside the present work area, for instance after a change of
    // resolution, so it is pulled back in before use.
    const TRect Work = Screen->WorkAreaRect();
    Left = PullInside(Left, HintBar->Width(), Work.Left, Work.Right, S8);
    Top = PullInside(Top, HintBar->Height(), Work.Top, Work.Bottom, S8);
    HintBar->SetBounds(Left, Top, HintBar->Width(), HintBar->Height());
}

// A browser that hides by itself leaves the whole width to the work area, from its side.
void FollowAutoHidingBrowser(TTamborelMainForm& Main)
{
    TCustomForm* Browser = AppForm(TAppForm::SampleList);
    if (!Browser || !MainWindowLinks().Browser->AutoHides() || Browser->Floating())
        return;
    // A browser placed without docking has no host site; its parent then tells which side it is
    // on.
    const TWinControl* Site = Browser->HostDockSite() ? Browser->HostDockSite() : Browser->Parent();
    if (Site == Main.SBRightDockSite || Site == Main.SBLeftDockSite)
        Main.WorkSplitter->SetAspect(Site == Main.SBRightDockSite ? 1 : 0);
}

void SaveHintBar(TQuickRegIniFile& IniFile)
{
    TCustomForm* HintBar = AppForm(TAppForm::HintBar);
    if (!HintBar)
        return;
    const std::u16string Section = LayoutSection + u"\\VNHintBarForm";
    IniFile.WriteInteger(Section, u"Left", HintBar->Left());
    IniFile.WriteInteger(Section, u"Top", HintBar->Top());
    // The demand is written rather than the bar's visibility, matching what LoadHintBar reads
    // back.
    IniFile.WriteBool(Section, u"Visible", HintBarDemand > 0);
}

} // namespace

void LoadWindowLayout(TTamborelMainForm& Main, TQuickRegIniFile& IniFile)
{
    // The shortcut bars get their items before the bars are resized and placed, so both steps work
    // with the final contents.
    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag)
        LoadContainerItems(Main, *Main.ToolbarPanels[size_t(Tag)], IniFile);
    Main.ResizeToolbars();
    Main.OnlineToolBar->OnVisibleChanged = [&Main](TObject&) { Main.OnlineToolBarVisibleChanged(); };

    // The sites are held in an update until all the bars are read, so they need not settle again
    // after each bar. Every BeginUpdate here has its EndUpdate below.
    for (TQuickControlBar* Site : Main.DockSites)
        Site->BeginUpdate();
    TToolbarPlacement Placement(Main);
    for (TQuickToolBar* Bar : Main.ToolbarPanels)
        Placement.Read(*Bar, IniFile, Utf16ToUtf8(ToolbarsSection(Main)));
    for (TQuickControlBar* Site : Main.DockSites)
        Site->EndUpdate();

    LoadHintBar(Main, IniFile);
    for (const TPlacedWindow& W : PlacedWindows)
        if (TPlacedControl* Form = Placed(W.Kind); Form && W.Kind != TAppForm::MainForm)
            ReadFormPlacement(*Form, IniFile, FormsSection());
    MainWindowLinks().Editors->EditorsFromToReg(false);

    const std::u16string Browser = LayoutSection + u"\\SampleListForm";
    // The present ratio is the default, so a missing entry changes nothing. The same holds for the
    // spare ratio and the mixer's meters.
    Main.WorkSplitter->SetAspect(float(IniFile.ReadFloat(Browser, u"SplitterAspect", Main.WorkSplitter->Aspect())));
    Main.WorkSplitter->SpareAspect =
        float(IniFile.ReadFloat(Browser, u"SplitterSpareAspect", Main.WorkSplitter->SpareAspect));
    if (EngineObjects) {
        // This is a reference into the mixer's options, so the value read is stored there
        // directly. It has to be in place before the mixer window adjusts its panels below.
        float& MetersAspect = EngineObjects->Mixer().Options.SplitterRatio;
        MetersAspect = float(IniFile.ReadFloat(LayoutSection + u"\\FXForm", u"MetersAspect", MetersAspect));
    }
    if (auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX)))
        Mixer->AdjustPanels();
    if (EngineObjects)
        EngineObjects->NoteInput().Typed().LoadTypingKeyboardLayout();
    Main.ResetLoadHistory();
    // Comes after the splitter ratio is read, since it replaces that ratio when the browser hides
    // by itself.
    FollowAutoHidingBrowser(Main);
}

void SaveWindowLayout(TTamborelMainForm& Main, TQuickRegIniFile& IniFile)
{
    TToolbarPlacement Placement(Main);
    // All the bars get a placement, but the item lists below are written only for the shortcut
    // bars, the ones whose contents loading rebuilds.
    for (int32_t Tag = 0; Tag < MainToolbarCount; ++Tag)
        Placement.Write(*Main.ToolbarPanels[size_t(Tag)], IniFile, Utf16ToUtf8(ToolbarsSection(Main)), ToolbarFlags(Tag));
    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag) {
        TQuickToolBar& Bar = *Main.ToolbarPanels[size_t(Tag)];
        IniFile.WriteString(ToolbarsSection(Main) + u"\\" + Bar.Name(), u"Items", ContainerItems(Bar));
    }
    SaveHintBar(IniFile);
    // Unlike loading, this writes the main window too. Windows that do not exist are skipped and
    // keep their earlier entries.
    for (const TPlacedWindow& W : PlacedWindows)
        if (TPlacedControl* Form = Placed(W.Kind))
            WriteFormPlacement(*Form, IniFile, FormsSection(), W.Flags);
    MainWindowLinks().Editors->EditorsFromToReg(true);

    const std::u16string Browser = LayoutSection + u"\\SampleListForm";
    IniFile.WriteFloat(Browser, u"SplitterAspect", Main.WorkSplitter->Aspect());
    IniFile.WriteFloat(Browser, u"SplitterSpareAspect", Main.WorkSplitter->SpareAspect);
    if (EngineObjects)
        IniFile.WriteFloat(LayoutSection + u"\\FXForm", u"MetersAspect", EngineObjects->Mixer().Options.SplitterRatio);
}

void RestoreLayoutAfterDisplayChange(TTamborelMainForm& Main, TQuickRegIniFile& IniFile)
{
    // Drawing is switched off so that the default arrangement and the steps after it do not show
    // on the screen.
    SendMessage(Main.Handle(), WM_SETREDRAW, 0, 0);
    // The default arrangement comes first, so whatever the file has no entry for ends in a defined
    // place. The main window is then read separately, because LoadWindowLayout passes over it.
    Main.ArrangeWindows(-1, 0);
    ReadFormPlacement(Main, IniFile, FormsSection());
    LoadWindowLayout(Main, IniFile);
    SendMessage(Main.Handle(), WM_SETREDRAW, 1, 0);
    // Nothing was drawn while redrawing was off, so the frame, the background and all child
    // windows are marked for painting.
    RedrawWindow(Main.Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SnapToolbarHeights(TQuickControlBar& DockSite)
{
    const int32_t Row = DockSite.RowSize();
    DockSite.BeginUpdate();
    for (int32_t I = 0; I < DockSite.ControlCount(); ++I) {
        TControl& C = *DockSite.Controls(I);
        // Heights go to the nearest whole number of rows: with rows of 24, a bar 40 high is 1.67
        // rows and becomes 48. The division is done in double, as whole numbers would cut it to 1
        // row before rounding.
        C.SetHeight(int32_t(Round(double(C.Height()) / Row)) * Row);
    }
    DockSite.EndUpdate();
}
