/*
 * Builds the channel controls on a plugin form's top panel and function sheet and keeps them in
 * step with the channel. Controls with an event tag share one table: a user's change goes out
 * through SetEventValue at the channel's event ID plus the tag, and values come back through
 * ReadBack and RefreshEvent. The remaining controls have handlers that write channel fields
 * themselves, several of them under the mixer lock. FRefreshing is up while code fills the
 * controls, so that their change events are not taken for the user's. Limits are set before
 * values.
 */
#include "Units/host/engine/PluginChannelControls.h"

#include <algorithm>

#include "Units/audio/MLFO.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/engine/ChordListNames.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/engine/PluginKeyboard.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/NoteNames.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/PICriticalSection.h"

namespace {

enum TValueKind : int32_t { vkKnob, vkDigits, vkCells };

// One row makes one control in AddValue. Tag is the event's offset from the channel's RECEventID
// and also the key by which the control is found again.
struct TValueDesign {
    TFuncPanel Panel;
    TValueKind Kind;
    const char16_t* Name;
    int32_t Tag;
    bool Shown;  // set with the flags that show the change back
};

// The function sheet's value controls bound to events, by panel.
constexpr TValueDesign FuncValueDesigns[] = {
    {fpPoly, vkKnob, u"PolySlideWheel", CI_PortaTime, false},
    {fpTime, vkKnob, u"GateWheel", CI_GateTime, false},
    {fpTime, vkKnob, u"ShiftWheel", CI_ShiftTime, false},
    {fpTime, vkKnob, u"SwingMixWheel", CI_SwingMix, false},
    {fpTrack, vkKnob, u"TrackPanWheel", CI_Track + 0, false},
    {fpTrack, vkKnob, u"TrackFCutWheel", CI_Track + 1, false},
    {fpTrack, vkKnob, u"TrackFResWheel", CI_Track + 2, false},
    {fpArp, vkCells, u"ArpDirSelect", CI_ArpDir, false},
    {fpArp, vkDigits, u"ArpRangeSelect", CI_ArpRange, false},
    {fpArp, vkKnob, u"ArpTimeWheel", CI_ArpTime, false},
    {fpArp, vkKnob, u"ArpGateWheel", CI_ArpGate, false},
    {fpArp, vkDigits, u"ArpRepeatSelect", CI_ArpRepeat, false},
    {fpDelay, vkKnob, u"DelayFeedWheel", CI_Delay + 0, false},
    {fpDelay, vkKnob, u"DelayPanWheel", CI_Delay + 1, false},
    {fpDelay, vkKnob, u"DelayPitchWheel", CI_Delay + 2, false},
    {fpDelay, vkDigits, u"EchoSelect", CI_Delay + 3, false},
    {fpDelay, vkKnob, u"DelayTimeWheel", CI_Delay + 4, false},
    {fpDelay, vkKnob, u"DelayFResWheel", CI_Delay + 5, false},
    {fpDelay, vkKnob, u"DelayFCutWheel", CI_Delay + 6, false},
    {fpOfs, vkKnob, u"PanOfsWheel", CI_OfsPan, false},
    {fpOfs, vkKnob, u"VolOfsWheel", CI_OfsVol, false},
    {fpOfs, vkKnob, u"FCutOfsWheel", CI_OfsFCut, false},
    {fpOfs, vkKnob, u"FResOfsWheel", CI_OfsFRes, false},
    {fpLayer, vkKnob, u"Layer_FadeWheel", CI_LayerFade, false},
    {fpACLFO, vkKnob, u"ACLFOSpeedWheel", CI_ACLFO + 0, true},
    {fpACLFO, vkKnob, u"ACLFOTensionWheel", CI_ACLFO + 1, true},
    {fpACLFO, vkKnob, u"ACLFOSkewWheel", CI_ACLFO + 2, true},
    {fpACLFO, vkKnob, u"ACLFOPWWheel", CI_ACLFO + 3, true},
    {fpACLFO, vkKnob, u"ACLFOVolWheel", CI_ACLFO + 4, true},
};

// In the order of TFuncPanel, because CreateFuncSheet pairs the names with the panels by index.
constexpr const char16_t* FuncPanelNames[FuncPanelCount] = {
    u"KeyboardPanel", u"CutPanel", u"PolyPanel", u"TimePanel", u"TrackPanel",
    u"ArpPanel", u"DelayPanel", u"OfsPanel", u"LayerPanel", u"ACLFOPanel"};

// Where a dragged time wheel pauses.
const std::vector<int32_t> TimeDetents{626, 820, 1024, 1234, 1358, 1446};
const std::vector<int32_t> DelayTimeDetents{48, 96, 144, 192, 240, 288, 336};
// The clip LFO's speeds in steps per cycle where its speed wheel pauses.
constexpr int32_t ACLFODetentSteps[] = {64, 32, 16, 12, 8, 4, 3, 2, 1};

constexpr const char16_t* ChordListFixedItems[ChordSelectorFixedItems] = {
    u"-Автоматически", u"Авто", u"Авто (сохранение)", u"(нет)"};
// An index into the chord list, where the fixed items come first: 2 is the third of them. It has
// to follow any change to their order.
constexpr int32_t ChordListDefault = 2;

constexpr const char16_t* LayerWarning =
    u"Внимание!|Не выбран канал. С этим слоем тогда ничего не будет связано.    ";

constexpr int32_t PanelWidth = 640;
constexpr int32_t ControlSize = 36, PanelRowHeight = 52, PanelCaptionHeight = 14, TopControlsLeft = 240;
// Negative, so that AddValue does not bind the control to an event; its creator gives it a handler
// instead.
constexpr int32_t NoTag = -1;

// 128 stands for 100 %, and the division drops the remainder: 64 gives "50%", 100 gives "78%".
std::u16string Percent(int32_t Value)
{
    const std::string S = std::to_string(Value * 100 / 128) + "%";
    return std::u16string(S.begin(), S.end());
}

// A plus is put before positive values; a negative one brings its own sign and zero has none.
std::u16string Cents(int32_t Value)
{
    const std::string S = (Value > 0 ? "+" : "") + std::to_string(Value) + " cents";
    return std::u16string(S.begin(), S.end());
}

// A preset's menu item says what it sounds like: its echoes, their detune and their spread.
std::u16string FatPresetCaption(const TFatDelayPreset& P)
{
    std::string S = std::to_string(P.Num) + " echoes, " + std::to_string(P.Pitch) + " cents";
    if (P.Time > 0)
        S += ", " + std::to_string(P.Time) + (P.Time == 1 ? " tick" : " ticks") + " apart";
    return std::u16string(S.begin(), S.end());
}

// The three tracking knobs are the ones whose event depends on the chosen target, see EventItem.
bool IsTrackingTag(int32_t Tag) { return Tag >= CI_Track && Tag < CI_Track + 3; }

} // namespace

