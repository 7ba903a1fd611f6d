/*
 * Builds the value controls' context menu and turns the control it opens on into a pair of event
 * IDs. DesignWheelMenu has to make the items first, because TParamMenu's constructor finds them by
 * name and hooks their handlers. At each popup the control's place and Tag give BaseID and LinkID,
 * which decide what is shown, checked and enabled. Click handlers then use the stored LinkID or
 * the popup's target and pass the work to the ParamMenuLinks interfaces, the event values or the
 * control. Those interfaces are used without a null test, so they must be installed before the
 * menu opens.
 */
#include "engine/mainwindow/ParamMenu.h"

#include "Units/audio/Envelope.h"
#include "Units/base/ClipboardTools.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickPopup.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineSongTimeLinks.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/LogKnob.h"
#include "engine/channels/ParamCtrlForm.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/ValueClipboard.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/MixerLayout.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <string>

namespace {

// Up to here an ID is local: the channel is counted in units of 65536 with the item below it, so
// the mute of channel 3 is 3 * 65536 + 7 = 196615.
constexpr int32_t LastLocalID = 0x0FFFFFFF;
// After the 22-bit shift this range gives track numbers 0 to 127, which is why MixerTrackSoloed
// still compares with FXTrackCount.
constexpr int32_t MixerIDFirst = 0x20000000, MixerIDLast = 0x3FFFFFFF;
constexpr int32_t MixerTrackItems = 7936;  // the track-level items, and a track's mute
// 256 IDs, which is 16 pages of 16; TrackTargetNum picks the page.
constexpr int32_t TrackingFirst = 1280, TrackingLast = 1535;
// 2048 IDs, which is 8 pages of 256; EnvTargetNum picks the page.
constexpr int32_t EnvelopeFirst = 4096, EnvelopeLast = 6143;
constexpr int32_t ChannelMuteItem = 7;
// A track's part of a mixer ID.
constexpr int32_t MixerTrackShift = 22;
// Converts the tags of StepItems, which count steps, to ticks. The tags of ArpStepItems are ticks
// already.
constexpr int32_t StepTicks = 48;

// These are compared with the control's own Tag, before any page or channel is added.
constexpr int32_t EnvelopeTimeIDs[] = {4098, 4099, 4100, 4101, 4103, 4105, 4106, 4108};
constexpr int32_t ArpTimeIDs[] = {6, 9, 771};

struct TMenuItemDesign {
    const char16_t* Name;  // nullptr: a line or a title
    const char16_t* Caption;
    int32_t Tag;
};

// In menu order; the state items are 5 to 19.
constexpr TMenuItemDesign WheelMenuItems[] = {
    {u"ResetMenu", u"&Сброс", 0},
    {u"TimeSetMenu", u"&Установить", 0},
    {u"ArpTimeSetMenu", u"&Установить", 0},
    {u"LoadOscShapeMenu", u"Загрузить форму", 0},
    {u"SoloMenu", u"&Соло", 0},
    {nullptr, u"-Автоматизация", 0},
    {u"Param_EditMenu", u"&Редактор событий", 0},
    {u"Param_EditNewMenu", u"Редактор событий в &новом окне", 1},
    {u"Param_EditPRMenu", u"Редактор событий в &пианоролле", 2},
    {u"Param_InitMenu", u"&Зафиксировать положение", 0},
    {nullptr, u"-", 0},
    {u"Param_CreateAutoClipMenu", u"Создать &клип автоматизации", 0},
    {nullptr, u"-Пульт управления", 0},
    {u"Param_LinkMenu", u"&Привязка к контроллеру...", 0},
    {u"Param_GenLinkMenu", u"&Перекрыть общие ссылки ...", 0},
    {nullptr, u"-Значение", 0},
    {u"Param_CopyMenu", u"&Копировать значение", 0},
    {u"Param_PasteMenu", u"&Вставить значение", 0},
    {u"Param_TypeInMenu", u"&Введите значение...", 0},
    {u"Param_TweakMenu", u"&Установить...", 0},
    {u"TapTempoMenu", u"Найти темп...", 0},
    {nullptr, u"-", 0},
};

constexpr TMenuItemDesign StepItems[] = {
    {nullptr, u"1 шаг", 1},     {nullptr, u"2 шага", 2},    {nullptr, u"3 шага", 3},
    {nullptr, u"4 шага", 4},    {nullptr, u"8 шагов", 8},   {nullptr, u"16 шагов", 16},
    {nullptr, u"32 шага", 32},  {nullptr, u"64 шага", 64},  {nullptr, u"128 шагов", 128},
};

// At 48 ticks a step, a quarter step is 12 and four steps are 192.
constexpr TMenuItemDesign ArpStepItems[] = {
    {nullptr, u"1/4 шага", 12}, {nullptr, u"1/2 шага", 24}, {nullptr, u"1 шаг", 48},
    {nullptr, u"2 шага", 96},   {nullptr, u"3 шага", 144},  {nullptr, u"4 шага", 192},
};

// Each number serves as both the caption and the Tag, so the click handler gets the tempo straight
// from the item.
constexpr int32_t TempoPresets[] = {80, 90, 100, 110, 120, 130, 140, 150, 160};

TMenuItem* AddMenuItem(TComponent& Owner, TMenuItem& Parent, const TMenuItemDesign& D)
{
    auto* I = new TQuickMenuItem(&Owner);
    if (D.Name)
        I->SetName(D.Name);
    I->Caption = D.Caption;
    I->Tag = D.Tag;
    Parent.Add(I);
    return I;
}

// The cast is unchecked, so this may be used only in handlers whose sender is a menu item.
int32_t ItemTag(TObject& Item) { return int32_t(static_cast<TMenuItem&>(Item).Tag); }

TParamMenuCommandLinks& MenuCommands() { return *ParamMenuLinks().Commands; }

bool IsMixerID(int32_t ID) { return ID >= MixerIDFirst && ID <= MixerIDLast; }

template <size_t N> bool OneOf(int32_t X, const int32_t (&List)[N])
{
    return std::find(std::begin(List), std::end(List), X) != std::end(List);
}

// The search starts at the parent, so a control does not count as its own ancestor.
bool HasAncestor(const TControl& Control, const TWinControl* Ancestor)
{
    for (const TWinControl* P = Control.Parent(); P; P = P->Parent())
        if (P == Ancestor)
            return true;
    return false;
}

// The mixer window holding Control, docked or not.
TFXForm* MixerFormOf(const TControl& Control)
{
    for (TWinControl* P = Control.Parent(); P; P = P->Parent())
        if (auto* Mixer = dynamic_cast<TFXForm*>(P))
            return Mixer;
    return nullptr;
}

bool ChannelSoloed(int32_t Channel)
{
    // Without an engine, or with a channel number outside the list, the menu simply shows solo as
    // unchecked.
    if (!EngineObjects)
        return false;
    const TChanList& List = EngineObjects->Rack().ChanList;
    return Channel >= 0 && Channel < List.Count() && List.GetChannel(Channel)->IsSolo(false);
}

bool MixerTrackSoloed(int32_t LinkID)
{
    // LinkID must already have passed IsMixerID, or the difference could be negative. For
    // 0x20C01F00 the difference is 0xC01F00, and shifting it by 22 gives track 3.
    const int32_t Track = (LinkID - MixerIDFirst) >> MixerTrackShift;
    return EngineObjects && Track < FXTrackCount && EngineObjects->Mixer().IsFXTrackSoloed(Track, false);
}

} // namespace

