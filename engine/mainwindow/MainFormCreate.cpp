// The main window's creation: the tool bars and menus wired, the start-up entry of the debug
// log, the cursors, the master scope and the info label, the window's size and placement.
#include <algorithm>
#include <climits>

#include "Units/base/FormPlacement.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/WPControl.h"
#include "Units/gui/NewMenu.h"
#include "engine/commands/MIDIForm.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EnginePluginFormLinks.h"
#include "engine/app/EngineStart.h"
#include "engine/app/AppSettings.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainForms.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/RunningInstance.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/GUIRefreshLinks.h"
#include "engine/mainwindow/MainCursors.h"
#include "engine/mainwindow/MainSkinImageWindows.h"
#include "engine/mainwindow/MainMIDIProcessLinks.h"
#include "engine/mainwindow/MainGlobalCommandLinks.h"
#include "engine/mainwindow/MainTapLinks.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/ParamMenu.h"
#include "engine/mainwindow/TransportButtons.h"
#include "engine/mainwindow/TransportOptionButtons.h"
#include "engine/mainwindow/InfoWindowLinks.h"
#include "engine/mainwindow/MainFileDialogs.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/PluginDatabaseMenus.h"
#include "engine/mainwindow/RackMainLinks.h"
#include "engine/mainwindow/MainFormInit.h"
#include "engine/mainwindow/StartLogEntry.h"
#include "engine/mainwindow/VNHintBar.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Monitors.h"
#include "platform/win/CodePage.h"

namespace {

// Menu flags of the items whose picture is dragged out, and of the ones that keep a tool
// bar's label.
constexpr TQuickMenuItemFlags DragOutFlag = 0x40, ThumbnailFlag = 0x10, LabelFlag = 0x20;

} // namespace

// The order is fixed: CreateDesign makes the bars, panels and menus, and FormCreate dereferences
// those members at once, so it has to come last. The image list and the skin windows exist before
// the first control does.
TTamborelMainForm::TTamborelMainForm(TComponent* AOwner) : TVectorForm(AOwner)
{
    SetName(u"TamborelMainForm");
    TimeArrowList = new TDIBmpList(this);
    FSkinImageWindows = std::make_unique<TMainSkinImageWindows>(*this);
    CreateDesign();
    CreateDisplays();
    FormCreate();
}

// The handlers cleared here hold this window's pointer but are stored in the engine's objects, so
// a hint, key or menu event arriving once the window is gone would call into freed memory. A new
// handler that FormCreate hangs on those objects with a captured this needs its own line here.
// Without an engine none was set, hence the test.
TTamborelMainForm::~TTamborelMainForm()
{
    UnhookApplicationEvents();
    if (EngineObjects) {
        EngineObjects->VisualUpdates().DisplayHint = nullptr;
        EngineObjects->PluginFormLinks().OnMainKeyDown = EngineObjects->PluginFormLinks().OnMainKeyUp = nullptr;
        EngineObjects->MainWindowLinks().MenuSelectItem = nullptr;
        EngineObjects->MainWindowLinks().FlashUndoButton = nullptr;
    }
}

void TTamborelMainForm::CreateParams(TCreateParams& Params)
{
    // The base class fills Params first. Done the other way round, its values could replace the
    // class name and the style bits set below.
    TVectorForm::CreateParams(Params);
    Params.WinClassName = MainWindowClass;
    Params.Style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}

