// The main window's controls and menus as designed at 96 pixels per inch: the places, names,
// captions, hints and tags that its code and its stored settings refer to.
#include <algorithm>

#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/WPControl.h"
#include "engine/channels/EventControls.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ParamMenu.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"

namespace {

// One tool bar row at 96 pixels per inch.
constexpr int32_t Row = 41;
// Buttons of the tool bars: right of the grip, a gap of 2 between them.
constexpr int32_t BtnLeft = 10, BtnTop = 5, BtnSize = 30, BtnStep = 32;

// One row of the Bars table. Member is a pointer to member, which lets one loop in CreateDesign
// create each bar and store it in its own field of the form. A row's index becomes the bar's tag,
// so moving a row renumbers the bars in FormCreate and in the View menu.
struct TBarDesign {
    TQuickToolBar* TTamborelMainForm::* Member;
    const char16_t* Name;
    // The text after the bar sign later becomes the bar's caption in the View menu; FormCreate
    // then replaces the hint itself.
    const char16_t* Hint;
    // Left, top, right and bottom inside the top dock site, before scaling. The widths of the
    // transport, record and time bars are set again in CreateDesign.
    TRect Bounds;
    // A bar that starts hidden is still created and still gets its buttons.
    bool Visible;
};

// One row of the Buttons table. It holds no position: a button's place follows from how many rows
// of the same bar come before it, so reordering rows moves buttons on screen.
struct TBtnDesign {
    TQuickBtn* TTamborelMainForm::* Member;
    // Names the bar by its field in the form, which is read while the buttons are made, so the
    // bars have to exist by then.
    TQuickToolBar* TTamborelMainForm::* Bar;
    const char16_t* Name;
    const char16_t* Caption; // a glyph of the dock site's icon font
    const char16_t* Hint;
    // Orders the shortcut items and has to be unique among them. The record and transport buttons
    // all have 0, as they never enter that list.
    intptr_t Tag;
    bool StayDown;
};

using F = TTamborelMainForm;

// Indexed by Tag.
const TBarDesign Bars[MainToolbarCount] = {
    {&F::ControlToolBar, u"ControlToolBar", u"|Главная панель", {0, 0, 440, Row}, true},
    {&F::TransportToolBar, u"TransportToolBar", u"|Панель параметров транспорта", {590, 0, 880, Row}, true},
    {&F::RecordToolBar, u"RecordToolBar", u"|Панель транспорта", {440, 0, 590, Row}, true},
    {&F::PatternToolBar, u"PatternToolBar", u"|Панель паттернов", {0, Row, 120, 2 * Row}, true},
    {&F::MonitorToolBar, u"MonitorToolBar", u"|Панель мониторинга выходных сигналов", {420, Row, 620, 2 * Row}, true},
    {&F::CPUToolBar, u"CPUToolBar", u"|ЦПУ панель", {620, Row, 780, 2 * Row}, true},
    {&F::TimeToolBar, u"TimeToolBar", u"|Панель времени", {880, 0, 1192, Row}, true},
    {&F::OnlineToolBar, u"OnlineToolBar", u"|Онлайн панель", {1010, Row, 1210, 2 * Row}, true},
    {&F::ShortcutToolBar, u"ShortcutToolBar", u"|Панель быстрых инструментов", {120, Row, 420, 2 * Row}, true},
    {&F::ShortcutToolBar2, u"ShortcutToolBar2", u"|Панель редактора", {780, Row, 1010, 2 * Row}, true},
    {&F::ShortcutToolBar3, u"ShortcutToolBar3", u"|Панель редактирования", {0, 2 * Row, 270, 3 * Row}, false},
};

// In child order within each bar. Tags of the shortcut items name them in stored layouts: the
// view buttons' tag + 1 is their View menu item, 500..509 are wide, 520 keeps its own width.
const TBtnDesign Buttons[] = {
    {&F::PatBtn, &F::RecordToolBar, u"PatBtn", u"P", u"|Паттерн / песня", 0, true},
    {&F::StartBtn, &F::RecordToolBar, u"StartBtn", u"A", u"|Воспроизведение / пауза", 0, true},
    {&F::StopBtn, &F::RecordToolBar, u"StopBtn", u"C", u"|Стоп", 0, false},
    {&F::RecBtn, &F::RecordToolBar, u"RecBtn", u"E", u"|Запись", 0, true},
    {&F::MetronomeBtn, &F::TransportToolBar, u"MetronomeBtn", u"B", u"|Метроном", 0, true},
    {&F::StartOnInputBtn, &F::TransportToolBar, u"StartOnInputBtn", u"H", u"|Ждущий режим", 0, true},
    {&F::PrecountBtn, &F::TransportToolBar, u"PrecountBtn", u"I", u"|Отсчет перед записью", 0, true},
    {&F::BlendRecordBtn, &F::TransportToolBar, u"BlendRecordBtn", u"J", u"|Смешанная запись", 0, true},
    {&F::StepEditBtn, &F::TransportToolBar, u"StepEditBtn", u"F", u"|Пошаговое редактирование", 0, true},
    {&F::AutoScrollBtn, &F::TransportToolBar, u"AutoScrollBtn", u"G", u"|Автопрокрутка маркеров", 0, true},
    {&F::KbToMIDIBtn, &F::TransportToolBar, u"KbToMIDIBtn", u"L", u"|Клавиатура как MIDI-клавиатура", 0, true},
    {&F::LoopRecordBtn, &F::TransportToolBar, u"LoopRecordBtn", u"K", u"|Зациклить запись", 0, true},
    {&F::ViewPLBtn, &F::ShortcutToolBar, u"ViewPLBtn", u"Q", u"|Плейлист", 0, false},
    {&F::ViewPRBtn, &F::ShortcutToolBar, u"ViewPRBtn", u"R", u"|Пианоролл", 1, false},
    {&F::ViewSSBtn, &F::ShortcutToolBar, u"ViewSSBtn", u"S", u"|Стойка каналов", 2, false},
    {&F::ViewFXBtn, &F::ShortcutToolBar, u"ViewFXBtn", u"T", u"|Микшер", 3, false},
    {&F::ViewSBBtn, &F::ShortcutToolBar, u"ViewSBBtn", u"U", u"|Браузер", 4, false},
    {&F::ViewProjPickerBtn, &F::ShortcutToolBar, u"ViewProjPickerBtn", u"V", u"|Выбор проекта", 5, false},
    {&F::ViewPlugPickerBtn, &F::ShortcutToolBar, u"ViewPlugPickerBtn", u"W", u"|Выбор плагина", 6, false},
    {&F::ViewTTBtn, &F::ShortcutToolBar, u"ViewTTBtn", u"X", u"|Сенсорная клавиатура", 7, false},
    {&F::ArrangeBtn, &F::ShortcutToolBar, u"ArrangeBtn", u"Y", u"|Расположение окон", 500, false},
    {&F::UndoBtn, &F::ShortcutToolBar2, u"UndoBtn", u"Z", u"|Отменить", 10, false},
    {&F::SaveAsBtn, &F::ShortcutToolBar2, u"SaveAsBtn", u"M", u"|Сохранить как", 11, false},
    {&F::RenderBtn, &F::ShortcutToolBar2, u"RenderBtn", u"N", u"|Экспорт", 12, false},
    {&F::EditAudioBtn, &F::ShortcutToolBar2, u"EditAudioBtn", u"O", u"|Аудиоредактор", 13, false},
    {&F::RecAudioBtn, &F::ShortcutToolBar2, u"RecAudioBtn", u"D", u"|Запись аудио", 14, false},
    {&F::SongSetBtn, &F::ShortcutToolBar2, u"SongSetBtn", u"0", u"|Настройки проекта", 15, false},
    {&F::HelpBtn, &F::ShortcutToolBar2, u"HelpBtn", u"?", u"|Справка", 16, false},
    {&F::AddStuffBtn, &F::ShortcutToolBar3, u"AddStuffBtn", u"+", u"|Добавить", 501, false},
    {&F::CtrlKeyBtn, &F::ShortcutToolBar3, u"CtrlKeyBtn", u"1", u"|Ctrl", 20, true},
    {&F::AltKeyBtn, &F::ShortcutToolBar3, u"AltKeyBtn", u"2", u"|Alt", 21, true},
    {&F::ShiftKeyBtn, &F::ShortcutToolBar3, u"ShiftKeyBtn", u"3", u"|Shift", 22, true},
    {&F::CutBtn, &F::ShortcutToolBar3, u"CutBtn", u"4", u"|Вырезать", 23, false},
    {&F::CopyBtn, &F::ShortcutToolBar3, u"CopyBtn", u"5", u"|Копировать", 24, false},
    {&F::PasteBtn, &F::ShortcutToolBar3, u"PasteBtn", u"6", u"|Вставить", 25, false},
    {&F::ParamCtrlBigBtn, &F::ShortcutToolBar3, u"ParamCtrlBigBtn", u"7", u"|Управление параметром", 520, false},
};

// Adds at the end of Parent, so the order of the calls is the order of the menu, and several
// places find items by position. What it returns is in fact a TQuickMenuItem, which is what makes
// the downcasts here and in FormCreate valid. Owner frees the item.
TMenuItem* Item(TComponent* Owner, TMenuItem& Parent, const char16_t* Name, const std::u16string& Caption)
{
    auto* I = new TQuickMenuItem(Owner);
    // A component's name must be unique within its owner, so items that nothing looks up by name
    // are left without one.
    if (Name)
        I->SetName(Name);
    I->Caption = Caption;
    Parent.Add(I);
    return I;
}

// The owner frees the menu, so a caller may keep the result in a local variable only.
TQuickPopupMenu* Popup(TComponent* Owner, const char16_t* Name)
{
    auto* M = new TQuickPopupMenu(Owner);
    M->SetName(Name);
    return M;
}

} // namespace