TMenuEventIDs ResolveMenuEventID(int32_t Tag, const TMenuTargetPlace& Place)
{
    TMenuEventIDs IDs{Tag, Tag};
    if (Place.Area == TMenuTargetArea::Rack) {
        // Rack controls carry the channel in their Tag: 196615 keeps its full value as LinkID and
        // leaves 7 as BaseID.
        IDs.BaseID = Tag & 0xFFFF;
        return IDs;
    }
    if (Place.Area == TMenuTargetArea::Mixer)
        return IDs;
    // Only track-level items move to the current track; mixer IDs with a lower item number stay as
    // tagged. With track 3 the offset is 0xC00000, so 0x20001F00 becomes 0x20C01F00 in both IDs.
    // Places other than the shared panel have offset 0 and are unchanged.
    if (IsMixerID(IDs.LinkID) && (IDs.LinkID & 0xFFFF) >= MixerTrackItems) {
        IDs.BaseID += Place.TrackOffset;
        IDs.LinkID += Place.TrackOffset;
    }
    // IDs above the local range are complete as they are, even on a plugin window, so no page or
    // channel may be added to them.
    if (IDs.LinkID > LastLocalID || Place.Area != TMenuTargetArea::PluginWindow)
        return IDs;
    int32_t Page = 0;
    if (IDs.LinkID >= TrackingFirst && IDs.LinkID <= TrackingLast)
        Page = Place.Window.TrackTargetNum * 16;
    else if (IDs.LinkID >= EnvelopeFirst && IDs.LinkID <= EnvelopeLast)
        Page = Place.Window.EnvTargetNum * 256;
    // The page goes into both IDs but the channel only into LinkID. Tag 4100 with EnvTargetNum 2
    // on channel 3 gets page 512, so BaseID is 4612 and LinkID is 4612 + 196608 = 201220.
    IDs.BaseID += Page;
    IDs.LinkID += Page + Place.Window.Channel * 65536;
    return IDs;
}

