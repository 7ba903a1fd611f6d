/*
 * Moves the general options between the settings store and the live program, with one set of
 * tables for both directions: Write true stores, false loads. The tables pair each stored name
 * with the address of the variable itself, so loading changes the transport, note input, mixer
 * options and application settings directly. TransferGeneralSettings runs the groups in order and,
 * after a load, brings the menus, typing keyboard and mixer view into line with the new values.
 * EngineObjects must exist before any transfer.
 */
#include "engine/mainwindow/GeneralOptions.h"

#include <algorithm>
#include <vector>

#include "Units/base/FormPlacement.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/SettingsControlValues.h"
#include "engine/mainwindow/TransportOptionButtons.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Menus.h"

namespace {

constexpr char MainSection[] = "General\\TamborelMainForm";
constexpr char MixerSection[] = "General\\FXForm";

// Names and Values are parallel lists in which equal indexes belong together, so entries should go
// in through Add. Values holds addresses, not copies: each variable must outlive the transfer
// call, and a load writes straight into it.
template <class T> struct TNamedValues {
    std::vector<std::u16string> Names;
    std::vector<T*> Values;
    void Add(const char16_t* Name, T& Value)
    {
        Names.emplace_back(Name);
        Values.push_back(&Value);
    }
};

// Group 1: the option buttons with the switches they show. The groups button has no window
// part yet: its stored value is kept.
void TransferOptionButtons(TTamborelMainForm& Main, TAppSettings& Settings, TQuickRegIniFile& Ini, bool Write)
{
    // The buttons are bound to the engine's own switches, so the transfer needs no second step to
    // copy values between the two.
    TTransport& T = EngineObjects->Transport();
    TOptionButtonValue KbToMIDI(*Main.KbToMIDIBtn, T.TypingKeyboardToMIDI),
        Metronome(*Main.MetronomeBtn, EngineObjects->Routine().MetronomeOn), Precount(*Main.PrecountBtn, T.PrecountOption),
        Blend(*Main.BlendRecordBtn, T.BlendRecordOption), Loop(*Main.LoopRecordBtn, T.LoopRecord),
        AutoScroll(*Main.AutoScrollBtn, T.AutoScrollOption);
    // When storing, this joins the list only if a value was kept from before, so no made-up value
    // is written for it. When loading it is always included, so that the value can be picked up.
    TKeptControlValue Groups(u"EnableGroupsBtn", Settings.KeptControlValues);
    std::vector<TValueControl*> Controls{&KbToMIDI, &Metronome, &Precount, &Blend, &Loop, &AutoScroll};
    if (!Write || Groups.Stored())
        Controls.push_back(&Groups);
    ControlsFromToReg(Controls, Ini, MainSection, Write);
}

void TransferMainGroups(TAppSettings& S, TQuickRegIniFile& Ini, bool Write, bool& LockToolbars)
{
    TTransport& T = EngineObjects->Transport();
    TNamedValues<bool> Bools;
    // The names are the keys in the store. Renaming one cuts users off from the value they have
    // saved under it.
    Bools.Add(u"LockToolbars", LockToolbars);
    Bools.Add(u"Show avail mem", S.ShowAvailMem);
    Bools.Add(u"EnableNews", S.EnableNews);
    Bools.Add(u"RecMustPlay", T.RecordWhenPlaying);
    Bools.Add(u"RemSeekTime", S.RemSeekTime);
    Bools.Add(u"SBAutoHide", S.SBAutoHide);
    Bools.Add(u"SBThumbnails", S.SBThumbnails);
    Bools.Add(u"PB_AutoOnly", S.PBAutoOnly);
    Bools.Add(u"PB_EmptyPat", S.PBEmptyPat);
    Bools.Add(u"Tap_Mute", S.TapMute);
    Bools.Add(u"EELiveClipProg", S.EELiveClipProg);
    Bools.Add(u"EELiveTrackProg", S.EELiveTrackProg);
    Bools.Add(u"EEShowClipContent", S.EEShowClipContent);
    Bools.Add(u"TimeDisp_Min", S.TimeDispMin);
    Bools.Add(u"TimeDisp_Beat", S.TimeDispBeat);
    Bools.Add(u"FlatPluginMenu", S.PluginMenuFlatDisplay);
    Bools.Add(u"ChanRackMixerTrk", S.SSShowMixerTracks);
    Bools.Add(u"MuteRemovedSteps", S.SSMuteRemovedSteps);
    BoolsFromToReg(Bools.Names, Bools.Values, Ini, MainSection, Write);

    TNamedValues<int32_t> Integers;
    Integers.Add(u"PresetsListMode", S.PresetsListMode);
    Integers.Add(u"Browser snapshot", S.CurrentBrowserState);
    Integers.Add(u"CPU meter speed", S.CPUMeterSpeed);
    // Not every entry belongs to the settings object: this one, the octave and the mixer's view
    // mode live in the engine.
    Integers.Add(u"RecordingFilter2", T.RecordFilter);
    Integers.Add(u"KbRoot", EngineObjects->NoteInput().Typed().TypingOctave);
    Integers.Add(u"EEKbViewMode", S.EEKbViewMode);
    Integers.Add(u"FXViewMode", EngineObjects->Mixer().Options.FXViewMode);
    Integers.Add(u"TimeIndicatorVis", S.TimeIndicatorVis);
    IntegersFromToReg(Integers.Names, Integers.Values, Ini, MainSection, Write);

    TNamedValues<std::u16string> Strings;
    Strings.Add(u"KbPianoName", S.KbPianoName);
    StringsFromToReg(Strings.Names, Strings.Values, Ini, MainSection, Write);
}

void TransferMixerGroups(TQuickRegIniFile& Ini, bool Write)
{
    TMixerOptions& O = EngineObjects->Mixer().Options;
    TNamedValues<bool> Bools;
    Bools.Add(u"NamesTop", O.NamesOnTop);
    // The value passes through without inversion: tracks on the right and the inspector on the
    // left are the same layout.
    Bools.Add(u"TracksRight", O.InspectorOnLeft);
    Bools.Add(u"ViewWave", O.WaveformView);
    Bools.Add(u"ViewSS", O.ShowStereo);
    Bools.Add(u"ViewPPanel", O.ShowSharedPanel);
    Bools.Add(u"CompPlugList", O.CompactSlots);
    Bools.Add(u"ViewCables", O.ShowCables);
    Bools.Add(u"MaxEQ", O.LargeEQ);
    Bools.Add(u"AutoUnarm", O.AutoDisarm);
    Bools.Add(u"AutoCreateClip", O.AutoAudioClip);
    Bools.Add(u"LatencyCompensation", O.RecLatencyCompensation);
    Bools.Add(u"32BitRec", O.Rec32Bit);
    Bools.Add(u"MixerVerticalLines", O.LinesBetweenTracks);
    BoolsFromToReg(Bools.Names, Bools.Values, Ini, MixerSection, Write);

    TNamedValues<int32_t> Integers;
    Integers.Add(u"ColorfulMixerLvl", O.ColorfulMixer);
    IntegersFromToReg(Integers.Names, Integers.Values, Ini, MixerSection, Write);
}

// Stored numbers the mixer's layout indexes with: out of range, the start values.
void KeepMixerViewInRange(TMixerOptions& O)
{
    // A fresh object supplies the start values. A bad number goes back to the start value and is
    // not clamped: a stored FXViewMode of 9 does not become 5.
    const TMixerOptions Start;
    if (O.FXViewMode < 0 || O.FXViewMode > 5)
        O.FXViewMode = Start.FXViewMode;
    if (O.ColorfulMixer < 0 || O.ColorfulMixer > 3)
        O.ColorfulMixer = Start.ColorfulMixer;
}

// The mixer window's view selector follows without its change handling; its view buttons
// are not built yet.
void ShowMixerView()
{
    if (auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX)))
        Mixer->FXViewModeSelect().SetItemIndex(EngineObjects->Mixer().Options.FXViewMode);
}

} // namespace

