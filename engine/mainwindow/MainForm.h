#pragma once
// The main window: two dock sites of tool bars above and below the work area, the work area
// with its wallpaper behind the child windows, the browser's side dock sites with the work
// splitter, the main menu and the menus its tool bars open. Its controls are made as its
// design holds them (MainFormDesign.cpp); its creation (MainFormCreate.cpp) wires them and
// writes the start-up log; the skin and the wallpaper are in MainFormSkin.cpp. GUI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/VectorForm.h"
#include "platform/vcl/Gestures.h"
#include "platform/win/Messages.h"

class TQuickControlBar;
class TQuickToolBar;
class TWPControl;
class TQuickSplitter;
class TQuickBtn;
class TSysBtn;
class TQuickCombo;
class TWAVVolumeter;
class TQuickPaintBox;
class TQuickLabel;
class TQuickGauge;
class THQWAVScope;
class TVectorDigiWheel;
class TVectorMultiDigiWheel;
class TVectorSlider;
class TNewMenu;
class TMenuItem;
class TQuickPopupMenu;
class TQuickMenuItem;
class TTimer;
class TDIBmp;
class TDIBmpList;
struct TPlugItem;
class TDropFileSource;
class TMainSkinImageWindows;
struct TMainWindowData;
struct TAppSettings;
struct TPluginDatabaseLists;
class TGUIRefresh;
class TMainWindowOps;
class TTransportButtons;
class TMainMIDIProcessLinks;
class TTransportOptionButtons;
class TProjectCommands;
class TInfoWindowLinks;
class TMainFileDialogs;
class IDropTarget;
class TRackMainLinks;
class TMainGlobalCommandLinks;
class TTempoTap;
class TTempoTapLinks;
class TParamMenu;

constexpr int32_t MainToolbarCount = 11;
// Tool bars 8 to 10 hold the shortcut items the user arranges.
constexpr int32_t FirstShortcutToolbar = 8;

// Background modes.
enum TWorkBackgroundMode : int32_t { wbPicture = 0, wbWebPage = 1, wbProcedural = 2 };

class TTamborelMainForm : public TVectorForm {
public:
    explicit TTamborelMainForm(TComponent* AOwner);
    ~TTamborelMainForm() override;

    // Dock sites, work area and the browser's sides.
    TQuickControlBar* TopDockSite = nullptr;
    TQuickControlBar* BottomDockSite = nullptr;
    std::array<TQuickControlBar*, 2> DockSites{};
    TWPControl* SBLeftDockSite = nullptr;
    TWPControl* SBRightDockSite = nullptr;
    TQuickSplitter* WorkSplitter = nullptr;
    TWPControl* WorkPanel = nullptr;

    // The tool bars, indexed by their Tag.
    TQuickToolBar *ControlToolBar = nullptr, *TransportToolBar = nullptr, *RecordToolBar = nullptr,
                  *PatternToolBar = nullptr, *MonitorToolBar = nullptr, *CPUToolBar = nullptr,
                  *TimeToolBar = nullptr, *OnlineToolBar = nullptr, *ShortcutToolBar = nullptr,
                  *ShortcutToolBar2 = nullptr, *ShortcutToolBar3 = nullptr;
    std::array<TQuickToolBar*, MainToolbarCount> ToolbarPanels{};
    // Every control that may sit in a shortcut tool bar, sorted by Tag.
    std::vector<TControl*> ToolbarItems;

    // The control tool bar: the menu bar, the info area and the sample preview sharing it.
    TNewMenu* NewMainMenu = nullptr;
    TQuickPaintBox* InfoBox = nullptr;
    TQuickLabel* InfoLabel = nullptr;
    THQWAVScope* PreviewWAVScope = nullptr;

    // Transport and its options.
    TQuickBtn *PatBtn = nullptr, *StartBtn = nullptr, *StopBtn = nullptr, *RecBtn = nullptr;
    TQuickBtn *MetronomeBtn = nullptr, *StartOnInputBtn = nullptr, *PrecountBtn = nullptr,
              *BlendRecordBtn = nullptr, *StepEditBtn = nullptr, *AutoScrollBtn = nullptr, *KbToMIDIBtn = nullptr,
              *LoopRecordBtn = nullptr;
    TVectorDigiWheel* PatSelect = nullptr;
    TVectorMultiDigiWheel* TempoSelect = nullptr;
    TVectorSlider *MainVolSlider = nullptr, *MainPitchSlider = nullptr;
    TQuickPaintBox* TimeLabel = nullptr;
    TVectorSlider* SongPosSlider = nullptr;
    TQuickBtn* SnapLabel = nullptr;
    TQuickCombo* SnapSelect = nullptr;
    TQuickLabel* MainVolLabel = nullptr;