TMenuTargetPlace MenuTargetPlace(TControl& Control)
{
    TMenuTargetPlace Place;
    // Only direct children of the background panel count as rack controls; deeper ones fall
    // through to the next tests.
    if (StepSeqForm && Control.Parent() == StepSeqForm->BackWP) {
        Place.Area = TMenuTargetArea::Rack;
    } else if (TFXForm* Mixer = MixerFormOf(Control)) {
        // The shared panel shows the current track: its controls are tagged as for track 0. The
        // strips' controls and send knobs carry their whole ID.
        Place.Area = TMenuTargetArea::Mixer;
        // The more specific area replaces Mixer here, because ResolveMenuEventID returns early for
        // Mixer and would never apply the offset.
        if (HasAncestor(Control, &Mixer->SharedPanel())) {
            Place.Area = TMenuTargetArea::MixerCurrentTrack;
            Place.TrackOffset = Mixer->CurrentFXTrack() << MixerTrackShift;
        }
    } else if (ParamMenuLinks().PluginWindows->PluginWindowPlace(Control, Place.Window)) {
        Place.Area = TMenuTargetArea::PluginWindow;
    }
    return Place;
}

void DesignWheelMenu(TComponent& Owner, TMenuItem& Root)
{
    // Positions in the table matter, so Root has to be empty at this point. Items(1) and Items(2)
    // below must be the two time menus, and the state items are found by counting from index 5.
    // Inserting an entry means adjusting those indexes and the cases of GetParamMenuState.
    for (const TMenuItemDesign& D : WheelMenuItems)
        AddMenuItem(Owner, Root, D);
    for (const TMenuItemDesign& D : StepItems)
        AddMenuItem(Owner, *Root.Items(1), D);
    for (const TMenuItemDesign& D : ArpStepItems)
        AddMenuItem(Owner, *Root.Items(2), D);
    for (const int32_t BPM : TempoPresets) {
        // The design struct holds a bare pointer, so this string has to live until AddMenuItem
        // returns.
        const std::u16string Caption = Utf8ToUtf16(std::to_string(BPM)) + u" BPM";
        AddMenuItem(Owner, Root, {nullptr, Caption.c_str(), BPM});
    }
    AddMenuItem(Owner, Root, {nullptr, u"-", 0});
    AddMenuItem(Owner, Root, {u"TwiceSlowerMenu", u"&Средняя скорость", 0});
}

std::u16string QuickTweakHint(int32_t EventID)
{
    std::u16string Name;
    // If no event values are installed, the name stays empty and only the prefix is returned.
    if (TEventValues* Values = InstalledEventValues())
        Values->GetEventIDName(EventID == NoEventID ? GlobalMainVol : EventID, Name);
    return u"|^dQuick tweak " + Name;
}