// Layout comes last, since it looks the controls up by name and asks the keyboard for its view.
TPluginChannelControls::TPluginChannelControls(TPluginForm& Form) : FForm(Form)
{
    CreateTopPanel();
    CreateFuncSheet();
    Layout();
}

TPluginChannelControls::~TPluginChannelControls() = default;

// Names have to be unique, as a second control of the same name would take the first one's place
// in the map. The map holds plain pointers; the controls are created with the form as their owner.
void TPluginChannelControls::Keep(TControl& Control, const std::u16string& Name)
{
    Control.SetName(Name);
    FByName[Name] = &Control;
}

// Creates the control class for Kind, and binds it to an event when Tag is not negative. A caller
// that passes NoTag has to set OnChange itself.
TCustomSelector& TPluginChannelControls::AddValue(int32_t Kind, TWinControl& Parent, const std::u16string& Name,
                                                  int32_t Tag, int32_t Flags)
{
    TCustomSelector* S = nullptr;
    if (Kind == vkKnob)
        S = new TVectorWheel(&FForm);
    else if (Kind == vkDigits)
        S = new TVectorDigiWheel(&FForm);
    else {
        auto* Cells = new TSelector(&FForm);
        S = Cells;
    }
    S->SetParent(&Parent);
    S->Tag = Tag;
    Keep(*S, Name);
    if (Tag >= 0) {
        // The size before the push is the index the new entry is about to get.
        FByTag[Tag] = FBound.size();
        FBound.push_back({S, S, Tag, Flags});
        const size_t Index = FBound.size() - 1;
        // Captures the index rather than a reference, because FBound goes on growing while more
        // controls are added.
        S->OnChange = [this, Index](TObject&) { UserChanged(FBound[Index]); };
        UseValueControlMenu(*S);
    }
    return *S;
}

// The click passes through one guard, so the box handlers may use FChannel without testing it.
// Code that calls such a handler directly has to make sure of a channel first.
TQuickCheckBox& TPluginChannelControls::AddBox(TFuncPanel P, const std::u16string& Name, const std::u16string& Caption,
                                               const std::u16string& Hint, void (TPluginChannelControls::*Handler)(bool))
{
    auto* Box = new TVectorCheckBox(&FForm);
    Box->SetParent(FPanels[P]);
    Box->SetCaption(Caption);
    Box->Hint = Hint;
    Box->Tag = NoTag;
    Keep(*Box, Name);
    Box->OnClick = [this, Box, Handler](TObject&) {
        if (!FRefreshing && FChannel)
            (this->*Handler)(Box->Checked());
    };
    return *Box;
}

TQuickBtn& TPluginChannelControls::AddButton(TFuncPanel P, const std::u16string& Name, const std::u16string& Caption)
{
    auto* Btn = new TQuickBtn(&FForm);
    Btn->SetParent(FPanels[P]);
    // A drawn frame: the default bitmap style has no picture here.
    Btn->SetStyle(FS_Sober);
    Btn->SetCaption(Caption);
    Btn->Tag = NoTag;
    Keep(*Btn, Name);
    return *Btn;
}

void TPluginChannelControls::CreateTopPanel()
{
    TCustomVectorPanel& Top = FForm.TopPanel();
    AddValue(vkKnob, Top, u"PanWheel", CI_Pan, UserChangeFlags_Shown);
    AddValue(vkKnob, Top, u"VolWheel", CI_Vol, UserChangeFlags_Shown);
    AddValue(vkKnob, Top, u"PitchWheel", CI_Pitch, UserChangeFlags);
    // The pitch range is a channel field and not an event, so it is unbound and goes through
    // PitchRangeChanged.
    TCustomSelector& Range = AddValue(vkDigits, Top, u"PitchRangeSelect", NoTag, 0);
    Range.SetMin(1);
    Range.SetMax(48);
    Range.SetDefaultValue(2);
    Range.Hint = u"|Pitch range";
    Range.OnChange = [this](TObject&) { PitchRangeChanged(); };
    // The cast holds because AddValue makes a TVectorDigiWheel for vkDigits.
    auto& Route = static_cast<TVectorDigiWheel&>(AddValue(vkDigits, Top, u"FXRouteSelect", CI_FXTrack, UserChangeFlags_Shown));
    Route.Hint = u"|Цель микшер канала";
    // Track 0 is shown as dashes; for other tracks the text is left as it came in.
    Route.OnGetText = [](TObject&, int32_t V, std::u16string& Text) {
        if (V == 0)
            Text = u"---";
    };
    // The captured reference outlives this function, as it refers to the control on the heap and
    // not to the local name.
    Route.OnDblClick = [this, &Route](TObject&) { FForm.Links().ShowMixerAtTrack(Route.Value()); };
    auto* RouteBtn = new TQuickBtn(&FForm);
    RouteBtn->SetParent(&Top);
    RouteBtn->Tag = NoTag;
    Keep(*RouteBtn, u"FXRouteBtn");
    RouteBtn->OnClick = [this](TObject&) {
        if (FChannel)
            FForm.Links().AssignFreeMixerTrack(*FChannel);
    };
}