std::u16string RecordButtonHint(int32_t RecordFilter)
{
    std::u16string Hint = u"|^?169^^d^^R ^Record";
    // The order follows the filter's bits 0 to 3. A filter of 5 gives " (automation, audio)", and
    // with none of these bits set the brackets are left out.
    static constexpr const char16_t* Names[] = {u"automation", u"score", u"audio", u"clips"};
    std::u16string Taken;
    for (int32_t Bit = 0; Bit < 4; ++Bit)
        if (RecordFilter & (1 << Bit))
            Taken += (Taken.empty() ? u"" : u", ") + std::u16string(Names[Bit]);
    if (!Taken.empty())
        Hint += u" (" + Taken + u")";
    return Hint;
}

void UpdateRecordButtonHint(TTamborelMainForm& Main)
{
    Main.RecBtn->Hint = RecordButtonHint(EngineObjects->Transport().RecordFilter);
}

void TransferGeneralSettings(TTamborelMainForm& Main, TAppSettings& Settings, TQuickRegIniFile& Ini, bool Write)
{
    TransferOptionButtons(Main, Settings, Ini, Write);
    // When storing, this is the value written; when loading, the transfer may replace it.
    bool LockToolbars = Main.TBLockMenu->Checked();
    TransferMainGroups(Settings, Ini, Write, LockToolbars);
    if (!Write) {
        if (LockToolbars) {
            Main.TBLockMenu->SetChecked(true);
            // The click handler is called by hand after the check mark is set, so that the loaded
            // lock takes effect as well as showing in the menu.
            if (Main.TBLockMenu->OnClick)
                Main.TBLockMenu->OnClick(*Main.TBLockMenu);
        }
        TTransport& T = EngineObjects->Transport();
        Main.RecMustPlayMenu->SetChecked(T.RecordWhenPlaying);
        if (Main.TransportOptions) {
            // The click is relied on to flip the option back. A loaded true becomes false here and
            // true again after the click, so the rest of the click's work runs and the loaded
            // value stands.
            T.TypingKeyboardToMIDI = !T.TypingKeyboardToMIDI;
            Main.TransportOptions->KBToMIDIMenuClick();
        }
    }
    // Done after the main groups, because a load may just have changed the record filter the hint
    // is built from.
    UpdateRecordButtonHint(Main);
    TransferMixerGroups(Ini, Write);
    // Must come before ShowMixerView, which passes the view mode to the selector as an item index.
    if (!Write)
        KeepMixerViewInRange(EngineObjects->Mixer().Options);
    ShowMixerView();
}