    // Monitor, meters and the online bar.
    TQuickPaintBox* MixScopeBox = nullptr;
    THQWAVScope* MixScope = nullptr;
    TQuickGauge *CPUGauge = nullptr, *MemGauge = nullptr;
    TQuickPaintBox *CPUChartBox = nullptr, *CPUBox = nullptr;
    TQuickLabel* PolyDigiLabel = nullptr;
    TWAVVolumeter* MixVolumeter = nullptr;
    TQuickPaintBox *MIDISyncLED = nullptr, *MIDIInputLED = nullptr;
    // The caption area of the control tool bar and its maximise button.
    TQuickPaintBox* CaptionBox = nullptr;
    TSysBtn* MaxBtn = nullptr;
    TQuickBtn* OnlineBtn = nullptr;
    TTimer* NewsPanelTimer = nullptr;

    // The shortcut items.
    TQuickBtn *ViewPLBtn = nullptr, *ViewPRBtn = nullptr, *ViewSSBtn = nullptr, *ViewFXBtn = nullptr,
              *ViewSBBtn = nullptr, *ViewProjPickerBtn = nullptr, *ViewPlugPickerBtn = nullptr, *ViewTTBtn = nullptr,
              *ArrangeBtn = nullptr;
    TQuickBtn *UndoBtn = nullptr, *SaveAsBtn = nullptr, *RenderBtn = nullptr, *EditAudioBtn = nullptr,
              *RecAudioBtn = nullptr, *SongSetBtn = nullptr, *HelpBtn = nullptr;
    TQuickBtn *AddStuffBtn = nullptr, *CtrlKeyBtn = nullptr, *AltKeyBtn = nullptr, *ShiftKeyBtn = nullptr,
              *CutBtn = nullptr, *CopyBtn = nullptr, *PasteBtn = nullptr, *ParamCtrlBigBtn = nullptr;

    // Menus. The main menu is a popup menu: the menu bar opens its submenus as popups.
    TQuickPopupMenu* MainMenu = nullptr;
    TMenuItem* PatMenu = nullptr;
    TQuickPopupMenu *EEMenu = nullptr, *PluginMenu = nullptr, *ScopeMenu = nullptr, *RecMenu = nullptr,
                    *CPUMeterMenu = nullptr, *ShortcutListMenu = nullptr, *EENoteColMenu = nullptr,
                    *WheelMenu = nullptr, *MLWheelMenu = nullptr, *TimeMenu = nullptr;
    TMenuItem *ViewMenu = nullptr, *ViewTBMenu = nullptr, *TBHideMenu = nullptr, *TBLockMenu = nullptr,
              *ViewHintBarMenu = nullptr, *ViewTBLabelMenu = nullptr, *MakeThumbnailMenu = nullptr,
              *SaveStateMenu = nullptr,
              *EESaveStateMenu = nullptr, *EEPLTrackLiveMenu = nullptr, *MemShowSepMenu = nullptr,
              *MemShow1Menu = nullptr, *MemShow2Menu = nullptr, *LastTweaked1Menu = nullptr,
              *LastTweaked2Menu = nullptr, *EnableSyncMenu = nullptr, *EnableRemoteMenu = nullptr,
              *RecMustPlayMenu = nullptr, *MonitorScopeMenu = nullptr, *MonitorSpecMenu = nullptr;
    // The File menu's project commands; the recent files go between LastFilesMenu and ExitSepMenu.
    // The screenshot item, shown by the command line's "--bmp".
    TMenuItem* WPToPRMenu = nullptr;
    // TemplatesMenu lists the project templates (ProjectTemplatesMenu.h).
    TMenuItem *NewMenu = nullptr, *TemplatesMenu = nullptr, *OpenMenu = nullptr, *SaveMenu = nullptr, *SaveAsMenu = nullptr,
              *SaveNewMenu = nullptr, *RevAutoSaveMenu = nullptr, *LastFilesMenu = nullptr, *ExitSepMenu = nullptr, *ExitMenu = nullptr;

    // The time arrows' images, drawn with the skin.
    TDIBmpList* TimeArrowList = nullptr;