// Runs in phases: the bars are indexed by tag, the engine's helpers built, the window placed,
// everything scaled, and only then are the resize and paint handlers set. EngineObjects may be
// null; the window then still comes up, but Ops, Refresh and the other helpers made in the guarded
// block stay empty.
void TTamborelMainForm::FormCreate()
{
    Options |= wpNoGlass | wpNoMaximizedBorder;
    WorkPanel->SetQuickControlStyle(WorkPanel->QuickControlStyle() | csNoFlicker | csPaintParent);
    ActiveLight = 0;
    DockSites = {TopDockSite, BottomDockSite};

    TopDockSite->QuickFont().SetName("P_QVGlyphs");
    for (TQuickControlBar* Site : DockSites) {
        Site->SetQuickControlStyle(Site->QuickControlStyle() | csNoPaint);
        Site->SetTransparent(true);
        // Replaces the row sizes CreateDesign gave, 41 for the top site and 38 for the bottom one,
        // so that both use the same row plus their own vertical overlap.
        Site->SetRowSize(41 + Site->Overlap.Y);
    }
    // Turns the site's children into an array indexed by the tag CreateDesign gave each bar, which
    // is its row in the Bars table. Children that are not tool bars are passed over. The loop
    // below and the builders after it dereference the entries untested, so each tag needs a bar.
    for (int32_t I = 0; I < TopDockSite->ControlCount(); ++I)
        if (auto* Bar = dynamic_cast<TQuickToolBar*>(TopDockSite->Controls(I)))
            ToolbarPanels[size_t(Bar->Tag)] = Bar;
    for (TQuickToolBar* Bar : ToolbarPanels)
        Bar->SetColor(TColor(0x757067));

    // Both builders read ToolbarPanels, so they follow the loop that fills it.
    BuildViewToolbarItems();
    BuildShortcutList();

    static_cast<TQuickMenuItem*>(SaveStateMenu)->Flags |= DragOutFlag;
    static_cast<TQuickMenuItem*>(EESaveStateMenu)->Flags |= DragOutFlag;
    for (TMenuItem* Menu : {EEPLTrackLiveMenu, &RecMenu->Items(), &CPUMeterMenu->Items(), &ScopeMenu->Items()})
        static_cast<TQuickMenuItem*>(Menu)->MakeAllChecksNotClose();
    // These three sit at the end of the CPU meter menu, where CreateMenus adds them without hiding
    // them.
    for (TMenuItem* Hidden : {MemShowSepMenu, MemShow1Menu, MemShow2Menu})
        Hidden->SetVisible(false);

    if (EngineObjects) {
        // Logged before the helpers are built, so the start entry stands ahead of whatever they
        // log.
        EngineObjects->Posts().AppendDebugLogLine(StartLogEntry(CurrentStartLogFacts()));
        // Ops comes before Refresh, whose constructor takes a reference to it. The slider and
        // button pointers are plain copies of the members CreateDesign has set.
        Ops = std::make_unique<TMainWindowOps>(*EngineObjects);
        Ops->StartBtn = StartBtn;
        Ops->SongPosSlider = SongPosSlider;
        Ops->ShowHintMsgDirect = [this](const std::u16string& Hint) { ShowHintMsgDirect(Hint); };
        Refresh = std::make_unique<TGUIRefresh>(*EngineObjects, EngineObjects->VisualUpdates(), *Ops, GUIRefreshLinks());
        Refresh->MIDIInputLED = MIDIInputLED;
        Refresh->MIDISyncLED = MIDISyncLED;
        Refresh->TimeLabel = TimeLabel;
        CreateMeters();
        CreateMonitorBar();
        // Called with the milliseconds of the frame's interval. The hint bar and the rack may both
        // be absent, so each is tested at every frame, and the LEDs are redrawn only when the play
        // step differs from the last one lit.
        Refresh->OnFrame = [](int32_t IntervalMS) {
            if (TVNHintBarForm* Bar = HintBar())
                Bar->Animate(IntervalMS);
            // A step the rack was given while stopped shows at the next frame.
            if (StepSeqForm && StepSeqForm->Layout.PlayStep != StepSeqForm->LastLedStep)
                StepSeqForm->UpdateLeds();
        };
        // Locked tool bars make the hint bar click-through too.
        TBLockMenu->OnClick = [](TObject&) {
            if (TVNHintBarForm* Bar = HintBar())
                Bar->UpdateFormProperties();
        };
        // The item checks itself, as CreateMenus sets its AutoCheck, so the handler only passes
        // its state on as 1 or 0.
        ViewHintBarMenu->OnClick = [this](TObject&) { SetHintBarShown(ViewHintBarMenu->Checked() ? 1 : 0); };
        // The timer starts once the LEDs, the time label, the meters and OnFrame are in place, so
        // that the first frame finds them set.
        Refresh->EnableVisualTimer(true);
        TransportButtons = std::make_unique<TTransportButtons>(*this, EngineObjects->Transport());
        TransportOptions = std::make_unique<TTransportOptionButtons>(*this, EngineObjects->Transport());
        UpdateSongPosSlider();
        FileDialogs = std::make_unique<TMainFileDialogs>();
        ProjectCommands = std::make_unique<TProjectCommands>(*this, *EngineObjects);
        InfoWindow = std::make_unique<TInfoWindowLinks>(*this, *EngineObjects);
        RackLinks = std::make_unique<TRackMainLinks>(*this);
        // TapLinks has to exist before TempoTap, which is built on a reference to it.
        TapLinks = std::make_unique<TMainTapLinks>(*this);
        TempoTap = std::make_unique<TTempoTap>(*EngineObjects, *TapLinks);
        MIDIInputLinks = std::make_unique<TMainMIDIProcessLinks>(*this, EngineObjects->MIDIProcess());
        GlobalLinks = std::make_unique<TMainGlobalCommandLinks>(*this, *EngineObjects);
        EngineObjects->VisualUpdates().DisplayHint = [this](const std::u16string& Hint) {
            ShowHintMsg(Hint);
        };
        // Plugin windows of their own hand their keys here first.
        TEnginePluginFormLinks& PluginForms = EngineObjects->PluginFormLinks();
        // Key goes by reference, so a change FormKeyDown makes to it reaches the plugin window
        // that passed the key on.
        PluginForms.OnMainKeyDown = [this](uint16_t& Key, TShiftState Shift) { FormKeyDown(*this, Key, Shift); };
        PluginForms.OnMainKeyUp = [this](uint16_t& Key, TShiftState Shift) { FormKeyUp(*this, Key, Shift); };
    }

    // Set with or without an engine. The handler captures nothing and reads the hint from
    // Application when it is called.
    Application->OnHint = [](TObject&) { MainWindowLinks().Settings->DisplayHint(Application->Hint()); };
    // The low bit of GetKeyState is the toggle state, not whether the key is held: with Scroll
    // Lock on, AutoScrollStart is false.
    AutoScrollStart = !(GetKeyState(VK_SCROLL) & 1);
    InstallKeyboard();

    CreateMainCursors();
    InitColorShade(ColorShade, 0xDADADA, 86);
    WorkBmp1 = std::make_unique<TDIBmp>();
    WorkBmp2 = std::make_unique<TDIBmp>();
    for (TVectorSlider* Slider : {MainVolSlider, MainPitchSlider})
        Slider->AddRulerStepAt(Slider->DefaultValue(), 1);
    if (DefaultMenuProp)
        DefaultMenuProp->SetColors(TColor(0xCBC6BD), TColor(0x756C5E), 0);

    CreateMixScope();
    CreateInfoLabel();
    PreviewWAVScope->FancyMode = true;
    // The preview scope lies on the same rectangle as InfoBox, and its colour is derived from that
    // box, so the two stay related if the box's colour changes.
    PreviewWAVScope->SetColor(TColor(BrightenColor(uint32_t(InfoBox->Color()), 80)));

    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag)
        ToolbarPanels[size_t(Tag)]->SetQuickControlStyle(ToolbarPanels[size_t(Tag)]->QuickControlStyle() | csTouchSolid);

    SetBorderStyle(vfbsSizable);
    UpdateMinMax();
    // The default placement comes first and the stored one is read over it. The border style is
    // set before both, since PlaceOnWorkArea measures the window's border.
    PlaceOnWorkArea();
    if (AppSettingsFile)
        ReadFormPlacement(*this, *AppSettingsFile, Utf16ToUtf8(LayoutSection));
    WPHitPoint.X = INT_MAX;

    BuildNoteColorMenu();
    // Copies captions and tags out of WheelMenu as they stand now; later changes to that menu's
    // items do not reach the copies.
    BuildLinkMenus();
    ParamMenu = std::make_unique<TParamMenu>(*this);
    static_cast<TQuickMenuItem*>(MakeThumbnailMenu)->Flags |= ThumbnailFlag;
    static_cast<TQuickMenuItem*>(ViewTBLabelMenu)->Flags |= LabelFlag;
    // The three popups and the engine's MenuSelectItem link all end in MainMenuSelectItem, so a
    // selection is handled alike wherever it comes from.
    for (TQuickPopupMenu* Menu : {MainMenu, EEMenu, PluginMenu})
        Menu->OnSelectItem = [this](TObject&, TMenuItem* Item) { MainMenuSelectItem(Item); };
    if (EngineObjects) {
        EngineObjects->MainWindowLinks().MenuSelectItem = [this](TMenuItem* Item) { MainMenuSelectItem(Item); };
        EngineObjects->MainWindowLinks().FlashUndoButton = [this] { UndoBtn->Flash(true); };
    }
    OnlineBtn->QuickFont().FYSpacing = 0.85;

    // Scaling comes after the controls are made and placed in 96 pixels per inch units. A control
    // added below this line with design coordinates would miss it.
    SetMainDispMetrics(*this);
    // The limits again in scaled pixels: scaling leaves the constraints as they were.
    UpdateMinMax();
    UpdateWorkSplitterWidth();
    // These handlers are set after the placement and the scaling, so those steps do not run them
    // on a half-built window.
    WorkSplitter->OnChanging = [this](TObject&, int32_t& Position) { WorkSplitterChanging(Position); };
    TopDockSite->OnResize = [this](TObject&) { TopDockSiteResize(); };
    OnResize = [this](TObject&) { FormResize(); };
    OnPaint = [this](TObject&) { FormPaint(); };
    InstallDockingRules();
    InstallViewMenus();
    MaxBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) { MaxBtnMouseDown(Button); };
    NewMainMenu->SetMirrorMenu(MainMenu);
    // CreateDesign leaves the timer disabled. The handler is set before the browser's setting
    // decides whether it runs.
    NewsPanelTimer->SetOnTimer([](TObject&) { MainWindowLinks().Browser->NewsPanelTimerTick(); });
    NewsPanelTimer->SetEnabled(MainWindowLinks().Browser->NewsPanelEnabled());

    // Until the settings are read at start-up, the skin and the background are the defaults.
    WorkPanel->OnResize = [this](TObject&) { PaintWorkBackground(); };
    LoadBitmaps();
    SetBackground();
}