TParamMenu::TParamMenu(TTamborelMainForm& MainForm) : Main(MainForm), Menu(*MainForm.WheelMenu)
{
    // The names must match those in WheelMenuItems and DesignWheelMenu. InstallHandlers below uses
    // the pointers straight away, without testing them.
    ResetMenu = Named(u"ResetMenu");
    TimeSetMenu = Named(u"TimeSetMenu");
    ArpTimeSetMenu = Named(u"ArpTimeSetMenu");
    LoadOscShapeMenu = Named(u"LoadOscShapeMenu");
    SoloMenu = Named(u"SoloMenu");
    Param_EditMenu = Named(u"Param_EditMenu");
    Param_EditNewMenu = Named(u"Param_EditNewMenu");
    Param_EditPRMenu = Named(u"Param_EditPRMenu");
    Param_InitMenu = Named(u"Param_InitMenu");
    Param_CreateAutoClipMenu = Named(u"Param_CreateAutoClipMenu");
    Param_LinkMenu = Named(u"Param_LinkMenu");
    Param_GenLinkMenu = Named(u"Param_GenLinkMenu");
    Param_CopyMenu = Named(u"Param_CopyMenu");
    Param_PasteMenu = Named(u"Param_PasteMenu");
    Param_TypeInMenu = Named(u"Param_TypeInMenu");
    Param_TweakMenu = Named(u"Param_TweakMenu");
    TapTempoMenu = Named(u"TapTempoMenu");
    TwiceSlowerMenu = Named(u"TwiceSlowerMenu");
    TwiceSlowerMenu->AutoCheck = true;
    // The function captures this object, so the destructor clears it before anything else.
    TwiceSlowerChecked = [this] { return TwiceSlowerMenu->Checked(); };
    InstallHandlers();
    InstallValueControlMenu(&Menu);
    InstallParamMenuPluginWindowLinks(&PluginWindows);
    for (TControl* C : {static_cast<TControl*>(Main.TempoSelect), static_cast<TControl*>(Main.MainVolSlider),
                        static_cast<TControl*>(Main.MainPitchSlider)})
        UseValueControlMenu(*C);
}

TParamMenu::~TParamMenu()
{
    TwiceSlowerChecked = nullptr;
    // The shared menu and the plugin window links are withdrawn only while they are still this
    // object's, so one installed later by somebody else stays in place.
    if (ValueControlMenu() == &Menu)
        InstallValueControlMenu(nullptr);
    if (ParamMenuLinks().PluginWindows == &PluginWindows)
        InstallParamMenuPluginWindowLinks(nullptr);
    Menu.OnPopup = nullptr;
    Main.ParamCtrlBigBtn->OnMouseDown = nullptr;
    Main.ParamCtrlBigBtn->OnMouseEnter = nullptr;
}

TMenuItem* TParamMenu::Named(const char16_t* Name) const
{
    return static_cast<TMenuItem*>(Main.FindComponent(Name));
}

// Null when the menu has no popup component or when that component is not a control; callers have
// to test for it.
TControl* TParamMenu::Target() const { return dynamic_cast<TControl*>(Menu.PopupComponent()); }

void TParamMenu::InstallHandlers()
{
    Menu.OnPopup = [this](TObject&) { WheelMenuPopup(); };
    for (int32_t I = 0; I < TimeSetMenu->Count(); ++I)
        TimeSetMenu->Items(I)->OnClick = [this](TObject& S) { N1step1Click(ItemTag(S)); };
    for (int32_t I = 0; I < ArpTimeSetMenu->Count(); ++I)
        ArpTimeSetMenu->Items(I)->OnClick = [this](TObject& S) { N14step1Click(ItemTag(S)); };
    // One handler serves all three items: their tags 0, 1 and 2 tell OpenEventEditor which kind of
    // editor was chosen. LinkID is read at the click, so it is the one the last popup stored.
    for (TMenuItem* Edit : {Param_EditMenu, Param_EditNewMenu, Param_EditPRMenu})
        Edit->OnClick = [this](TObject& S) {
            ParamMenuLinks().Editors->OpenEventEditor(LinkID, ItemTag(S));
        };
    Param_InitMenu->OnClick = [this](TObject&) { ParamMenuLinks().Recording->InitAutomationEvent(LinkID); };
    Param_LinkMenu->OnClick = [this](TObject&) { ParamMenuLinks().ControllerLinks->ShowLinkForm(LinkID); };
    Param_GenLinkMenu->OnClick = [this](TObject&) { ParamMenuLinks().ControllerLinks->ShowGenericLinkForm(LinkID); };
    Param_CopyMenu->OnClick = [this](TObject&) {
        if (TEventValues* Values = InstalledEventValues())
            CopyEventValue(*Values, LinkID);
    };
    Param_PasteMenu->OnClick = [this](TObject&) {
        if (TEventValues* Values = InstalledEventValues())
            PasteEventValue(*Values, LinkID);
    };
    Param_TypeInMenu->OnClick = [this](TObject&) {
        if (TEventValues* Values = InstalledEventValues())
            TypeInEventValue(*Values, LinkID);
    };
    Param_TweakMenu->OnClick = [this](TObject&) {
        if (TEventValues* Values = InstalledEventValues())
            ShowParamCtrlForm(*Values, AppSettingsFile, {ParamCtrlAtCursor, ParamCtrlAtCursor}, LinkID, 0);
    };

    ResetMenu->OnClick = [this](TObject&) {
        if (TControl* C = Target())
            MenuCommands().ResetMenuClick(*C);
    };
    SoloMenu->OnClick = [this](TObject&) { MenuCommands().SoloMenuClick(LinkID); };
    Param_CreateAutoClipMenu->OnClick = [this](TObject&) { MenuCommands().CreateAutoClipMenuClick(LinkID); };
    TapTempoMenu->OnClick = [](TObject&) { MenuCommands().TapTempoMenuClick(); };
    // The presets are found by position: two past TapTempoMenu skips the line after it, and
    // stopping before TwiceSlowerMenu's index less one skips the line above that item. With the
    // designed order this covers indexes 22 to 30, the nine tempos.
    for (int32_t I = TapTempoMenu->MenuIndex() + 2; I < TwiceSlowerMenu->MenuIndex() - 1; ++I)
        Menu.Items().Items(I)->OnClick = [](TObject& S) { MenuCommands().TempoMenuClick(ItemTag(S)); };
    TwiceSlowerMenu->OnClick = [](TObject&) { MenuCommands().TwiceSlowerMenuClick(); };

    Main.ParamCtrlBigBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        if (Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight)
            ParamCtrlBtnMouseDown(Button == TMouseButton::mbLeft);
    };
    Main.ParamCtrlBigBtn->OnMouseEnter = [this](TObject&) { ParamCtrlBtnMouseEnter(); };
}