    // The colour shade of the window's bevels and its two work bitmaps.
    TBevelCol ColorShade;
    std::unique_ptr<TDIBmp> WorkBmp1, WorkBmp2;
    // No hit point while X is the largest integer.
    TPoint WPHitPoint{0, 0};
    bool AutoScrollStart = false;

    // Background.
    TWorkBackgroundMode BackgroundMode = wbProcedural;
    std::u16string BackgroundPicture, BackgroundPage;
    bool SkinLoaded = false;
    // 2: the wide work splitter.
    int32_t SplitterStyle = 0;

    void LoadBitmaps();
    void LoadSkinScript();
    void UpdateMinMax();
    void SetBackground();
    void UpdateWorkSplitterWidth();
    void ResizeToolbars();
    // The control, monitor, pattern and online bars' width limits and the widths a reset restores.
    void SetToolbarWidthLimits();
    void ViewToolBarMenuClick(TObject& Sender);
    // The View menu's arrangements and tool-bar list (MainFormViewMenus.cpp).
    void InstallViewMenus();
    void ArrangeBtnBeforePopup();
    // Checks each bar's item by whether the bar shows, before the list opens.
    void ViewTBMenuClick();
    // A view button runs the View menu item after its Tag; the right button maximizes or
    // restores that view's window when it shows, else acts as the click.
    void ViewPLBtnClick(TQuickBtn& Button);
    void ViewPRBtnMouseDown(TQuickBtn& Button, TMouseButton MouseButton);
    TMenuItem* ArrangeMenu = nullptr;
    // One of the default arrangements (MainFormArrange.cpp): mode -1 the windows only, 0 and 1
    // desktop, 2 and 3 tablet; flags bit 0 saves the layout, bit 1 brackets the dock sites' updates.
    void ArrangeWindows(int32_t Mode, int32_t Flags);
    int32_t GetDefaultBrowserSize();
    // After docking changes: the splitter's aspect from where it stands.
    void UpdateWorkSplitterAspect();
    // The browser's width as the splitter is dragged (MainFormDocking.cpp).
    void WorkSplitterChanging(int32_t& Position);
    void TopDockSiteResize();
    void InstallDockingRules();
    // Its frame and five grip squares.
    void WorkSplitterPaint();
    // Hovering it lets the browser hide itself.
    void WorkSplitterMouseMove(TShiftState Shift);
    // The middle and extra buttons on a dock site open or close a picker.
    void TopDockSiteMouseDown(TMouseButton Button);
    // Above the menu bar a gesture moves or maximizes the window itself.
    void ControlToolBarGesture(const TGestureEventInfo& EventInfo, bool& Handled);
    // Shown, the online bar fetches the news.
    void OnlineToolBarVisibleChanged();
    // The right button hides the task bar by itself and maximizes.
    void MaxBtnMouseDown(TMouseButton Button);
    // Tests make an arrangement fail here.
    std::function<void()> ArrangeFault;
    // A bar moved to where the arrangement packed it, before the dock site lays out its rows
    // again; tests watch the packing here.
    void PlaceToolbar(TQuickToolBar& Bar, int32_t X, int32_t Y);
    std::function<void(const TQuickToolBar&, TPoint)> OnToolbarPlaced;
    // The one-time set-up before a project opens (MainFormInitThings.cpp).
    void InitThings();
    std::unique_ptr<TMainWindowData> InitData;
    // The plugin menus built from the plugin database (MainFormPluginMenus.cpp): the favourite
    // effects and the generator channel's add, insert and replace menus, each the database's
    // entries after its fixed items; the effects' menu ends with the "Simple list" switch.
    void ReadPluginDatabaseLists();
    std::unique_ptr<TPluginDatabaseLists> PluginDatabaseLists;
    TQuickMenuItem *FavPlugMenu = nullptr, *ChanAddMenu = nullptr, *LineInsertMenu = nullptr,
                   *LineReplaceMenu = nullptr, *FlatPluginMenuSep = nullptr, *FlatPluginMenu = nullptr;
    // The settings read once every form is made, InitThings among their steps, and written at
    // the close (MainFormSettings.cpp).
    void ReadSettingsFromRegistry();
    void WriteIniFile();
    std::unique_ptr<TAppSettings> Settings;
    // A settings window option by its control's name; off while never set.
    bool SettingsOptionOn(const std::u16string& Name);