// Goes from the outside in: dock sites and work area, then the bars, which need the top site, then
// the buttons, which need their bars, then the displays and the menus. Coordinates are for 96
// pixels per inch, and FormCreate scales the lot afterwards.
void TTamborelMainForm::CreateDesign()
{
    SetBounds(0, 0, 1280, 760);
    SetColor(TColor(0x0046413C));
    TopDockSite = DesignedControl<TQuickControlBar>(this, this, u"TopDockSite", {0, 0, 1280, 2 * Row});
    TopDockSite->SetRowSize(Row);
    TopDockSite->SetAlign(alTop);
    // Starts with no height, as top and bottom are both 760, so it takes nothing from the work
    // area while it is empty.
    BottomDockSite = DesignedControl<TQuickControlBar>(this, this, u"BottomDockSite", {0, 760, 1280, 760});
    BottomDockSite->SetAlign(alBottom);
    BottomDockSite->SetRowSize(38);
    // Has no width at first, like the right site below. The splitter's 8 pixels are then all that
    // separates the window's left edge from WorkPanel.
    SBLeftDockSite = DesignedControl<TWPControl>(this, this, u"SBLeftDockSite", {0, 2 * Row, 0, 760});
    SBLeftDockSite->SetAlign(alLeft);
    WorkSplitter = DesignedControl<TQuickSplitter>(this, this, u"WorkSplitter", {0, 2 * Row, 8, 760});
    WorkSplitter->SetOrientation(trVertical);
    WorkSplitter->SetColor(TColor(0x0046413C));
    WorkSplitter->SetAlign(alLeft);
    SBRightDockSite = DesignedControl<TWPControl>(this, this, u"SBRightDockSite", {1280, 2 * Row, 1280, 760});
    SBRightDockSite->SetAlign(alRight);
    WorkPanel = DesignedControl<TWPControl>(this, this, u"WorkPanel", {8, 2 * Row, 1280, 760});
    // The client alignment gives the panel whatever the aligned sites and the splitter leave over,
    // so its designed bounds only matter until the first layout.
    WorkPanel->SetAlign(alClient);

    // The index serves as both table row and tag. FormCreate later finds the bars among the site's
    // children and files them by that tag.
    for (int32_t Tag = 0; Tag < MainToolbarCount; ++Tag) {
        const TBarDesign& B = Bars[Tag];
        TQuickToolBar* Bar = DesignedControl<TQuickToolBar>(this, TopDockSite, B.Name, B.Bounds);
        Bar->Tag = Tag;
        Bar->Hint = B.Hint;
        Bar->SetVisible(B.Visible);
        this->*B.Member = Bar;
    }

    // The buttons of each bar side by side from the grip.
    std::array<int32_t, MainToolbarCount> Next{};
    // Next counts the buttons placed so far in each bar, indexed by the bar's tag. For the record
    // bar the left edges come out as 10, 42, 74 and 106, the last button ending at 136.
    for (const TBtnDesign& D : Buttons) {
        // Reads the field the loop above has filled; a bar without a row in Bars would give a null
        // pointer here.
        TQuickToolBar* Bar = this->*D.Bar;
        const int32_t X = BtnLeft + Next[Bar->Tag]++ * BtnStep;
        TQuickBtn* B = DesignedControl<TQuickBtn>(this, Bar, D.Name, {X, BtnTop, X + BtnSize, BtnTop + BtnSize});
        B->SetCaption(D.Caption);
        B->Hint = D.Hint;
        B->Tag = D.Tag;
        B->SetStayDown(D.StayDown);
        this->*D.Member = B;
        // Only the shortcut bars' buttons enter the list; the transport and record buttons stay
        // out of it.
        if (Bar->Tag >= FirstShortcutToolbar)
            ToolbarItems.push_back(B);
    }
    // Sorts by tag across the three bars. ArrangeBtn, ninth in the table but tagged 500, moves
    // behind tags 0 to 25 to index 21, and UndoBtn with tag 10 takes index 8. BuildShortcutList
    // has to arrive at the same numbering.
    std::stable_sort(ToolbarItems.begin(), ToolbarItems.end(), [](TControl* A, TControl* B) { return A->Tag < B->Tag; });
    // The buttons' bars end a margin after their last button.
    TransportToolBar->SetWidth(BtnLeft + 8 * BtnStep + 4);
    // The factor is the number of the bar's rows in Buttons and has to follow it by hand. Four
    // buttons give 10 + 128 + 4 = 142, which is 6 past the last button's edge at 136; the
    // transport bar's eight give 270.
    RecordToolBar->SetWidth(BtnLeft + 4 * BtnStep + 4);

    NewMainMenu = DesignedControl<TNewMenu>(this, ControlToolBar, u"NewMainMenu", {10, 2, 430, 18});
    NewMainMenu->SetStyle(TNewMenuStyle::CS_Transparent);
    InfoBox = DesignedControl<TQuickPaintBox>(this, ControlToolBar, u"InfoBox", {10, 19, 430, 38});
    // Shares InfoBox's rectangle exactly, so it stays hidden until it is to take that place over.
    PreviewWAVScope = DesignedControl<THQWAVScope>(this, ControlToolBar, u"PreviewWAVScope", {10, 19, 430, 38});
    PreviewWAVScope->SetVisible(false);

    PatSelect = DesignedControl<TVectorDigiWheel>(this, PatternToolBar, u"PatSelect", {10, 4, 110, 37});
    PatSelect->SetCaption(u"1");
    PatSelect->Hint = u"^?172^^d^^+- ^Шаблон паттерна";
    TempoSelect = DesignedControl<TVectorMultiDigiWheel>(this, TimeToolBar, u"TempoSelect", {10, 4, 120, 37});
    TempoSelect->SetCaption(u"140000");
    TempoSelect->Hint = u"^?171^^b^aТемп";
    // No limits are written here for the tempo, the volume or the pitch; each control is handed to
    // TakeEventRange with its event instead. The volume and pitch sliders need this done before
    // FormCreate marks their default values on the ruler.
    TakeEventRange(*TempoSelect, GlobalTempo);
    TimeLabel = DesignedControl<TQuickPaintBox>(this, TimeToolBar, u"TimeLabel", {124, 4, 244, 37});
    TimeLabel->Hint = u"^dПанель времени";
    MainVolSlider = DesignedControl<TVectorSlider>(this, TimeToolBar, u"MainVolSlider", {250, 4, 276, 37});
    MainVolSlider->Hint = u"|Основная громкость";
    TakeEventRange(*MainVolSlider, GlobalMainVol);
    MainPitchSlider = DesignedControl<TVectorSlider>(this, TimeToolBar, u"MainPitchSlider", {280, 4, 306, 37});
    MainPitchSlider->Hint = u"|Основная высота тона";
    TakeEventRange(*MainPitchSlider, GlobalMainPitch);
    // Ends 6 past the pitch slider's right edge at 306, the same margin the button bars get.
    TimeToolBar->SetWidth(312);

    // Reserves the place of the master scope, which CreateMixScope later lays over these bounds.
    MixScopeBox = DesignedControl<TQuickPaintBox>(this, MonitorToolBar, u"MixScopeBox", {10, 4, 194, 37});
    // The two gauges are 14 high with a gap of 3 between them, and together they span 5 to 36, the
    // height of the chart beside them.
    CPUGauge = DesignedControl<TQuickGauge>(this, CPUToolBar, u"CPUGauge", {10, 5, 70, 19});
    MemGauge = DesignedControl<TQuickGauge>(this, CPUToolBar, u"MemGauge", {10, 22, 70, 36});
    CPUChartBox = DesignedControl<TQuickPaintBox>(this, CPUToolBar, u"CPUChartBox", {76, 5, 154, 36});
    OnlineBtn = DesignedControl<TQuickBtn>(this, OnlineToolBar, u"OnlineBtn", {10, 4, 194, 37});
    OnlineBtn->SetCaption(u"Новости");
    NewsPanelTimer = new TTimer(this);
    NewsPanelTimer->SetName(u"NewsPanelTimer");
    // A new timer is enabled by default. It is stopped here because it has no handler yet;
    // FormCreate sets one and then decides whether it runs.
    NewsPanelTimer->SetEnabled(false);

    CreateMenus();
}

