// The mixer window's own menu: the track section (names, groups, solo, moves, docking, routing,
// state files) and the options section (view, recording, delay compensation, threading), which
// a strip's menu leaves out.
#include "engine/mixer/FXForm.h"

#include "Units/gui/QuickPopup.h"
#include "engine/mixer/FXMenuTexts.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Keyboard.h"

#include <algorithm>

#include <string>

namespace {

// The options part of the menu starts at this item.
constexpr const char16_t* FirstOptionsItem = u"OptionsLineMenu";
// The colourful-mixer items, by level.
constexpr const char16_t* ColorfulItems[4] = {u"ColorfulOffMenu", u"ColorfulLowMenu", u"ColorfulMediumMenu",
                                              u"ColorfulHighMenu"};
// Joins the four colour levels into one radio group. EffectsMenuPopup ticks the item of the
// current level and relies on the group to clear the others.
constexpr uint8_t ColorfulGroup = 1;

// Widens the digits one by one, which is enough because decimal digits have the same codes in
// ASCII and UTF-16: 12 gives u"12".
std::u16string EffectsMenuCount(int32_t N)
{
    const std::string Digits = std::to_string(N);
    return std::u16string(Digits.begin(), Digits.end());
}

} // namespace

// Creates one item and appends it to Parent, so the order of calls is the order in the menu. Name
// does double duty: it selects the caption text and is the key by which EffectsMenuItem finds the
// item later. The item is returned so that callers can adjust it or hang a submenu on it.
TQuickMenuItem* TFXForm::AddEffectsItem(TMenuItem& Parent, const char16_t* Name, int32_t Tag, TShortCut Key,
                                        std::function<void(TMenuItem&)> OnClick)
{
    auto* Item = new TQuickMenuItem(Parent.GetParentMenu());
    Item->SetName(Name);
    Item->Caption = FXMenuCaption(Name);
    Item->Tag = Tag;
    Item->ShortCut = Key;
    // The handler is moved into the item's own closure, because the parameter ends with this call.
    // The cast relies on the sender being the menu item the handler is attached to. A null OnClick
    // leaves the item without a handler, as for the section heading and the routing submenu.
    if (OnClick)
        Item->OnClick = [OnClick = std::move(OnClick)](TObject& Sender) { OnClick(static_cast<TMenuItem&>(Sender)); };
    Parent.Add(Item);
    return Item;
}