// Inserts at position 1 from tag 10 down to tag 1, so the items end in rising tag order below the
// item that hides the bars. Tag 0, the main bar, gets no item and so cannot be switched off here.
void TTamborelMainForm::BuildViewToolbarItems()
{
    for (int32_t Tag = 10; Tag >= 1; --Tag) {
        TQuickToolBar* Bar = ToolbarPanels[size_t(Tag)];
        auto* Item = new TQuickMenuItem(this);
        // GetLongHint returns the part after the bar sign, so "|Панель паттернов" gives "Панель
        // паттернов". The loop below overwrites the hints, so the captions have to be read first.
        Item->Caption = GetLongHint(Bar->Hint);
        Item->AutoCheck = true;
        Item->Tag = Tag;
        Item->OnClick = [this](TObject& Sender) { ViewToolBarMenuClick(Sender); };
        ViewTBMenu->Insert(1, Item);
    }
    for (int32_t Tag = 0; Tag < MainToolbarCount; ++Tag)
        ToolbarPanels[size_t(Tag)]->Hint = Tag >= FirstShortcutToolbar ? u"|^?175^^d" : u"";
    // Position 4 falls behind the items of tags 1 to 3, so the heading parts those from tags 4 to
    // 10.
    TQuickMenuItem::InsertNewItem(*ViewTBMenu, 4, u"-Optional", nullptr);
}