void TPluginChannelControls::CreateFuncSheet()
{
    TVectorSheet& Sheet = FForm.Sheet(psFunc);
    Sheet.Hint = u"|Прочие функции";
    // The panels have to exist before the table is walked, because they are the parents of its
    // controls.
    for (int32_t P = 0; P < FuncPanelCount; ++P) {
        auto* Panel = new TVectorPanel(&FForm);
        Panel->SetParent(&Sheet);
        Panel->SetCaptionHeight(PanelCaptionHeight);
        Panel->SetColor(FForm.TopPanel().Color());
        Keep(*Panel, FuncPanelNames[P]);
        FPanels[P] = Panel;
    }
    // Layout places controls in the order they were made, so the order of the table's rows, and of
    // the calls below, is the order on screen.
    for (const TValueDesign& D : FuncValueDesigns)
        AddValue(D.Kind, *FPanels[D.Panel], D.Name, D.Tag, D.Shown ? UserChangeFlags_Shown : UserChangeFlags);

    AddBox(fpKeyboard, u"PitchableBox", u"Root note", u"|Follows the played key", &TPluginChannelControls::PitchableChanged);
    AddBox(fpKeyboard, u"AddToKeyBox", u"Add to key", u"|Played notes add to the key", &TPluginChannelControls::AddToKeyChanged);
    FKeyboard = std::make_unique<TPluginKeyboard>(FForm, *this, *FPanels[fpKeyboard]);
    // Fine tune belongs to the sample, not to an event. A channel without a sample ignores the
    // wheel.
    TCustomSelector& Fine = AddValue(vkKnob, *FPanels[fpKeyboard], u"FineTuneWheel", NoTag, 0);
    Fine.SetMin(-100);
    Fine.SetMax(100);
    Fine.SetDefaultValue(0);
    Fine.Hint = u"|Fine tune";
    Fine.OnChange = [this, &Fine](TObject&) {
        if (FRefreshing || !FChannel || !FChannel->WAVSample)
            return;
        {
            // The tune and the levels derived from it change under one lock, so that code holding
            // the mixer lock never sees the new one with the old other. The block ends before the
            // hint is posted, which keeps the lock short.
            TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
            FChannel->WAVSample->FineTune = Fine.Value();
            FChannel->UpdateLevels_Pitch();
        }
        FChannel->Hosting.Posts.ShowHintMsg(Cents(Fine.Value()));
    };

    // Both selectors share CutChanged, which reads the two of them and writes both numbers.
    for (const char16_t* Name : {u"CutSelect", u"CutBySelect"}) {
        TCustomSelector& S = AddValue(vkDigits, *FPanels[fpCut], Name, NoTag, 0);
        S.SetMax(99);
        // Wrapping one side in a string compares the characters; two bare pointers would compare
        // addresses.
        S.Hint = Name == std::u16string(u"CutSelect") ? u"|Cut group" : u"|Cut by group";
        S.OnChange = [this](TObject&) { CutChanged(); };
    }
    TQuickBtn& CutItself = AddButton(fpCut, u"CutItselfBtn", u"Самовырезание");
    CutItself.OnClick = [this](TObject&) {
        if (!FChannel)
            return;
        FChannel->SetCutByItself(true);
        // Shows the cut numbers the channel now has. FRefreshing is up during this, so CutChanged
        // does not take them for a user's change.
        RefreshBoxes();
        MarkChanged();
    };

    TCustomSelector& MaxPoly = AddValue(vkDigits, *FPanels[fpPoly], u"MaxPolySelect", NoTag, 0);
    MaxPoly.SetMax(99);
    MaxPoly.Hint = u"|Max polyphony";
    MaxPoly.OnChange = [this](TObject&) { MaxPolyChanged(); };
    AddBox(fpPoly, u"MonophonicBox", u"Mono", u"|Monophonic", &TPluginChannelControls::MonoChanged);
    AddBox(fpPoly, u"GlideBox", u"Porta", u"|Portamento", &TPluginChannelControls::GlideChanged);

    AddBox(fpTime, u"PortaNoGateBox", u"Полный портаменто", u"|Полный портаменто", &TPluginChannelControls::PortaNoGateChanged);

    // One set of three knobs and a middle wheel serves two tracking targets, and this selector
    // says which of them the set shows and edits.
    TCustomSelector& Target = AddValue(vkCells, *FPanels[fpTrack], u"TrackTargetSelect", NoTag, 0);
    static_cast<TSelector&>(Target).SetNumCols(2);
    TStringList TargetNames;
    for (const TTrackTarget& T : TrackTargets)
        TargetNames.Add(T.Name);
    static_cast<TSelector&>(Target).SetHints(TargetNames);
    Target.SetMax(1);
    // Set before OnChange is assigned, so this first value does not call SetTrackTarget.
    Target.SetValue(TrackTargetNum);
    Target.OnChange = [this, &Target](TObject&) { SetTrackTarget(Target.Value()); };
    TCustomSelector& Middle = AddValue(vkKnob, *FPanels[fpTrack], u"TrackMiddleWheel", NoTag, 0);
    Middle.OnChange = [this](TObject&) { TrackMiddleChanged(); };

    // The chord list is no TCustomSelector, so it cannot go through AddValue and is bound by hand
    // with the same steps.
    FChordList = new TQuickCombo(&FForm);
    FChordList->SetParent(FPanels[fpArp]);
    FChordList->Tag = CI_ArpChord;
    FChordList->SetDefaultValue(ChordListDefault);
    Keep(*FChordList, u"ArpChordSelect");
    FByTag[CI_ArpChord] = FBound.size();
    // The null selector tells UserChanged and RefreshEvent to use the list's item index instead of
    // a selector's value.
    FBound.push_back({FChordList, nullptr, CI_ArpChord, UserChangeFlags});
    FChordList->OnChange = [this](TObject&) { UserChanged(FBound[FByTag[CI_ArpChord]]); };
    UseValueControlMenu(*FChordList);
    FillChordList();
    AddBox(fpArp, u"ArpSlideBox", u"Slide", u"|Arpeggio slide", &TPluginChannelControls::ArpSlideChanged);

    AddBox(fpDelay, u"PingPongDelayBox", u"Ping pong", u"|Ping pong", &TPluginChannelControls::PingPongChanged);
    AddBox(fpDelay, u"FatDelayBox", u"Fat mode", u"|Fat mode", &TPluginChannelControls::FatChanged);
    CreateFatPresetMenu(AddButton(fpDelay, u"FatPresetBtn", u"Presets"));

    AddBox(fpLayer, u"Layer_RandBox", u"Random", u"|Random layer", &TPluginChannelControls::LayerRandChanged);
    AddBox(fpLayer, u"Layer_FadeBox", u"Crossfade", u"|Layer crossfade", &TPluginChannelControls::LayerFadeChanged);
    AddButton(fpLayer, u"LayerSetBtn", u"Set children").OnClick = [this](TObject&) { LayerSet(); };
    AddButton(fpLayer, u"LayerGetBtn", u"Get children").OnClick = [this](TObject&) {
        if (FChannel)
            FChannel->SelectChildren();
    };

    AddBox(fpACLFO, u"ACUseLFOBox", u"LFO", u"|Use the LFO", &TPluginChannelControls::ACUseLFOChanged);
    AddBox(fpACLFO, u"ACLFOMulBox", u"Multiply", u"|The LFO multiplies the envelope", &TPluginChannelControls::ACLFOMulChanged);
    TQuickBtn& Tools = AddButton(fpACLFO, u"ACToolsBtn", u"Tools");
    Tools.OnClick = [this, &Tools](TObject&) {
        if (FChannel)
            FForm.Links().PopupArticulatorTools(*FChannel, Tools.ClientToScreen({0, Tools.Height()}));
    };
}