// Builds the menu once; ticks, enabled states and visibility are left to EffectsMenuPopup, which
// refreshes them before the menu opens. Position matters: items from FirstOptionsItem to the end
// are hidden in a strip's menu, so a new track item has to be added above that one.
void TFXForm::CreateEffectsMenu()
{
    FEffectsMenu = new TQuickPopupMenu(this);
    FEffectsMenu->SetName(u"EffectsMenu");
    FEffectsMenu->OnSelectItem = [this](TObject&, TMenuItem* Item) { FLinks.MenuSelectItem(Item); };
    TMenuItem& M = FEffectsMenu->Items();
    // Turns a handler that takes a number into one that takes the menu item, passing the item's
    // Tag. That lets several items share one handler and differ by tag alone. Handler is captured
    // by value, since the result outlives this helper.
    const auto Tagged = [](auto Handler) { return [Handler](TMenuItem& Item) { Handler(int32_t(Item.Tag)); }; };
    AddEffectsItem(M, u"TrackSectionMenu", 0, scNone, nullptr);
    AddEffectsItem(M, u"SetNameMenu", 0, ShortCut(VK_F2, 0), [this](TMenuItem&) { SetNameMenuClick(); });
    // Passes the opposite of the tick on show, which EffectsMenuPopup set from the current track.
    AddEffectsItem(M, u"SeparatorMenu", 0, scNone, [this](TMenuItem& I) { SeparatorMenuClick(!I.Checked()); });
    AddEffectsItem(M, u"CreateGroupMenu", 0, scNone, [this](TMenuItem&) { CreateGroupMenuClick(); });
    AddEffectsItem(M, u"AutoColorGroupMenu", 0, scNone, [this](TMenuItem&) { AutoColorGroupMenuClick(); });
    AddEffectsItem(M, u"SelectGroupMenu", 0, scNone, [this](TMenuItem&) { SelectGroupMenuClick(); });
    AddEffectsItem(M, u"Select1Menu", 0, scNone, [this](TMenuItem&) { Select1MenuClick(); });
    AddEffectsItem(M, u"Select2Menu", 0, ShortCut('L', ssCtrl | ssAlt), [this](TMenuItem&) { Select2MenuClick(); });
    AddEffectsItem(M, u"SetColorMenu", 0, scNone, [this](TMenuItem&) { SetColorMenuClick(); });
    AddEffectsItem(M, u"SetIconMenu", 0, scNone, [this](TMenuItem&) { SetIconMenuClick(); });
    const auto Solo = Tagged([this](int32_t Tag) { SoloMenuClick(Tag); });
    AddEffectsItem(M, u"SoloMenu", 0, ShortCut('S', 0), Solo);
    AddEffectsItem(M, u"AltSoloMenu", 1, ShortCut('S', ssAlt), Solo);
    // The tag is the direction handed to MoveFXTracks, -1 for left and 1 for right.
    const auto Move = Tagged([this](int32_t Tag) { FMixer.MoveFXTracks(Tag); });
    AddEffectsItem(M, u"MoveLeftMenu", -1, ShortCut(VK_LEFT, ssAlt), Move);
    AddEffectsItem(M, u"MoveRightMenu", 1, ShortCut(VK_RIGHT, ssAlt), Move);
    // Its own handler, DockToMenuClick, sets the ticks of the three items below it, whose tags are
    // the side numbers 0, 1 and 2 that it compares.
    TMenuItem& Dock = *AddEffectsItem(M, u"DockToMenu", 0, scNone, [this](TMenuItem&) { DockToMenuClick(); });
    const auto DockTo = Tagged([this](int32_t Side) { DockToLMenuClick(Side); });
    AddEffectsItem(Dock, u"DockToLMenu", 0, scNone, DockTo);
    AddEffectsItem(Dock, u"DockToMMenu", 1, scNone, DockTo);
    AddEffectsItem(Dock, u"DockToRMenu", 2, scNone, DockTo);
    // Kept in a field because EffectsMenuPopup enables or disables the submenu as a whole.
    FRoutingMenu = AddEffectsItem(M, u"RoutingMenu", 0, scNone, nullptr);
    AddEffectsItem(M, u"SaveMixStateMenu", 0, ShortCut('S', ssCtrl | ssShift), [this](TMenuItem&) { SaveMixStateMenuClick(); })
        ->Flags |= qmfDraggable;
    AddEffectsItem(M, u"OpenMixStateMenu", 0, scNone, [this](TMenuItem&) { OpenMixStateMenuClick(); });
    const auto EditAudio = Tagged([this](int32_t Tag) { EditAudioMenuClick(Tag); });
    AddEffectsItem(M, u"EditAudioMenu", 0, ShortCut('E', ssCtrl), EditAudio);
    AddEffectsItem(M, u"LogAudioMenu", 1, ShortCut('E', ssShift), EditAudio);

    TMixerOptions& O = FMixer.Options;
    // Makes a handler that flips one option and rebuilds the strips. The closure refers to the
    // option itself, not to a copy, so it must be given a field of FMixer.Options or something
    // else that lives as long as the menu; a local flag would dangle.
    const auto Toggle = [this](bool& Option) {
        return [this, &Option](TMenuItem&) {
            Option = !Option;
            RebuildTracksPanels();
        };
    };
    // Replaces the caption with a dash, which makes the item a separator line. The name is still
    // needed, as EffectsMenuPopup recognises the start of the options by it.
    AddEffectsItem(M, FirstOptionsItem, 0, scNone, nullptr)->Caption = u"-";
    AddEffectsItem(M, u"FXDetachMenu", 0, scNone, [this](TMenuItem&) { FXDetachMenuClick(); });
    AddEffectsItem(M, u"LinkParamsMenu", 0, scNone, [this](TMenuItem&) { LinkParamsMenuClick(); });
    AddEffectsItem(M, u"ViewNamesTopMenu", 0, scNone, Toggle(O.NamesOnTop));
    AddEffectsItem(M, u"ViewInspectorLeftMenu", 0, scNone, Toggle(O.InspectorOnLeft));
    AddEffectsItem(M, u"ViewCablesMenu", 0, scNone, [this](TMenuItem&) {
        FMixer.Options.ShowCables = !FMixer.Options.ShowCables;
        RebuildTracksPanels();
    });
    AddEffectsItem(M, u"ViewWaveMenu", 0, ShortCut('W', ssAlt), [this](TMenuItem&) { ViewWaveMenuClick(); });
    AddEffectsItem(M, u"ViewCompactSlotsMenu", 0, scNone, [this](TMenuItem&) { CompPlugListMenuClick(); });
    AddEffectsItem(M, u"ViewLinesMenu", 0, scNone, [this](TMenuItem&) { StripLinesMenuClick(); });
    for (int32_t Level = 0; Level < 4; ++Level) {
        // The level is read from the clicked item's tag, so the closure does not need the loop
        // variable.
        TQuickMenuItem* Item = AddEffectsItem(M, ColorfulItems[Level], Level, scNone, [this](TMenuItem& I) {
            FMixer.Options.ColorfulMixer = int32_t(I.Tag);
            RebuildTracksPanels();
        });
        Item->SetRadioItem(true);
        Item->SetGroupIndex(ColorfulGroup);
    }
    AddEffectsItem(M, u"AutoDisarmMenu", 0, scNone, Toggle(O.AutoDisarm));
    AddEffectsItem(M, u"AutoAudioClipMenu", 0, scNone, Toggle(O.AutoAudioClip));
    AddEffectsItem(M, u"RecLatencyMenu", 0, scNone, Toggle(O.RecLatencyCompensation));
    AddEffectsItem(M, u"Rec32BitMenu", 0, scNone, Toggle(O.Rec32Bit));
    AddEffectsItem(M, u"RecRenderMenu", 0, ShortCut('R', ssAlt), [this](TMenuItem&) { RecRenderMenuClick(); });
    AddEffectsItem(M, u"AutoPDCMenu", 0, scNone, [this](TMenuItem&) { AutoPDCMenuClick(); });
    AddEffectsItem(M, u"SetupPDCMenu", 0, ShortCut('P', ssCtrl), [this](TMenuItem&) { SetupPDCMenuClick(); });
    // Acts on the track that is current at the click, then rebuilds the threading map so that the
    // changed flag is taken into account.
    AddEffectsItem(M, u"FXWantTPMenu", 0, scNone, [this](TMenuItem&) {
        TFXTrack& T = FMixer.Track(CurrentFXTrack());
        T.WantTP = !T.WantTP;
        FMixer.Hosting.Links.RebuildMixerThreadingMap();
    });
}