// An item's number is its button's place in tag order, not the tag itself. ShortcutItemClick gets
// that number, so this sort has to agree with the one CreateDesign applies to ToolbarItems.
void TTamborelMainForm::BuildShortcutList()
{
    std::vector<TControl*> Items;
    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag)
        for (int32_t I = 0; I < ToolbarPanels[size_t(Tag)]->ControlCount(); ++I)
            Items.push_back(ToolbarPanels[size_t(Tag)]->Controls(I));
    std::stable_sort(Items.begin(), Items.end(), [](TControl* A, TControl* B) { return A->Tag < B->Tag; });
    // Going backwards with each insert at position 1 keeps the menu's first entry on top and
    // leaves the others in rising order.
    for (int32_t I = int32_t(Items.size()) - 1; I >= 0; --I) {
        TControl& C = *Items[size_t(I)];
        TQuickMenuItem* Item = TQuickMenuItem::InsertNewItem(
            ShortcutListMenu->Items(), 1, MainWindowLinks().Settings->StripHintPrefix(GetLongHint(C.Hint)),
            [I](TObject&) { MainWindowLinks().Settings->ShortcutItemClick(I); });
        Item->Tag = I;
        auto* Btn = dynamic_cast<TQuickBtn*>(&C);
        // Only a button with a one-character caption, its icon glyph, adds it after a tab. Other
        // controls in the bars keep their plain text.
        if (Btn && Btn->Caption().size() == 1)
            Item->Caption += u"\t" + Btn->Caption();
    }
}