void TParamMenu::WheelMenuPopup()
{
    TControl* T = Target();
    int32_t A = -1;
    // Cleared first, so that a popup without a target cannot leave the previous control's IDs to
    // the click handlers.
    BaseID = LinkID = NoEventID;
    if (T) {
        A = int32_t(T->Tag);
        const TMenuEventIDs IDs = ResolveMenuEventID(A, MenuTargetPlace(*T));
        BaseID = IDs.BaseID;
        LinkID = IDs.LinkID;
    }
    LoadOscShapeMenu->SetVisible(false);
    const bool TempoControl = T && T == Main.TempoSelect;
    // The range includes the separator lines and the presets, so the whole tempo block appears or
    // disappears together.
    for (int32_t I = TapTempoMenu->MenuIndex(); I <= TwiceSlowerMenu->MenuIndex(); ++I)
        Menu.Items().Items(I)->SetVisible(TempoControl);
    // Buttons and the tempo control get no reset item.
    ResetMenu->SetVisible(T && !dynamic_cast<TCustomQuickBtn*>(T) && !TempoControl);
    const bool Local = LinkID <= LastLocalID;
    // The raw Tag is tested because BaseID may already include a page: 4098 on envelope page 1 has
    // become 4354, which is not in the list.
    TimeSetMenu->SetVisible(Local && OneOf(A, EnvelopeTimeIDs));
    ArpTimeSetMenu->SetVisible(Local && OneOf(A, ArpTimeIDs));
    SoloMenu->SetVisible(false);
    // A channel's mute offers solo for that channel, found by dividing: 196615 / 65536 is 3.
    if (Local && BaseID == ChannelMuteItem) {
        SoloMenu->SetVisible(true);
        SoloMenu->SetChecked(ChannelSoloed(LinkID / 65536));
    } else if (IsMixerID(LinkID) && (LinkID & 0xFFFF) == MixerTrackItems) {
        SoloMenu->SetVisible(true);
        SoloMenu->SetChecked(MixerTrackSoloed(LinkID));
    }
    UpdatePasteValueCaption();
    for (int32_t I = 0; I < StateItemCount; ++I) {
        TMenuItem& Item = *Menu.Items().Items(FirstStateItem + I);
        const int32_t State = GetParamMenuState(I, BaseID, LinkID);
        // Both bits are written at every popup, so nothing remains from the previous target.
        Item.SetChecked(State & ParamState_Checked);
        Item.Enabled = !(State & ParamState_Disabled);
    }
}