namespace {

// Searches depth first, testing an item before its submenu, so the first match in menu order wins.
// Returns null when neither the items nor their submenus have the name.
TMenuItem* FindEffectsItem(TMenuItem& Parent, const std::u16string& Name)
{
    for (int32_t I = 0; I < Parent.Count(); ++I) {
        TMenuItem& Item = *Parent.Items(I);
        if (Item.Name() == Name)
            return &Item;
        if (TMenuItem* Inner = FindEffectsItem(Item, Name))
            return Inner;
    }
    return nullptr;
}

} // namespace

// Throws instead of returning null, which lets callers use the result directly. A name that
// differs from the one given to AddEffectsItem therefore fails as soon as it is looked up.
TMenuItem& TFXForm::EffectsMenuItem(const std::u16string& Name)
{
    if (TMenuItem* Item = FindEffectsItem(FEffectsMenu->Items(), Name))
        return *Item;
    throw Exception(u"No menu item " + Name);
}

void TFXFormLinks::PopupMenu(TPopupMenu& Menu, TPoint Screen) { Menu.Popup(Screen.X, Screen.Y); }

void TFXForm::SetupPDCMenuClick() { FLinks.AutoSetupPDC(true, true); }

void TFXForm::AutoPDCMenuClick()
{
    // The option is flipped first, so AutoSetupPDC and the shared panel update both run with the
    // new setting in place.
    FMixer.Options.AutoPDC = !FMixer.Options.AutoPDC;
    FLinks.AutoSetupPDC(false, false);
    // The delay box is editable only without the automatic set-up.
    UpdateSharedPanel(CurrentFXTrack());
}

void TFXForm::RecRenderMenuClick() { FLinks.ShowMixerRenderDialog(); }

void TFXForm::DockToMenuClick()
{
    // A side outside 0..2 matches no tag and leaves the three items unticked.
    const int32_t Side = DockToMenuCheckedSide();
    for (const char16_t* Name : {u"DockToLMenu", u"DockToMMenu", u"DockToRMenu"}) {
        TMenuItem& Item = EffectsMenuItem(Name);
        Item.SetChecked(Item.Tag == Side);
    }
}