void TPluginChannelControls::CreateFatPresetMenu(TQuickBtn& Opener)
{
    auto* Menu = new TQuickPopupMenu(&FForm);
    // One handler serves each item: the preset's index travels in the menu item's Tag and comes
    // back through Sender.
    for (int32_t I = 0; I < int32_t(std::size(FatDelayPresets)); ++I) {
        TQuickMenuItem* Item = TQuickMenuItem::InsertNewItem(
            Menu->Items(), -1, FatPresetCaption(FatDelayPresets[I]),
            [this](TObject& Sender) { ApplyFatPreset(int32_t(static_cast<TMenuItem&>(Sender).Tag)); });
        Item->Tag = I;
    }
    Opener.Hint = u"|Fat mode presets";
    Opener.SetPopupMenu(Menu);
    Opener.SetPopupButton(TMouseButton::mbLeft);
    Opener.SetPopupAlign(Popup_Bottom);
}

// Rows of fixed cells in the order the controls were made; the panels stack down the sheet.
void TPluginChannelControls::Layout()
{
    // The six controls stand 40 pixels apart, at 240, 280, 320, 360, 400 and 440.
    int32_t X = TopControlsLeft;
    for (const char16_t* Name : {u"PanWheel", u"VolWheel", u"PitchWheel", u"PitchRangeSelect", u"FXRouteSelect", u"FXRouteBtn"}) {
        FByName[Name]->SetBounds(X, 2, ControlSize, ControlSize);
        X += ControlSize + 4;
    }
    int32_t Y = 0;
    for (TCustomVectorPanel* Panel : FPanels) {
        int32_t Left = 4;
        for (int32_t I = 0; I < Panel->ControlCount(); ++I) {
            TControl& Control = *Panel->Controls(I);
            // The keyboard's view is left out of the row of cells, as it gets a row of its own
            // below them.
            if (&Control == &FKeyboard->View())
                continue;
            // Controls of the button class get 2 * 36 + 8 = 80 pixels to hold a caption, the
            // others 36.
            const int32_t W = dynamic_cast<TCustomQuickBtn*>(&Control) ? 2 * ControlSize + 8 : ControlSize;
            Control.SetBounds(Left, PanelCaptionHeight + 2, W, ControlSize);
            Left += W + 4;
        }
        int32_t H = PanelRowHeight;
        // The keyboard panel is taller than the rest by the view's height plus 4, and the panels
        // below move down by as much through Y.
        if (Panel == FPanels[fpKeyboard]) {
            FKeyboard->Place(PanelRowHeight, PanelWidth);
            H += FKeyboard->View().Height() + 4;
        }
        Panel->SetBounds(0, Y, PanelWidth, H);
        Y += H;
    }
}

TControl* TPluginChannelControls::ControlByName(const std::u16string& Name) const
{
    const auto It = FByName.find(Name);
    return It == FByName.end() ? nullptr : It->second;
}