    // The hint in the info label (MainFormHints.cpp). ShowHintMsg is true when anything was done;
    // the direct form also repaints the label at once, for operations that keep the GUI thread.
    bool ShowHintMsg(const std::u16string& NewHint);
    void ShowHintMsgDirect(const std::u16string& NewHint);
    // The gauge hint of Value out of Max before Name, shown directly.
    void ShowHintValue_Gauge(const std::u16string& Name, int64_t Value, int64_t Max);
    std::u16string LastHintText;
    // A highlighted item of the main, editor or plugin menu (nullptr: the menu closed), named on
    // the controllers' displays.
    void MainMenuSelectItem(TMenuItem* Item);
    // The clock at the last gauge hint; 0 when the last hint was none.
    uint32_t LastGaugeHintTime = 0;

    // The CPU tool bar's meters (MainFormMeters.cpp), paced by the refresh. ShowCPULoad shows
    // one load (used / available time) on the gauge, its text and the chart.
    void UpdateCPUMeter();
    void UpdateMemMeter();
    void ShowCPULoad(double Load);
    void CPUMeterMenuPopup();
    // The task-bar button's progress: State 0 none, 1 normal; values show only in state 1.
    void TaskbarProgressState(int32_t State);
    void TaskbarProgress(int64_t Value, int64_t Max);
    uint8_t ShowTaskbarProgress = 0;
    TMenuItem *CPUHandlesMenu = nullptr, *CPUThreadsMenu = nullptr, *CPUFontEngineMenu = nullptr;
    // The chart's samples, the next one's index and the scale of a full load.
    std::vector<float> LoadHistory;
    int32_t LoadHistoryIndex = 0;
    float LoadHistoryScale = 0;
    // An empty history as wide as the chart, its full load the chart's height.
    void ResetLoadHistory();

    // The song-position slider (MainFormSongPosSlider.cpp): its range, ruler and enabled state
    // follow the song's or the current pattern's length, its fill colour the play range.
    void UpdateSongPosSlider();
    void UpdateSongPosSlider_Loop();

    // The monitor bar (MainFormMonitorBar.cpp): the scope's mode, which the audio thread reads,
    // set under the mixer lock; the scope follows it, the bar's size and its visibility.
    void SetScopeMode(int32_t Mode);
    void MonitorToolBarResize();

    // The once-a-frame refresh; made with the window when the engine exists.
    std::unique_ptr<TMainWindowOps> Ops;
    std::unique_ptr<TGUIRefresh> Refresh;
    // The transport's buttons, installed in the engine's transport.
    std::unique_ptr<TTransportButtons> TransportButtons;
    std::unique_ptr<TTransportOptionButtons> TransportOptions;
    std::unique_ptr<TMainFileDialogs> FileDialogs;
    std::unique_ptr<TProjectCommands> ProjectCommands;
    std::unique_ptr<TInfoWindowLinks> InfoWindow;
    // What the channel rack asks of the window, and its keys and files dropped outside its rows.
    std::unique_ptr<TRackMainLinks> RackLinks;
    // Tapping the tempo (TempoTap, TapTempoForm) and the value controls' menu (ParamMenu).
    std::unique_ptr<TTempoTapLinks> TapLinks;
    std::unique_ptr<TTempoTap> TempoTap;
    // What MIDI input asks of the window, installed in the engine's MIDI path.
    std::unique_ptr<TMainMIDIProcessLinks> MIDIInputLinks;
    std::unique_ptr<TMainGlobalCommandLinks> GlobalLinks;
    std::unique_ptr<TParamMenu> ParamMenu;

    // The application's events (MainFormAppEvents.cpp): hooked when the program runs on its
    // own; in plugin mode activation runs once instead, for the first-time set-up.
    void HookApplicationEvents();
    void UnhookApplicationEvents();
    void AppActivate();
    void AppDeactivate();
    void AppMinimize();
    void AppModalBegin();
    void AppGetActiveFormHandle(HWND& Handle);
    void AppMessage(TMsg& Msg, bool& Handled);
    void AppIdle();
    // The command line's files and switches, the first run's demo and the device prompt.
    void ProcessFirstTimeStuff();
    bool FirstTimeStuffPending = true;