// Brings the menu into line with the current track, the selection and the options. The click
// handlers change state without touching the ticks, so this has to run before each showing, as
// PopupEffectsMenu does.
void TFXForm::EffectsMenuPopup(bool FromStrip)
{
    const TMixerOptions& O = FMixer.Options;
    const int32_t Current = CurrentFXTrack();
    const TFXTrack& T = FMixer.Track(Current);
    int32_t Chosen = 0;
    // Adds 1 for each track that is current or selected; a track that is both still counts once.
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Chosen += FMixer.IsCurrentOrSelected(I);
    // With up to one track chosen the heading names the current track; with three it reads "Mixer
    // tracks (3 selected)" after the leading dash.
    EffectsMenuItem(u"TrackSectionMenu").Caption =
        Chosen <= 1 ? u"-Канал трека (" + GetFXTrackName(FMixer.Hosting, Current, false) + u")"
                    : u"-Mixer tracks (" + EffectsMenuCount(Chosen) + u" selected)";
    // Routing as a group needs at least two chosen tracks.
    FRoutingMenu->Enabled = Chosen >= 2;
    EffectsMenuItem(u"AutoColorGroupMenu").Enabled = SelectFXTrackGroup(Current, 0) > 0;
    EffectsMenuItem(u"SeparatorMenu").SetChecked(T.Separator);
    // Linking is offered for tracks 0 to LastInsertFXTrack and disabled for those beyond.
    const bool Linkable = Current >= 0 && Current <= LastInsertFXTrack;
    RouteMenuItem(u"LinkMenu").Enabled = Linkable;
    RouteMenuItem(u"SelectLinkedMenu").Enabled = Linkable;
    int32_t SelectedChannels = 0;
    for (int32_t C = 0; C < FMixer.Links.ChannelCount(); ++C)
        SelectedChannels += FMixer.Links.ChannelSelected(C);
    RouteMenuItem(u"LinkStartMenu").Enabled = SelectedChannels > 1;

    EffectsMenuItem(u"ViewNamesTopMenu").SetChecked(O.NamesOnTop);
    EffectsMenuItem(u"ViewInspectorLeftMenu").SetChecked(O.InspectorOnLeft);
    EffectsMenuItem(u"ViewCablesMenu").SetChecked(O.ShowCables);
    EffectsMenuItem(u"ViewWaveMenu").SetChecked(O.WaveformView);
    EffectsMenuItem(u"ViewCompactSlotsMenu").SetChecked(O.CompactSlots);
    EffectsMenuItem(u"ViewLinesMenu").SetChecked(O.LinesBetweenTracks);
    // The clamp keeps an out-of-range level from indexing past the four names: 7 ticks the High
    // item and -1 the Off item.
    EffectsMenuItem(ColorfulItems[std::clamp(O.ColorfulMixer, 0, 3)]).SetChecked(true);
    EffectsMenuItem(u"AutoDisarmMenu").SetChecked(O.AutoDisarm);
    EffectsMenuItem(u"AutoAudioClipMenu").SetChecked(O.AutoAudioClip);
    EffectsMenuItem(u"RecLatencyMenu").SetChecked(O.RecLatencyCompensation);
    EffectsMenuItem(u"Rec32BitMenu").SetChecked(O.Rec32Bit);
    // Rendering needs at least one armed track.
    EffectsMenuItem(u"RecRenderMenu").Enabled = FLinks.CountArmedFXTracks() > 0;
    EffectsMenuItem(u"AutoPDCMenu").SetChecked(O.AutoPDC);
    // Manual set-up is offered just while the automatic one is off.
    EffectsMenuItem(u"SetupPDCMenu").Enabled = !O.AutoPDC;
    TMenuItem& WantTP = EffectsMenuItem(u"FXWantTPMenu");
    WantTP.Enabled = FMixer.Hosting.Settings.MultithreadedMixer;
    WantTP.SetChecked(T.WantTP);
    // A window without a parent stands on its own, which is what the tick shows.
    EffectsMenuItem(u"FXDetachMenu").SetChecked(!Parent());

    // Turns true at the first options item and stays true to the end of the menu. Visibility is
    // set in both directions because one menu object serves the strips and the window: items
    // hidden for a strip must come back the next time.
    bool Options = false;
    TMenuItem& Items = FEffectsMenu->Items();
    for (int32_t I = 0; I < Items.Count(); ++I) {
        Options = Options || Items.Items(I)->Name() == FirstOptionsItem;
        if (Options)
            Items.Items(I)->SetVisible(!FromStrip);
    }
}

void TFXForm::PopupEffectsMenu(TPoint Screen, bool FromStrip)
{
    EffectsMenuPopup(FromStrip);
    FLinks.PopupMenu(*FEffectsMenu, Screen);
}