void TTamborelMainForm::BuildNoteColorMenu()
{
    for (int32_t I = 0; I < 16; ++I) {
        TQuickMenuItem* Item = TQuickMenuItem::InsertNewItem(EENoteColMenu->Items(), -1, std::u16string(1, u'A' + I),
                                                             [I](TObject&) { MainWindowLinks().Editors->NoteColorMenuClick(I); });
        Item->Tag = I;
        Item->Hint = u"|Color group / MIDI channel " + Item->Caption;
        if (I == 4 || I == 8 || I == 12)
            Item->Break = mbBreak;
    }
}

// Puts 18 entries ahead of what each menu already holds: a separator at 0, the 15 copies at 1 to
// 15, a second separator at 16 and the settings item at 17. The item CreateMenus made moves from 0
// to 18.
void TTamborelMainForm::BuildLinkMenus()
{
    struct TLinkMenu {
        TMenuItem* Menu;
        int32_t Tag;
    };
    for (const TLinkMenu L : {TLinkMenu{&MLWheelMenu->Items(), -32}, {LastTweaked1Menu, -32}, {LastTweaked2Menu, -31}}) {
        int32_t At = 0;
        TQuickMenuItem::InsertNewItem(*L.Menu, At++, u"-", nullptr);
        for (int32_t I = 5; I <= 19; ++I) {
            // Reads WheelMenu by position, so that menu needs at least 20 items, and moving one of
            // them in DesignWheelMenu changes what is copied.
            const TMenuItem& Source = *WheelMenu->Items().Items(I);
            TQuickMenuItem::InsertNewItem(*L.Menu, At++, Source.Caption, nullptr)->Tag = Source.Tag;
        }
        TQuickMenuItem::InsertNewItem(*L.Menu, At++, u"-", nullptr);
        // A local copy for the lambda, which is called long after the loop's L has gone.
        const int32_t Tag = L.Tag;
        TQuickMenuItem::InsertNewItem(*L.Menu, At, u"Общие настройки связей...", [Tag](TObject&) {
            MainWindowLinks().ControllerLinks->LastTweakedLinkMenuClick(Tag);
        })->Tag = Tag;
    }
}