// Item counts from FirstStateItem: 1 is the event editor at menu index 6, 2 the new window, 3 the
// piano roll, 8 and 9 the two link items, and 12 paste at index 17. Items without a case, titles
// and lines among them, return 0 as long as there is an event.
int32_t TParamMenu::GetParamMenuState(int32_t Item, int32_t /*BaseID*/, int32_t ID)
{
    const TParamMenuLinks& L = ParamMenuLinks();
    int32_t State = 0;
    switch (Item) {
    case 1:
        if (L.Editors->EditorShowsEvent(ID))
            State = ParamState_Checked;
        break;
    case 2:
        // The piano roll is taken out of the count, so if it is the only editor window this item
        // is disabled.
        if (L.Editors->EditorWindowCount() <= (L.Editors->PianoRollExists() ? 1 : 0) ||
            L.Editors->EditorShowsEvent(ID))
            State = ParamState_Disabled;
        break;
    case 3:
        if (!L.Editors->PianoRollExists() || L.Editors->EditorShowsEvent(ID))
            State = ParamState_Disabled;
        break;
    case 8:
        if (L.ControllerLinks->HasControllerLink(ID))
            State = ParamState_Checked;
        break;
    case 9:
        if (L.ControllerLinks->HasGenericLink(ID))
            State = ParamState_Checked;
        break;
    case 12: {
        double Value = 0;
        if (!GetClipboardValue(Value))
            State = ParamState_Disabled;
        break;
    }
    default: break;
    }
    // Without an event every item is disabled, whatever its case decided, but a checked bit is
    // kept.
    return ID == NoEventID ? State | ParamState_Disabled : State;
}

void TParamMenu::UpdatePasteValueCaption()
{
    std::u16string Caption = u"&Paste value";
    double Value = 0;
    // The value is shown as a rounded percentage, so 0.5 adds (50%). If there is no value to
    // paste, the caption has no number. It is rebuilt at each popup because the clipboard may have
    // changed in between.
    if (PasteNormalizedValue(Value))
        Caption += u" (" + Utf8ToUtf16(std::to_string(Round(Value * 100))) + u"%)";
    Param_PasteMenu->Caption = Caption;
}

// Envelope times count in steps from now on.
void TParamMenu::N1step1Click(int32_t Tag)
{
    TParamMenuPluginWindowLinks& Windows = *ParamMenuLinks().PluginWindows;
    // Nothing changes unless the target is a selector and the selected channel's editor is
    // visible.
    auto* Control = dynamic_cast<TCustomSelector*>(Target());
    if (!Control || !Windows.SelectedChannelEditorVisible())
        return;
    // Four steps give 4 * 48 = 192 ticks, converted to the control's scale. The value is set
    // before the tempo sync box is pressed.
    Control->UpdateValue(EnvTimeToValue(Tag * StepTicks), true);
    Windows.PressTempoSyncBox(*Control);
}

void TParamMenu::N14step1Click(int32_t Tag)
{
    // Tag is in ticks already, so it goes to the knob scale without StepTicks. Other kinds of
    // target are ignored.
    if (auto* Control = dynamic_cast<TCustomSelector*>(Target()))
        Control->UpdateValue(TimeToLogKnob(Tag), true);
}

void TParamMenu::ParamCtrlBtnMouseDown(bool Left)
{
    TEventValues* Values = InstalledEventValues();
    if (!Values)
        return;
    TQuickBtn& Btn = *Main.ParamCtrlBigBtn;
    // One pixel right of the button and halfway down: a button 20 wide and 18 high gives (21, 9),
    // then converted to screen coordinates.
    const TPoint At = Btn.ClientToScreen({Btn.Width() + 1, Btn.Height() / 2});
    // This opens on the last tweaked event, not on the menu's LinkID. The right button passes 0,
    // the same as the menu's tweak item, and the left passes 1.
    ShowParamCtrlForm(*Values, AppSettingsFile, At, Values->LastTweakedID, Left ? 1 : 0);
}

void TParamMenu::ParamCtrlBtnMouseEnter()
{
    const TEventValues* Values = InstalledEventValues();
    // Built each time the mouse enters, because LastTweakedID may have changed since the hint was
    // last shown.
    Main.ParamCtrlBigBtn->Hint = QuickTweakHint(Values ? Values->LastTweakedID : NoEventID);
}