// Null for a tag without a bound control, NoTag among them.
TControl* TPluginChannelControls::ControlByTag(int32_t Tag) const
{
    const auto It = FByTag.find(Tag);
    return It == FByTag.end() ? nullptr : FBound[It->second].Control;
}

// Each tracking target has its own block of 16 event numbers. The knob tagged CI_Track + 1 means
// CI_Track + 1 for target 0 and CI_Track + 17 for target 1; other tags are the event as they
// stand.
int32_t TPluginChannelControls::EventItem(const TControl& Control) const
{
    const int32_t Tag = int32_t(Control.Tag);
    return IsTrackingTag(Tag) ? Tag + 16 * TrackTargetNum : Tag;
}

// The way out for each bound control. Without the test of FRefreshing, filling the controls would
// send their values back to the channel as if the user had changed them.
void TPluginChannelControls::UserChanged(const TBound& B)
{
    if (FRefreshing || !FChannel)
        return;
    const int32_t Value = B.Selector ? B.Selector->Value() : FChordList->ItemIndex();
    // Moving one of the five clip LFO wheels also switches the LFO on. That comes before the event
    // is sent, so the new value meets an enabled LFO.
    if (B.Tag >= CI_ACLFO && B.Tag < CI_ACLFO + 5) {
        auto& UseLFO = static_cast<TQuickCheckBox&>(*FByName.at(u"ACUseLFOBox"));
        if (!UseLFO.Checked()) {
            UseLFO.SetChecked(true);
            ACUseLFOChanged(true);
        }
    }
    SetEventValue(FChannel->RECEventID + EventItem(*B.Control), Value, B.Flags);
    // Routing the channel to a track also makes that track the mixer's current one.
    if (B.Tag == CI_FXTrack)
        FForm.Links().SetCurrentMixerTrack(Value);
}

// The limits depend on the channel's type, its pitch range and the number of chords, so they are
// fetched again for each channel. Where the channel has no such event, the control keeps the
// limits it had.
void TPluginChannelControls::TakeRange(TCustomSelector& S, int32_t Tag)
{
    TEventControl C;
    const int32_t Item = EventItem(S);
    if (!ChannelEventControl(Item, FChannel->ChanType, FChannel->PitchRange, int32_t(FChannel->Rack.Chords.size()), C))
        return;
    S.SetMin(C.Min);
    S.SetMax(C.Max);
    S.SetDefaultValue(C.Default);
    if (Tag != CI_ArpDir)
        S.Hint = u"|" + std::u16string(C.Name);
}

// The 0 is a placeholder: with the read flags the call is used for its result. NoEventID means
// there is no value to show, and the control stays as it is.
void TPluginChannelControls::ReadBack(const TBound& B)
{
    const int32_t Value = SetEventValue(FChannel->RECEventID + EventItem(*B.Control), 0, RefreshReadFlags);
    if (Value != NoEventID)
        RefreshEvent(EventItem(*B.Control), Value);
}

// Shows the value of one event in its control, and returns false when none on the sheet stands for
// it just now.
bool TPluginChannelControls::RefreshEvent(int32_t Item, int32_t Value)
{
    int32_t Tag = Item;
    // Reverses EventItem: CI_Track + 17 gives 17 >> 4 = 1 for the target and a low part of 1,
    // hence the knob tagged CI_Track + 1. The mask works on the whole item number, so CI_Track has
    // to be a multiple of 16. Events of the target not on show are turned away, or they would
    // overwrite the knobs of the other.
    if (Item >= CI_Track && Item < CI_ACLFO) {
        if ((Item - CI_Track) >> 4 != TrackTargetNum)
            return false;
        Tag = CI_Track + (Item & 15);
    }
    const auto It = FByTag.find(Tag);
    if (It == FByTag.end())
        return false;
    const TBound& B = FBound[It->second];
    if (B.Selector)
        B.Selector->SetValue(Value);
    else
        FChordList->SetItemIndex(Value);
    return true;
}

void TPluginChannelControls::FillChordList()
{
    TStringList Items, Hints;
    // The fixed items get empty hints so that both lists keep the same numbering; the first chord
    // is row 4 in each.
    for (const char16_t* Item : ChordListFixedItems) {
        Items.Add(Item);
        Hints.Add(u"");
    }
    for (const std::u16string& Name : ChordListNames())
        Items.Add(Name);
    for (const std::u16string& Hint : ChordListHints())
        Hints.Add(Hint);
    FChordList->SetItems(Items);
    FChordList->SetHints(Hints);
}

void TPluginChannelControls::RefreshTopPanel()
{
    // On an automation clip the same three wheels and events stand for minimum, maximum and time,
    // so captions and hints are chosen anew at each refresh.
    const bool Clip = FChannel->ChanType == ChanType_AutoClip;
    auto& Pan = static_cast<TVectorWheel&>(*FByName.at(u"PanWheel"));
    auto& Vol = static_cast<TVectorWheel&>(*FByName.at(u"VolWheel"));
    auto& Pitch = static_cast<TVectorWheel&>(*FByName.at(u"PitchWheel"));
    Pan.SetCaption(Clip ? u"MIN" : u"PAN");
    Vol.SetCaption(Clip ? u"MAX" : u"VOL");
    Pitch.SetCaption(Clip ? u"TIME" : u"PITCH");
    TakeRange(Pan, CI_Pan);
    TakeRange(Vol, CI_Vol);
    TakeRange(Pitch, CI_Pitch);
    // Must follow TakeRange, which writes the event's plain name into Hint.
    Pan.Hint = Clip ? u"|^b^aOutput min level" : u"|^b^aChannel panning";
    Vol.Hint = Clip ? u"|^b^aOutput max level" : u"|^b^aChannel volume";
    Pitch.Hint = Clip ? u"|^b^aTime stretch" : u"|^b^aChannel pitch";
    // The pan wheel pauses at its default, which is known once TakeRange has run. A clip's minimum
    // has no such resting point.
    Pan.SetPauseSteps(Clip ? std::vector<int32_t>{} : std::vector<int32_t>{Pan.DefaultValue()});
    // The wheel moves faster for a wider range: a pitch range of 2 gives 32, one of 12 gives 192.
    Pitch.SetMoveSpeed(FChannel->PitchRange * 16);
    static_cast<TCustomSelector&>(*FByName.at(u"PitchRangeSelect")).SetValue(FChannel->PitchRange);
}