void TTamborelMainForm::CreateMixScope()
{
    MixScope = new THQWAVScope(this);
    MixScope->SetName(u"MixScope");
    MixScope->SetParent(MonitorToolBar);
    // MixScopeBox only marks the place. Its bounds are read before FormCreate scales the window,
    // so the scope is laid out in the same units as its neighbours.
    MixScope->SetBoundsRect(MixScopeBox->BoundsRect());
    MixScope->Hint = u"|^dМонитор (мастер)";
    MixScope->SetPopupMenu(ScopeMenu);
    // Without this style the second press of a quick pair arrives as an ordinary click, so fast
    // clicking is not lost as double clicks.
    MixScope->ControlStyle &= ~csDoubleClicks;
    MixScope->SetCursor(crHandPoint);
    MixScope->NatWeighting = true;
    MixScope->Reassigned = true;
    MixScope->MaxQuality = 0;
    MixScope->SpecdBRange = 72;
    MixScope->SetColor(TColor(0xDDE5E9));
}

void TTamborelMainForm::CreateInfoLabel()
{
    InfoLabel = new TQuickLabel(this);
    InfoLabel->SetName(u"InfoLabel");
    InfoLabel->SetParent(ControlToolBar);
    InfoLabel->SetAnchors(TAnchors(akLeft | akTop | akRight));
    InfoLabel->SetOptions(1864);
    const TRect B = InfoBox->BoundsRect();
    // Keeps the text inside InfoBox and short of its right end: with the designed box of 10, 19,
    // 430, 38 the label gets left 13, top 20, width 400 and height 17, ending at 413.
    InfoLabel->SetBounds(B.Left + 3, B.Top + 1, B.Right - B.Left - 20, B.Bottom - B.Top - 2);
    // Counts as unscaled while no metrics exist. A factor of exactly 1.5 still takes the bold
    // font; anything above takes the normal one.
    const float Scaling = MainDispMetrics ? MainDispMetrics->PPIScaling : 1;
    InfoLabel->QuickFont().SetName(Scaling <= 1.5f ? "P_NormalBold" : "P_Normal");
    InfoLabel->QuickFont().FYSpacing = 0.83;
    InfoLabel->QuickFont().FMaxXSpacing = 0.8;
}

// Over the work area, the top dock site's outer margins and the window's border reaching past it.
void TTamborelMainForm::PlaceOnWorkArea()
{
    TRect Work;
    // On failure the bounds stay as they are, and the stored placement can still be applied after
    // it.
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0))
        return;
    // With a work area of 0, 0, 1920, 1040 and borders of 8 on each side, the window goes to -8,
    // -8 with a size of 1936 by 1056, which pushes the borders just off the area.
    const TRect& B = WindowBorder();
    SetBounds(Work.Left - B.Left, Work.Top - B.Top, Work.Right - Work.Left + B.Left + B.Right,
              Work.Bottom - Work.Top + B.Top + B.Bottom);
}

// Only registers how the forms are made; no window is created here. Each maker runs later with the
// owner it is given.
void InstallMainWindow()
{
    SetAppFormMaker(TAppForm::MainForm, [](TComponent* Owner) { return new TTamborelMainForm(Owner); });
    SetAppFormMaker(TAppForm::MIDI, [](TComponent* Owner) {
        auto* Form = new TMIDIForm(Owner);
        // Tested when the form is made, not when the maker is registered. The form gets a pointer
        // into the engine's model, not a copy of the project info.
        if (EngineObjects)
            Form->ConnectProjectInfo(&EngineObjects->Model().Settings.Info);
        return Form;
    });
    InstallHintBar();
    InstallStepSeqWindow();
    InstallMainWindowInit();
}