    // A tile dragged out of the plugin picker, the main window's from now (MainFormPickerDrag.cpp):
    // its file dragged out of the program, then the tile freed.
    void WMStartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset);
    // The dragged file was dropped somewhere: it joins the browser's recent files.
    void DragWAVDrop(const TDropFileSource& Source);

    // Messages from other programs, a second start and the system (MainFormMessages.cpp); true
    // when handled, with the message's result set.
    bool HandleOutsideMessage(TMessage& Message);
    void WMCopyData(const COPYDATASTRUCT& Data);
    // False for a command the inherited handling gets.
    bool WMAppCommand(int32_t Command);
    void WMSettingChange(const char16_t* Setting);
    void WMDisplayChange();
    // The frame's colour and decoration over the vector form's own frame, and its glyph, dock
    // sites and splitter limit for the window's new size (MainFormFrame.cpp).
    void FormPaint();
    void FormResize();
    // The control tool bar's minimise, maximise and close buttons look disabled while inactive.
    void ShowCaptionButtonsActive(bool Active);
    // False when the work area shows no window.
    bool FocusTopWorkWindow();
    // The focus on the window itself goes on to the work area's top window; a control outside
    // the work area's windows makes them all inactive first (MainFormFocus.cpp).
    void FocusChanged(TWinControl* Control) override;
    // The window's system menu; its items come with the window frame's commands.
    TQuickPopupMenu* SysMenu = nullptr;

    // The global shortcut table (MainFormKeyboard.cpp): a handled key is set to 0. Other windows
    // forward their keys here too.
    void FormKeyDown(TObject& Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyUp(TObject& Sender, uint16_t& Key, TShiftState Shift);
    void InstallKeyboard();
    // The on-screen Ctrl, Alt and Shift buttons flip their key's state.
    void CtrlKeyBtnClick(TObject& Sender);
    void UpdateModifierButtons();
    // A click on the modifier, transport and slider controls leaves the focus where it was.
    bool CtrlKeyBtnMouseActivate();

    // Files dropped on the window (MainFormDrops.cpp): only the first counts. Effect 2 a move.
    bool DropFiles(const std::vector<std::u16string>& Files, TPoint DropPoint, uint32_t Effect);

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    // The wallpaper is painted once the window shows.
    void DoShow() override;
    void CreateWnd() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;

private:
    void CreateDesign();
    void CreateMenus();
    void CreateDisplays();
    void FormCreate();
    void BuildViewToolbarItems();
    void BuildShortcutList();
    void BuildLinkMenus();
    void BuildNoteColorMenu();
    void CreateMixScope();
    void CreateInfoLabel();
    void CreateMeters();
    void CPUChartBoxPaint();
    void CPUBoxPaint();
    void CreateMonitorBar();
    // The info area, the caption and the scope's box: filled, with a frame of their colour shaded.
    void InfoBoxPaint(TQuickPaintBox& Box);
    // Paints the procedural wallpaper into WorkPanel's bitmap.
    void PaintWorkBackground();
    void PlaceOnWorkArea();
    void UpdateModifierKeyButtons();
    void RenderFromCommandLine(const std::u16string& FileName);

    std::unique_ptr<TMainSkinImageWindows> FSkinImageWindows;
    // The output's load totals at the last update: they only grow.
    int64_t ShownLoadPeriod = 0, ShownLoadBusy = 0;
    // The work panel's size the wallpaper was painted for; a resize to another paints anew.
    TPoint PaintedSize{-1, -1};
    std::shared_ptr<IDropTarget> FDropTarget;
};

// The gauges' share of orange-red, 0..256: from 80 % load, and from two thirds of the memory.
int32_t LoadColorAmount(double Load);
int32_t MemColorAmount(int64_t Used, int64_t Total);
// The history sample that pixel column I of a chart from Left to Right shows.
int32_t ChartSampleIndex(int32_t I, int32_t Index, int32_t Length, int32_t Left, int32_t Right);

// Past the maximum: the maximum; under half the minimum: hidden (0); under the minimum: the minimum.
int32_t SnapBrowserWidth(int32_t Width, int32_t MinWidth, int32_t MaxWidth);
// |round(height x 0.51)| in 1..1000.
int32_t DockSiteFontHeight(int32_t SiteHeight);

// round(FontHeight x k - 0.5) with the lowest bit cleared; k is 10 for style 2, else 8.
int32_t WorkSplitterWidthFor(double FontHeight, int32_t Style);

// The program's main window as the form factory makes it, and its set-up once the forms are made.
void InstallMainWindow();
void InstallMainWindowInit();