// Brings each control up to date for the current channel: first the chord list and the limits,
// then the values, so that each value is set within the limits of this channel and not of the one
// shown before.
void TPluginChannelControls::Refresh()
{
    if (!FChannel)
        return;
    FRefreshing = true;
    FillChordList();
    RefreshTopPanel();
    // The three top wheels are left out because RefreshTopPanel has given them their limits, and
    // TakeRange would replace their hints.
    for (const TBound& B : FBound)
        if (B.Selector && B.Tag != CI_Pan && B.Tag != CI_Vol && B.Tag != CI_Pitch)
            TakeRange(*B.Selector, B.Tag);
    for (const char16_t* Name : {u"ArpTimeWheel", u"GateWheel", u"PolySlideWheel"})
        static_cast<TCustomWheel&>(*FByName.at(Name)).SetPauseSteps(TimeDetents);
    static_cast<TCustomWheel&>(*FByName.at(u"DelayTimeWheel")).SetPauseSteps(DelayTimeDetents);
    std::vector<int32_t> Speeds;
    // The wheel's value is a speed, so the step counts are converted before they can serve as
    // pauses.
    for (int32_t Steps : ACLFODetentSteps)
        Speeds.push_back(RoundInt32(PhaseToSpeed(Steps)));
    static_cast<TCustomWheel&>(*FByName.at(u"ACLFOSpeedWheel")).SetPauseSteps(Speeds);
    for (const TBound& B : FBound)
        ReadBack(B);
    RefreshBoxes();
    // Also fills the middle wheel, which has no event and so was not reached by the loop above.
    SetTrackTarget(TrackTargetNum);
    FKeyboard->Refresh();
    FRefreshing = false;
}

bool TPluginChannelControls::Checked(const std::u16string& Name) const
{
    return static_cast<const TQuickCheckBox&>(*FByName.at(Name)).Checked();
}

// Needs a channel, as it is used without a test. Shows the fields that are not events, and enables
// what depends on them.
void TPluginChannelControls::RefreshBoxes()
{
    // The old state is put back at the end rather than cleared: Refresh calls this half way
    // through and needs the guard to stay up.
    const bool Was = FRefreshing;
    FRefreshing = true;
    TPublicChannel& C = *FChannel;
    const auto Check = [this](const char16_t* Name, bool On) {
        static_cast<TQuickCheckBox&>(*FByName.at(Name)).SetChecked(On);
    };
    Check(u"PitchableBox", C.Pitchable);
    Check(u"AddToKeyBox", C.AddPitchToKey);
    // In DelayFlags 2 is ping pong and 4 is fat mode; PingPongChanged and FatChanged write the
    // same bits.
    Check(u"PingPongDelayBox", C.DelayFlags & 2);
    Check(u"FatDelayBox", C.DelayFlags & 4);
    Check(u"ArpSlideBox", C.ArpSlide);
    // In Monophonic 1 is mono and 2 is portamento, independent of each other, so the field runs
    // from 0 to 3.
    Check(u"MonophonicBox", C.Monophonic & 1);
    Check(u"GlideBox", C.Monophonic & 2);
    Check(u"PortaNoGateBox", C.PortaNoGate);
    Check(u"Layer_RandBox", C.LayerFlags & 1);
    Check(u"Layer_FadeBox", C.LayerFlags & LayerCrossfadeFlag);
    // A channel without an articulator shows both boxes unchecked. Multiply is the opposite of the
    // LFO's add mode.
    Check(u"ACUseLFOBox", C.ACArticulator && C.ACArticulator->LFO->Enabled);
    Check(u"ACLFOMulBox", C.ACArticulator && !C.ACArticulator->AddMode());
    static_cast<TCustomSelector&>(*FByName.at(u"MaxPolySelect")).SetValue(C.MaxPoly);
    static_cast<TCustomSelector&>(*FByName.at(u"CutSelect")).SetValue(C.CutNum);
    static_cast<TCustomSelector&>(*FByName.at(u"CutBySelect")).SetValue(C.CutByNum);
    if (C.WAVSample)
        static_cast<TCustomSelector&>(*FByName.at(u"FineTuneWheel")).SetValue(int32_t(C.WAVSample->FineTune));
    // Either bit is enough to enable the slide wheel, while the keyboard is told about mono alone.
    const bool Porta = C.Monophonic != 0;
    FByName.at(u"PolySlideWheel")->SetEnabled(Porta);
    FKeyboard->SetMono(C.Monophonic & 1);
    FRefreshing = Was;
}

// Has to be called before the channel is changed, so that the undo step holds the old state. The
// control's hint goes along as its text.
void TPluginChannelControls::SaveUndo(const TControl& Control)
{
    if (!FRefreshing && FChannel)
        FForm.Links().SaveChannelUndo(*FChannel, Control.Hint);
}

void TPluginChannelControls::MarkChanged()
{
    if (FChannel)
        FChannel->Hosting.Posts.SetProjectChanged();
}