// Builds the fixed part of each menu. FormCreate's builders insert into several of them at set
// positions, and some items are fetched back by index, so a new entry placed ahead of others can
// shift what that code finds.
void TTamborelMainForm::CreateMenus()
{
    MainMenu = new TQuickPopupMenu(this);
    MainMenu->SetName(u"MainMenu");
    SysMenu = new TQuickPopupMenu(this);
    SysMenu->SetName(u"SysMenu");
    TMenuItem& Root = MainMenu->Items();
    // The order gives File 0, Edit 1, View 2, Options 3, Tools 4 and Help 5. File, Edit and
    // Options are fetched by these numbers below, as no member keeps them.
    Item(this, Root, u"FileMenu", u"&Файл");
    Item(this, Root, u"EditMenu", u"&Правка");
    ViewMenu = Item(this, Root, u"ViewMenu", u"&Вид");
    Item(this, Root, u"OptionsMenu", u"&Опции");
    Item(this, Root, u"ToolsMenu", u"&Инструменты");
    Item(this, Root, u"HelpMenu", u"&Справка");
    ViewTBMenu = Item(this, *ViewMenu, u"ViewTBMenu", u"Панели");
    // Has to stay first: the bars' items are inserted right behind it, and the separator that
    // follows ends up at 12.
    TBHideMenu = Item(this, *ViewTBMenu, u"TBHideMenu", u"Скрыть панели инструментов");
    Item(this, *ViewTBMenu, nullptr, u"-");
    ViewTBLabelMenu = Item(this, *ViewTBMenu, u"ViewTBLabelMenu", u"Подписи панелей");
    TBLockMenu = Item(this, *ViewTBMenu, u"TBLockMenu", u"Заблокировать перемещение панелей");
    TBLockMenu->AutoCheck = true;
    ViewHintBarMenu = Item(this, *ViewTBMenu, u"ViewHintBarMenu", u"Панель подсказок");
    ViewHintBarMenu->AutoCheck = true;
    MakeThumbnailMenu = Item(this, *ViewMenu, u"MakeThumbnailMenu", u"Создать миниатюру");
    WPToPRMenu = Item(this, *ViewMenu, u"WPToPRMenu", u"Скриншот");
    WPToPRMenu->SetVisible(false);
    TMenuItem* FileMenu = Root.Items(0);
    NewMenu = Item(this, *FileMenu, u"NewMenu", u"&Новый");
    TemplatesMenu = Item(this, *FileMenu, u"TemplatesMenu", u"Новый по &шаблону");
    OpenMenu = Item(this, *FileMenu, u"OpenMenu", u"&Открыть...");
    SaveMenu = Item(this, *FileMenu, u"SaveMenu", u"&Сохранить");
    SaveAsMenu = Item(this, *FileMenu, u"SaveAsMenu", u"Сохранить &как...");
    SaveNewMenu = Item(this, *FileMenu, u"SaveNewMenu", u"Сохранить новую &версию");
    SaveStateMenu = Item(this, *FileMenu, u"SaveStateMenu", u"Сохранить состояние...");
    RevAutoSaveMenu = Item(this, *FileMenu, u"RevAutoSaveMenu", u"Возврат к последней резервной копии");
    LastFilesMenu = Item(this, *FileMenu, u"LastFilesMenu", u"-");
    // With this line hidden, ExitSepMenu is the only separator showing above the exit item.
    LastFilesMenu->SetVisible(false);
    ExitSepMenu = Item(this, *FileMenu, u"ExitSepMenu", u"-");
    ExitMenu = Item(this, *FileMenu, u"ExitMenu", u"В&ыход");
    // Index 3 is the options menu only as long as no root item is added before it.
    TMenuItem* OptionsMenu = Root.Items(3);
    EnableSyncMenu = Item(this, *OptionsMenu, u"EnableSyncMenu", u"Разрешить MIDI-синхронизацию");
    EnableSyncMenu->AutoCheck = true;
    EnableRemoteMenu = Item(this, *OptionsMenu, u"EnableRemoteMenu", u"Разрешить MIDI-управление");
    EnableRemoteMenu->AutoCheck = true;

    EEMenu = Popup(this, u"EEMenu");
    EESaveStateMenu = Item(this, EEMenu->Items(), u"EESaveStateMenu", u"Сохранить состояние...");
    EEPLTrackLiveMenu = Item(this, EEMenu->Items(), u"EEPLTrackLiveMenu", u"Живой режим дорожки");
    // The child turns the live mode item into a submenu instead of a command.
    Item(this, *EEPLTrackLiveMenu, nullptr, u"Выключен")->AutoCheck = true;
    PluginMenu = Popup(this, u"PluginMenu");
    // Narrows Item's result for members declared as TQuickMenuItem; the cast holds because Item
    // creates nothing else.
    auto QuickItem = [this](TMenuItem& Parent, const char16_t* Name, const std::u16string& Caption) {
        return static_cast<TQuickMenuItem*>(Item(this, Parent, Name, Caption));
    };
    FavPlugMenu = QuickItem(PluginMenu->Items(), u"FavPlugMenu", u"&Выбрать");
    Item(this, PluginMenu->Items(), nullptr, u"Сохранить пресет...");
    // This separator and the simple list item are in no menu yet, so neither shows until it is
    // added to one. The form owns them either way.
    FlatPluginMenuSep = new TQuickMenuItem(this);
    FlatPluginMenuSep->Caption = u"-";
    FlatPluginMenu = new TQuickMenuItem(this);
    FlatPluginMenu->Caption = u"Simple list";
    FlatPluginMenu->AutoCheck = true;
    // The generator menus wait here until the menus that show them take them in.
    TQuickPopupMenu* ChannelPlugins = Popup(this, u"ChannelPluginsMenu");
    // The popup is held in a local only, while the form owns it and these three items stay
    // reachable through their members.
    ChanAddMenu = QuickItem(ChannelPlugins->Items(), u"ChanAddMenu", u"");
    LineInsertMenu = QuickItem(ChannelPlugins->Items(), u"LineInsertMenu", u"");
    LineReplaceMenu = QuickItem(ChannelPlugins->Items(), u"LineReplaceMenu", u"");
    ScopeMenu = Popup(this, u"ScopeMenu");
    MonitorScopeMenu = Item(this, ScopeMenu->Items(), u"MonitorScopeMenu", u"Осциллоскоп");
    MonitorScopeMenu->Tag = 1;
    MonitorSpecMenu = Item(this, ScopeMenu->Items(), u"MonitorSpecMenu", u"Спектрограмма");
    MonitorSpecMenu->Tag = 2;
    MonitorScopeMenu->AutoCheck = MonitorSpecMenu->AutoCheck = true;
    for (const char16_t* Caption : {u"Стерео", u"Длинный"})
        Item(this, ScopeMenu->Items(), nullptr, Caption)->AutoCheck = true;
    RecMenu = Popup(this, u"RecMenu");
    static const char16_t* const Filters[] = {u"Recfilter1Menu", u"Recfilter2Menu", u"Recfilter3Menu", u"Recfilter4Menu"};
    static const char16_t* const FilterCaptions[] = {u"Автоматизация", u"Ноты", u"Аудио", u"Клипы"};
    // The two arrays run in parallel, so a new filter needs a name and a caption at the same
    // index, and the count raised.
    for (int32_t I = 0; I < 4; ++I) {
        TMenuItem* F = Item(this, RecMenu->Items(), Filters[I], FilterCaptions[I]);
        F->AutoCheck = true;
        // One bit for each filter, 1, 2, 4 and 8, so checked filters can be joined into one mask;
        // notes and clips together make 10.
        F->Tag = 1 << I;
    }
    RecMustPlayMenu = Item(this, RecMenu->Items(), u"RecMustPlayMenu", u"Записывать при старте воспроизведения");
    // Carries no tag, so it stays out of the filter bits above.
    RecMustPlayMenu->AutoCheck = true;
    CPUMeterMenu = Popup(this, u"CPUMeterMenu");
    for (const char16_t* Caption : {u"Медленно", u"Средне", u"Быстро"})
        Item(this, CPUMeterMenu->Items(), nullptr, Caption)->AutoCheck = true;
    MemShowSepMenu = Item(this, CPUMeterMenu->Items(), u"MemShowSepMenu", u"-");
    MemShow1Menu = Item(this, CPUMeterMenu->Items(), u"MemShow1Menu", u"Память процесса");
    MemShow2Menu = Item(this, CPUMeterMenu->Items(), u"MemShow2Menu", u"Свободная память");
    ShortcutListMenu = Popup(this, u"ShortcutListMenu");
    // Stays on top, as BuildShortcutList inserts its items from position 1.
    Item(this, ShortcutListMenu->Items(), nullptr, u"-Ярлыки");
    // Created empty; BuildNoteColorMenu fills it with its sixteen letters.
    EENoteColMenu = Popup(this, u"EENoteColMenu");
    TimeMenu = Popup(this, u"TimeMenu");
    // Every value control's context menu; the link menus copy its items 5 to 19.
    WheelMenu = Popup(this, u"WheelMenu");
    // Has to yield at least 20 items in a steady order, and before BuildLinkMenus runs.
    DesignWheelMenu(*this, WheelMenu->Items());
    MLWheelMenu = Popup(this, u"MLWheelMenu");
    // Index 1 is the edit menu, again by the order of the root items above.
    TMenuItem& EditMenu = *MainMenu->Items().Items(1);
    LastTweaked1Menu = Item(this, EditMenu, u"LastTweaked1Menu", u"Последний измененный параметр");
    LastTweaked2Menu = Item(this, EditMenu, u"LastTweaked2Menu", u"Предпоследний измененный параметр");
    // Each of the two gets one item here, which ends up below the entries BuildLinkMenus inserts
    // from position 0.
    for (TMenuItem* Menu : {LastTweaked1Menu, LastTweaked2Menu})
        Item(this, *Menu, nullptr, u"Связать с контроллером...");
    // Like the items just above, it ends as the last entry, behind the copied ones.
    Item(this, MLWheelMenu->Items(), nullptr, u"Колесо мыши: без связи");
}