void TPluginChannelControls::PitchableChanged(bool On)
{
    SaveUndo(*FByName.at(u"PitchableBox"));
    {
        // The flag and the pitch levels that depend on it change under the same lock; the undo
        // step is saved before it is taken.
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->Pitchable = On;
        FChannel->UpdateLevels_Pitch();
    }
    MarkChanged();
}

void TPluginChannelControls::AddToKeyChanged(bool On)
{
    SaveUndo(*FByName.at(u"AddToKeyBox"));
    {
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->AddPitchToKey = On;
        FChannel->UpdateLevels_Pitch();
    }
    MarkChanged();
}

void TPluginChannelControls::PingPongChanged(bool On)
{
    SaveUndo(*FByName.at(u"PingPongDelayBox"));
    FChannel->DelayFlags = uint8_t(On ? FChannel->DelayFlags | 2 : FChannel->DelayFlags & ~2);
    MarkChanged();
}

void TPluginChannelControls::FatChanged(bool On)
{
    SaveUndo(*FByName.at(u"FatDelayBox"));
    FChannel->DelayFlags = uint8_t(On ? FChannel->DelayFlags | 4 : FChannel->DelayFlags & ~4);
    // Switching fat mode off returns feedback, pan, pitch and time to their defaults. The echo
    // count, CI_Delay + 3, keeps its value.
    if (!On) {
        TEventControl C;
        for (int32_t Item = CI_Delay; Item <= CI_Delay + 4; ++Item)
            if (Item != CI_Delay + 3 && ChannelEventControl(Item, FChannel->ChanType, FChannel->PitchRange, 0, C))
                static_cast<TCustomSelector&>(*ControlByTag(Item)).UpdateValue(C.Default, true);
    }
    MarkChanged();
}

// An index outside the table or a missing channel does nothing.
void TPluginChannelControls::ApplyFatPreset(int32_t Index)
{
    if (!FChannel || Index < 0 || Index >= int32_t(std::size(FatDelayPresets)))
        return;
    const TFatDelayPreset& P = FatDelayPresets[Index];
    auto& Fat = static_cast<TQuickCheckBox&>(*FByName.at(u"FatDelayBox"));
    Fat.SetChecked(P.Fat != 0);
    // Comes before the values below, because switching fat mode off resets most of the delay
    // wheels and would wipe out what the preset had just set.
    FatChanged(P.Fat != 0);
    // Feed and pan are stored in hundreds of the wheel's units, so 50 in the table is 5000 on the
    // wheel; pitch and time are taken as they are.
    const int32_t Values[] = {P.Feed * 100, P.Pan * 100, P.Pitch, P.Time};
    // K = 0, 1, 2, 3 goes to items 0, 1, 2 and 4. Item 3 is the echo count, which is set after the
    // loop.
    for (int32_t K = 0; K < 4; ++K)
        static_cast<TCustomSelector&>(*ControlByTag(CI_Delay + K + (K == 3 ? 1 : 0))).UpdateValue(Values[K], true);
    static_cast<TCustomSelector&>(*ControlByTag(CI_Delay + 3)).UpdateValue(P.Num, true);
    auto& PingPong = static_cast<TQuickCheckBox&>(*FByName.at(u"PingPongDelayBox"));
    PingPong.SetChecked(P.PingPong != 0);
    PingPongChanged(P.PingPong != 0);
    // A fat preset turns mono and portamento off. RefreshBoxes then disables the slide wheel and
    // tells the keyboard, both of which follow Monophonic.
    if (Fat.Checked()) {
        for (const char16_t* Name : {u"MonophonicBox", u"GlideBox"})
            static_cast<TQuickCheckBox&>(*FByName.at(Name)).SetChecked(false);
        FChannel->Monophonic = 0;
        RefreshBoxes();
    }
}

void TPluginChannelControls::ArpSlideChanged(bool On)
{
    SaveUndo(*FByName.at(u"ArpSlideBox"));
    FChannel->ArpSlide = On;
    MarkChanged();
}

void TPluginChannelControls::MonoChanged(bool On)
{
    SaveUndo(*FByName.at(u"MonophonicBox"));
    FChannel->Monophonic = uint8_t(On ? FChannel->Monophonic | 1 : FChannel->Monophonic & ~1);
    // The slide wheel's enabling and the keyboard's mono state hang on the bit just changed.
    RefreshBoxes();
}

void TPluginChannelControls::GlideChanged(bool On)
{
    SaveUndo(*FByName.at(u"GlideBox"));
    FChannel->Monophonic = uint8_t(On ? FChannel->Monophonic | 2 : FChannel->Monophonic & ~2);
    RefreshBoxes();
}

void TPluginChannelControls::MaxPolyChanged()
{
    // Selectors call their handlers without the guard that AddBox gives the boxes, so each such
    // handler makes this test itself.
    if (FRefreshing || !FChannel)
        return;
    auto& S = static_cast<TCustomSelector&>(*FByName.at(u"MaxPolySelect"));
    SaveUndo(S);
    FChannel->SetMaxPoly(S.Value());
}

void TPluginChannelControls::CutChanged()
{
    if (FRefreshing || !FChannel)
        return;
    auto& Cut = static_cast<TCustomSelector&>(*FByName.at(u"CutSelect"));
    auto& CutBy = static_cast<TCustomSelector&>(*FByName.at(u"CutBySelect"));
    SaveUndo(Cut);
    {
        // Both numbers are written under one lock whichever selector moved, so the mixer does not
        // meet a new cut number with an old cut-by number.
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->CutNum = Cut.Value();
        FChannel->CutByNum = CutBy.Value();
    }
    MarkChanged();
}

void TPluginChannelControls::PortaNoGateChanged(bool On)
{
    SaveUndo(*FByName.at(u"PortaNoGateBox"));
    FChannel->PortaNoGate = On;
    MarkChanged();
}

void TPluginChannelControls::LayerRandChanged(bool On)
{
    SaveUndo(*FByName.at(u"Layer_RandBox"));
    {
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->LayerFlags = On ? FChannel->LayerFlags | 1 : FChannel->LayerFlags & ~1;
        // The crossfade levels depend on the layer flags and are worked out again before the lock
        // is released.
        FChannel->UpdateLevels_Crossfade();
    }
    MarkChanged();
}

void TPluginChannelControls::LayerFadeChanged(bool On)
{
    SaveUndo(*FByName.at(u"Layer_FadeBox"));
    {
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->LayerFlags = On ? FChannel->LayerFlags | LayerCrossfadeFlag : FChannel->LayerFlags & ~LayerCrossfadeFlag;
        FChannel->UpdateLevels_Crossfade();
    }
    MarkChanged();
}

// Makes the selected channels the children of this one. Returns false without a channel or when
// the user declines the warning.
bool TPluginChannelControls::LayerSet()
{
    if (!FChannel)
        return false;
    // The channel is taken out of the selection first, or it would count as selected and become a
    // child of itself.
    FChannel->Select(false);
    bool OtherSelected = false;
    for (int32_t I = 0; I < FChannel->Rack.ChanList.Count(); ++I)
        OtherSelected |= FChannel->Rack.ChanList.GetChannel(I)->Selected;
    // With no other channel selected the user is asked; OK goes on with the empty selection.
    if (!OtherSelected && ShowMsgBox(LayerWarning, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return false;
    FChannel->LayerWithSelected();
    MarkChanged();
    return true;
}

void TPluginChannelControls::ACUseLFOChanged(bool On)
{
    // Without an articulator there is nothing to switch, but the visual update is still posted.
    if (FChannel->ACArticulator)
        FChannel->ACArticulator->LFO->Enabled = On;
    FChannel->Hosting.Posts.PostVisualUpdate(12);
}

void TPluginChannelControls::ACLFOMulChanged(bool On)
{
    // Changing the mode in either direction switches the LFO on as well.
    auto& UseLFO = static_cast<TQuickCheckBox&>(*FByName.at(u"ACUseLFOBox"));
    UseLFO.SetChecked(true);
    ACUseLFOChanged(true);
    if (FChannel->ACArticulator)
        FChannel->ACArticulator->SetAddMode(!On);
}

void TPluginChannelControls::PitchRangeChanged()
{
    if (FRefreshing || !FChannel)
        return;
    auto& Range = static_cast<TCustomSelector&>(*FByName.at(u"PitchRangeSelect"));
    SaveUndo(Range);
    // Stored before the refresh, because both the pitch wheel's limits and its speed are worked
    // out from it.
    FChannel->PitchRange = Range.Value();
    FRefreshing = true;
    RefreshTopPanel();
    // The limits have just changed, so the pitch is read from the channel again and shown within
    // them. The guard keeps this from being sent back as a change.
    ReadBack(FBound[FByTag.at(CI_Pitch)]);
    FRefreshing = false;
}

// Chooses which tracking target the shared controls show. Without a channel the number is merely
// remembered, and the next Refresh applies it.
void TPluginChannelControls::SetTrackTarget(int32_t Target)
{
    TrackTargetNum = std::clamp(Target, 0, 1);
    if (!FChannel)
        return;
    const TTrackTarget& T = TrackTargets[TrackTargetNum];
    const bool Was = FRefreshing;
    FRefreshing = true;
    static_cast<TCustomSelector&>(*FByName.at(u"TrackTargetSelect")).SetValue(TrackTargetNum);
    auto& Middle = static_cast<TVectorWheel&>(*FByName.at(u"TrackMiddleWheel"));
    Middle.SetMin(0);
    Middle.SetMax(T.Max);
    Middle.SetDefaultValue(T.Default);
    Middle.SetMoveSpeed(T.MoveSpeed);
    std::vector<int32_t> Detents;
    // Pauses at each multiple of the step below the maximum: step 12 and maximum 40 give 12, 24
    // and 36. A step of 0 gives none, and the test for it also keeps the loop from running
    // forever.
    for (int32_t V = T.RulerStep; T.RulerStep > 0 && V < T.Max; V += T.RulerStep)
        Detents.push_back(V);
    Middle.SetPauseSteps(Detents);
    Middle.SetValue(FChannel->TrackLevels[TrackTargetNum].Middle);
    // EventItem works with TrackTargetNum, so the new target has to be stored before the three
    // knobs are read.
    for (int32_t K = 0; K < 3; ++K)
        ReadBack(FBound[FByTag.at(CI_Track + K)]);
    FRefreshing = Was;
}

void TPluginChannelControls::TrackMiddleChanged()
{
    if (FRefreshing || !FChannel)
        return;
    auto& Middle = static_cast<TCustomSelector&>(*FByName.at(u"TrackMiddleWheel"));
    {
        // The new middle and the levels worked out from it are stored together under the mixer
        // lock.
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->TrackLevels[TrackTargetNum].Middle = Middle.Value();
        FChannel->UpdateLevels_TrackMiddle();
    }
    // The key target's middle is a note and is shown by name; the other target's is shown as a
    // percentage of 128.
    const std::u16string Text = TrackTargetNum == KeyTrackRow
                                    ? NoteNameWithOctave(Middle.Value())
                                    : Percent(Middle.Value());
    FChannel->Hosting.Posts.ShowHintMsg(Text);
}
