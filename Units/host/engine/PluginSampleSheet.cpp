/*
 * Builds the sample sheet's controls and moves values between them and the bound channel. Controls
 * are registered by name in FByName, and the handlers look them up there. Refresh copies the
 * channel into the controls with FRefreshing set, and the handlers of the value controls give up
 * while it is set, so a refresh is not taken for a user's edit. In the other direction, the
 * declick, stretch and effect handlers have an undo step saved before they write the channel, then
 * mark the project changed. Bind only stores the channel, so Refresh has to follow before the
 * controls show it.
 */
#include "Units/host/engine/PluginSampleSheet.h"

#include <algorithm>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/engine/PluginRenderPanels.h"
#include "Units/host/engine/PluginSampleScope.h"
#include "Units/host/engine/PluginSampleText.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/commands/HintMessages.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/PICriticalSection.h"

namespace {

// The two counts become wheel ranges that end one lower, so the declick wheel runs from 0 to 5.
constexpr int32_t DeclickModeCount = 6, StretchModeCount = 12, PitchShiftReleaseMode = 5;
constexpr int32_t DeclickRefreshKind = 12;
constexpr uint32_t RemoveSampleFlags = 11, RecentSampleFlags = 3;
constexpr int32_t SmpRowHeight = 44, SmpControlSize = 36, SmpScopeHeight = 100;

// Undo steps are named after the hints.
constexpr std::pair<const char16_t*, const char16_t*> EffectBoxes[] = {
    {u"CenterDCBox", u"|Remove DC offset"}, {u"NormalizeBox", u"|Normalize"}, {u"FlipYBox", u"|Invert"},
    {u"FadeBox", u"|Fade stereo"}, {u"ReverseSampleBox", u"|Reverse"}, {u"ReverseStereoBox", u"|Swap stereo"}};
constexpr std::pair<const char16_t*, const char16_t*> EffectWheels[] = {
    {u"FXAttackWheel", u"|Quick attack"}, {u"FXDecayWheel", u"|Quick decay"},
    {u"FXSmoothLoopWheel", u"|Loop crossfade"}, {u"FXTrimWheel", u"|Trim threshold"}};

// Both ends are included: 768 to 36096 by 768 gives 47 values. Step has to be positive, or the
// loop would not advance towards To.
std::vector<int32_t> EveryStep(int32_t From, int32_t To, int32_t Step)
{
    std::vector<int32_t> V;
    for (int32_t X = From; X <= To; X += Step)
        V.push_back(X);
    return V;
}

} // namespace

// Returns the concrete type so that the caller can go on setting the control up. FByName holds
// plain pointers and frees nothing, and a second control under the same name would replace the
// first in the map.
template <class T> T& TPluginSampleSheet::AddNamed(T* Control, const std::u16string& Name)
{
    Control->SetParent(FPanel);
    Control->SetName(Name);
    FByName[Name] = Control;
    return *Control;
}

// Layout has to come last, because it looks the controls up with at(), which throws for a name not
// yet added. The handlers capture the sheet and read FChannel when they run, so they serve
// whichever channel is bound at that moment and do nothing when there is none.
TPluginSampleSheet::TPluginSampleSheet(TPluginForm& Form) : FForm(Form)
{
    TVectorSheet& Sheet = FForm.Sheet(psSmp);
    Sheet.Hint = u"|Настройки семпла";
    FPanel = new TVectorPanel(&FForm);
    FPanel->SetParent(&Sheet);
    FPanel->SetColor(FForm.TopPanel().Color());
    FScope = new TPluginSampleScope(FForm);
    FScope->SetParent(FPanel);
    // The scope sets its own name in its constructor, so it is entered in the map by hand under
    // that same name instead of going through AddNamed.
    FByName[u"WAVScope"] = FScope;
    TVectorPanel& File = AddNamed(new TVectorPanel(&FForm), u"FileNameLabel");
    TQuickBtn& Remove = AddNamed(new TQuickBtn(&FForm), u"RemoveBtn");
    Remove.OnClick = [this](TObject&) {
        if (FChannel)
            FForm.Links().LoadChannelSample(*FChannel, u"", RemoveSampleFlags);
    };
    TQuickBtn& Find = AddNamed(new TQuickBtn(&FForm), u"FindInBrowserBtn");
    Find.OnClick = [this](TObject&) {
        if (FChannel)
            FForm.Links().FindInBrowser(LocateDataFile(FChannel->WAVSample->SampleFileName));
    };
    TQuickBtn& Open = AddNamed(new TQuickBtn(&FForm), u"OpenBtn");
    // The file name is part of the open button: a click on it opens, its wheel steps too.
    for (TControl* Control : {static_cast<TControl*>(&Open), static_cast<TControl*>(&File)}) {
        Control->OnClick = [this](TObject&) {
            if (FChannel)
                FForm.Links().OpenSampleDialog(*FChannel);
        };
        Control->OnMouseWheel = [this](TObject&, TShiftState, int32_t Delta, TPoint, bool& Handled) {
            Handled = true;
            // A negative Delta moves to the next entry of the recent list, a positive one to the
            // previous entry.
            StepRecentSample(Delta < 0 ? 1 : -1);
        };
    }

    AddBox(u"KeepOnDiskBox", u"Сохранить на диске", &TPluginSampleSheet::OptionsChanged);
    AddBox(u"ResampleBox", u"Ресемплинг", &TPluginSampleSheet::OptionsChanged);
    AddBox(u"LoadRegionsBox", u"Загрузить регионы", &TPluginSampleSheet::OptionsChanged);
    AddBox(u"LoadACIDMarkersBox", u"Загрузить ACID маркеров", &TPluginSampleSheet::OptionsChanged);
    AddBox(u"LoopBox", u"Исп. точки петли", &TPluginSampleSheet::LoopChanged);
    AddBox(u"PingPongBox", u"Петля Пинг-понг", &TPluginSampleSheet::PingPongChanged);

    // AddWheel sets the range and default before a handler is attached, so this setup cannot reach
    // DeclickChanged. The other wheels follow the same order.
    TCustomSelector& Declick = AddWheel(u"DeclickModeSelect", 0, DeclickModeCount - 1, true);
    Declick.Hint = u"|Declicking";
    Declick.OnChange = [this](TObject&) { DeclickChanged(); };
    TCustomSelector& Mode = AddWheel(u"StretchModeSelect", 0, StretchModeCount - 1, true);
    Mode.Hint = u"|Stretch mode";
    // A change of mode is committed at once, whereas the pitch, multiplier and time wheels below
    // commit on release.
    Mode.OnChange = [this](TObject&) { StretchReleased(u"StretchModeSelect"); };

    auto& Pitch = static_cast<TVectorWheel&>(AddWheel(u"PitchShiftWheel", -1200, 1200, false));
    Pitch.Hint = u"|Pitch shift";
    // Gives 23 stops, one at each multiple of 100 from -1100 to 1100, with 0 among them.
    Pitch.SetPauseSteps(EveryStep(-1100, 1100, 100));
    // Only the hint follows the movement; the channel gets the new pitch in StretchReleased.
    Pitch.OnChange = [this, &Pitch](TObject&) {
        if (!FRefreshing && FChannel)
            FChannel->Hosting.Posts.ShowHintMsg(PitchShiftText(Pitch.Value()));
    };
    Pitch.OnRelease = [this](TObject&) { StretchReleased(u"PitchShiftWheel"); };
    auto& Mul = static_cast<TVectorWheel&>(AddWheel(u"StretchMulWheel", -20000, 20000, false));
    Mul.Hint = u"|Stretch multiplier";
    Mul.SetPauseSteps({-10000, 0, 10000});
    Mul.OnChange = [this, &Mul](TObject&) {
        if (!FRefreshing && FChannel)
            FChannel->Hosting.Posts.ShowHintMsg(StretchMulText(Mul.Value()));
    };
    Mul.OnRelease = [this](TObject&) { StretchReleased(u"StretchMulWheel"); };
    auto& Time = static_cast<TVectorWheel&>(AddWheel(u"StretchTimeWheel", 0, 36864, false));
    Time.Hint = u"|Stretch time";
    Time.SetPauseSteps(EveryStep(768, 36096, 768));
    Time.OnChange = [this](TObject&) { StretchTimeChanged(); };
    Time.OnRelease = [this](TObject&) { StretchReleased(u"StretchTimeWheel"); };

    for (const auto& [Name, Hint] : EffectBoxes) {
        // Hint + 1 skips the leading bar, so "|Normalize" is captioned "Normalize". The null
        // handler is not called, because OnClick is replaced just below by one that passes the box
        // along to name the undo step.
        TQuickCheckBox& Box = AddBox(Name, Hint + 1, nullptr);
        Box.Hint = Hint;
        Box.OnClick = [this, &Box](TObject&) {
            if (!FRefreshing && FChannel)
                EffectFlagsChanged(Box);
        };
    }
    for (const auto& [Name, Hint] : EffectWheels) {
        // Building a u16string makes this a comparison of text; comparing the two pointers would
        // only compare addresses.
        TCustomSelector& W = AddWheel(Name, 0, std::u16string(Name) == u"FXTrimWheel" ? 256 : 1024, false);
        W.Hint = Hint;
        W.OnChange = [this, &W](TObject&) { EffectValuesChanged(W); };
    }
    TCustomSelector& Pogo = AddWheel(u"FX3Wheel", 0, 512, false);
    // 256 is the middle of the range, which PogoChanged shows as 0, so it takes the place of the
    // default 0 from AddWheel.
    Pogo.SetDefaultValue(256);
    Pogo.Hint = u"|Pogo";
    Pogo.OnChange = [this, &Pogo](TObject&) { PogoChanged(Pogo); };
    // The panels start at 100 + 5 * 44 = 320, the row below the effect wheels.
    FRenderPanels = std::make_unique<TPluginRenderPanels>(FForm, *FPanel, SmpScopeHeight + 5 * SmpRowHeight);
    Layout();
}

TPluginSampleSheet::~TPluginSampleSheet() = default;

// Handler may rely on FChannel and its WAVSample being set, since the click wrapper tests both
// before calling it. It may be null only if the caller replaces OnClick.
TQuickCheckBox& TPluginSampleSheet::AddBox(const std::u16string& Name, const std::u16string& Caption,
                                           void (TPluginSampleSheet::*Handler)())
{
    auto* Box = &AddNamed(new TVectorCheckBox(&FForm), Name);
    Box->SetCaption(Caption);
    Box->OnClick = [this, Box, Handler](TObject&) {
        // A box that looks disabled takes no click.
        if (!FRefreshing && FChannel && FChannel->WAVSample && Box->Enabled())
            (this->*Handler)();
    };
    return *Box;
}

// Digits picks the class that is created, so a caller may cast the result to TVectorWheel only
// when it passed false.
TCustomSelector& TPluginSampleSheet::AddWheel(const std::u16string& Name, int32_t Min, int32_t Max, bool Digits)
{
    TCustomSelector& S = AddNamed(Digits ? static_cast<TCustomSelector*>(new TVectorDigiWheel(&FForm))
                                         : static_cast<TCustomSelector*>(new TVectorWheel(&FForm)),
                                  Name);
    S.SetMin(Min);
    S.SetMax(Max);
    S.SetDefaultValue(0);
    return S;
}

// The waveform view, then a row each for the file line, the options, declicking and stretching, the
// effects and the rendered presets.
void TPluginSampleSheet::Layout()
{
    // The rows start at 100, 144, 188, 232, 276 and 320, which makes the panel 100 + 6 * 44 = 364
    // high.
    FPanel->SetBounds(0, 0, 720, SmpScopeHeight + 6 * SmpRowHeight);
    FScope->SetBounds(4, 4, 712, SmpScopeHeight - 8);
    FByName.at(u"FileNameLabel")->SetBounds(4, SmpScopeHeight, 400, 20);
    FByName.at(u"RemoveBtn")->SetBounds(408, SmpScopeHeight, 20, 20);
    FByName.at(u"FindInBrowserBtn")->SetBounds(432, SmpScopeHeight, 20, 20);
    FByName.at(u"OpenBtn")->SetBounds(456, SmpScopeHeight, 20, 20);
    int32_t Left = 4;
    for (const char16_t* Name : {u"KeepOnDiskBox", u"ResampleBox", u"LoadRegionsBox", u"LoadACIDMarkersBox", u"LoopBox", u"PingPongBox"}) {
        FByName.at(Name)->SetBounds(Left, SmpScopeHeight + SmpRowHeight, 110, 20);
        // A box is 110 wide with a gap of 4, so the sixth starts at 574 and ends at 684, inside
        // the panel's 720.
        Left += 114;
    }
    Left = 4;
    for (const char16_t* Name : {u"DeclickModeSelect", u"StretchModeSelect", u"PitchShiftWheel", u"StretchMulWheel", u"StretchTimeWheel"}) {
        FByName.at(Name)->SetBounds(Left, SmpScopeHeight + 2 * SmpRowHeight, SmpControlSize, SmpControlSize);
        Left += SmpControlSize + 4;
    }
    Left = 4;
    for (const auto& Box : EffectBoxes) {
        FByName.at(Box.first)->SetBounds(Left, SmpScopeHeight + 3 * SmpRowHeight, 110, 20);
        Left += 114;
    }
    Left = 4;
    for (const char16_t* Name : {u"FXAttackWheel", u"FXDecayWheel", u"FXSmoothLoopWheel", u"FXTrimWheel", u"FX3Wheel"}) {
        FByName.at(Name)->SetBounds(Left, SmpScopeHeight + 4 * SmpRowHeight, SmpControlSize, SmpControlSize);
        Left += SmpControlSize + 4;
    }
}

// A name this sheet did not register is passed on to the render panels, so their controls can be
// found from here too.
TControl* TPluginSampleSheet::ControlByName(const std::u16string& Name) const
{
    const auto It = FByName.find(Name);
    return It == FByName.end() ? FRenderPanels->ControlByName(Name) : It->second;
}

// Name must be registered and belong to a check box: at() throws for an unknown name, but the cast
// is not checked at run time.
bool TPluginSampleSheet::Checked(const std::u16string& Name) const
{
    return static_cast<const TQuickCheckBox&>(*FByName.at(Name)).Checked();
}

// Without a channel or a sample it returns early and the controls keep what they showed before.
void TPluginSampleSheet::Refresh()
{
    if (!FChannel || !FChannel->WAVSample)
        return;
    // Stays set until the last control is filled. The effect handlers write whole groups of
    // values, so one that ran halfway would store controls not yet refreshed into the channel and
    // save an undo step for it.
    FRefreshing = true;
    FScope->Bind(FChannel);
    const TChanWAVSample& S = *FChannel->WAVSample;
    const bool HasData = !S.IsEmpty();
    const auto Show = [this](const char16_t* Name, bool On, bool Usable) {
        auto& Box = static_cast<TQuickCheckBox&>(*FByName.at(Name));
        Box.SetChecked(On);
        Box.SetEnabled(Usable);
    };
    // Resampling can be chosen only when the rates differ: a 44100 Hz sample qualifies in a 48000
    // Hz mix but not in a 44100 Hz one.
    Show(u"ResampleBox", S.Resample, HasData && S.FOrigSmpRate != FChannel->Hosting.Mix.MainRenderer.SmpRate());
    // Of the four loading options only this one is usable while the sample is empty; the
    // capability alone decides.
    Show(u"KeepOnDiskBox", S.KeepOnDisk, S.Capabilities & WC_KeepOnDisk);
    Show(u"LoadRegionsBox", S.LoadRegions, HasData && (S.Capabilities & WC_Regions));
    Show(u"LoadACIDMarkersBox", S.LoadACIDMarkers, HasData && (S.Capabilities & WC_ACIDMarkers));
    // A negative start means there is no loop region. Both loop boxes are then disabled but still
    // show the stored settings.
    const bool Loop = S.LoopRegion.SampleStart >= 0;
    Show(u"LoopBox", S.Looped, Loop);
    Show(u"PingPongBox", S.LoopType == LT_PingPong, Loop);
    // Hiding is separate from disabling: a hidden loop box can still be enabled, which is why
    // EffectValuesChanged tests IsPLClip for itself.
    const bool LoopPanel = FChannel->ChanType == ChanType_Sampler && !FChannel->IsPLClip;
    for (const char16_t* Name : {u"LoopBox", u"PingPongBox"})
        FByName.at(Name)->SetVisible(LoopPanel);
    FRenderPanels->Refresh(FChannel);
    FByName.at(u"FileNameLabel")->SetCaption(SampleFileLineText(S.SampleFileName));
    FByName.at(u"RemoveBtn")->SetEnabled(!S.SampleFileName.empty());
    FByName.at(u"FindInBrowserBtn")->SetEnabled(!S.SampleFileName.empty());
    const auto Set = [this](const char16_t* Name, int32_t Value) {
        static_cast<TCustomSelector&>(*FByName.at(Name)).SetValue(Value);
    };
    Set(u"DeclickModeSelect", FChannel->DeclickMode);
    Set(u"StretchModeSelect", FChannel->StretchMode);
    Set(u"PitchShiftWheel", FChannel->PitchShift);
    Set(u"StretchMulWheel", FChannel->StretchMul);
    Set(u"StretchTimeWheel", FChannel->StretchTime);
    const auto Check = [this](const char16_t* Name, bool On) {
        static_cast<TQuickCheckBox&>(*FByName.at(Name)).SetChecked(On);
    };
    Check(u"CenterDCBox", FChannel->FXCenterDC);
    Check(u"NormalizeBox", FChannel->FXNormalize);
    Check(u"FlipYBox", FChannel->FXFlipY);
    Check(u"FadeBox", FChannel->FXFade);
    Check(u"ReverseSampleBox", FChannel->FXReverseSample);
    Check(u"ReverseStereoBox", FChannel->FXReverseStereo);
    Set(u"FXAttackWheel", FChannel->FXAttackValue);
    Set(u"FXDecayWheel", FChannel->FXDecayValue);
    Set(u"FXSmoothLoopWheel", FChannel->FXSmoothLoopValue);
    Set(u"FXTrimWheel", FChannel->FXTrimValue);
    Set(u"FX3Wheel", FChannel->FX3Value);
    FRefreshing = false;
}

// Finds the channel's sample in the recent list and loads its neighbour. The list does not wrap:
// from index 2 of 3, a step of 1 gives 3, which is out of range, and nothing is loaded.
void TPluginSampleSheet::StepRecentSample(int32_t Step)
{
    if (!FChannel)
        return;
    TPluginFormLinks& Links = FForm.Links();
    // This is a local copy, so the name handed to LoadChannelSample stays valid even if loading
    // changes the list.
    const std::vector<std::u16string> Recent = Links.RecentSamples();
    if (Recent.size() < 2)
        return;
    const auto Current = std::find_if(Recent.begin(), Recent.end(), [&](const std::u16string& FileName) {
        return Links.IsChannelSample(*FChannel, LocateDataFile(FileName));
    });
    if (Current == Recent.end())
        return;
    // The index is signed so that a step back from 0 gives -1 and is refused below.
    const ptrdiff_t Next = Current - Recent.begin() + Step;
    if (Next >= 0 && Next < ptrdiff_t(Recent.size()))
        Links.LoadChannelSample(*FChannel, Recent[size_t(Next)], RecentSampleFlags);
}

// Takes all four options from their boxes, whichever was clicked, and reloads once. AddBox's
// wrapper has already checked the channel and the sample.
void TPluginSampleSheet::OptionsChanged()
{
    TChanWAVSample& S = *FChannel->WAVSample;
    S.KeepOnDisk = Checked(u"KeepOnDiskBox");
    S.Resample = Checked(u"ResampleBox");
    S.LoadRegions = Checked(u"LoadRegionsBox");
    S.LoadACIDMarkers = Checked(u"LoadACIDMarkersBox");
    FForm.Links().ReloadChannelSample(*FChannel);
}

// Takes the new state from the box, so a caller that is not a click has to tick the box first.
// Switching the loop off leaves the cut by itself setting as it is.
void TPluginSampleSheet::LoopChanged()
{
    {
        // Ending the voices and changing the flag under one hold of the lock keeps other holders
        // of MixLock from running between the two steps.
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->Rack.Links.KillChannelVoices(*FChannel);
        FChannel->WAVSample->Looped = Checked(u"LoopBox");
    }
    // A looped sample would pile up on itself.
    if (FChannel->WAVSample->Looped)
        FChannel->SetCutByItself(true);
}

// The loop type takes effect through a reload of the sample, unlike the loop flag, which
// LoopChanged sets in place under the lock.
void TPluginSampleSheet::PingPongChanged()
{
    FChannel->WAVSample->LoopType = Checked(u"PingPongBox") ? LT_PingPong : LT_Normal;
    FForm.Links().ReloadChannelSample(*FChannel);
}

void TPluginSampleSheet::DeclickChanged()
{
    if (FRefreshing || !FChannel)
        return;
    auto& Select = static_cast<TCustomSelector&>(*FByName.at(u"DeclickModeSelect"));
    // Saved before DeclickMode is written, or the undo step would hold the new value.
    SaveUndo(Select);
    FChannel->DeclickMode = uint8_t(Select.Value());
    MarkChanged();
    FChannel->Hosting.Posts.PostVisualUpdate(DeclickRefreshKind);
}

// Runs while the wheel moves. It stores the time and shows it in the hint, and leaves the call of
// SetStretchTime to StretchReleased.
void TPluginSampleSheet::StretchTimeChanged()
{
    if (FRefreshing || !FChannel)
        return;
    auto& Time = static_cast<TCustomSelector&>(*FByName.at(u"StretchTimeWheel"));
    SaveUndo(Time);
    {
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        FChannel->StretchTime = Time.Value();
    }
    MarkChanged();
    const TChanWAVSample* S = FChannel->WAVSample.get();
    // Without a sample the tempo part stays empty and the song position is still shown.
    const std::u16string Tempo =
        S ? StretchTempoText(Time.Value(), S->Length, S->FSmpRate, FChannel->Hosting.Mix.MainRenderer.SmpRate())
          : std::u16string();
    const TSongState& Song = FChannel->Rack.Song;
    FChannel->Hosting.Posts.ShowHintMsg(u"^^" + Tempo + u"^" + GetHintValue_SongPos(Song, Song.ScaleTicksFrom48(Time.Value())));
}

// Commits pitch, multiplier and mode together from their controls, whichever of them was released.
void TPluginSampleSheet::StretchReleased(const std::u16string& Released)
{
    if (FRefreshing || !FChannel)
        return;
    const auto Value = [this](const char16_t* Name) { return static_cast<TCustomSelector&>(*FByName.at(Name)).Value(); };
    const bool FromPitchShift = Released == u"PitchShiftWheel", FromTimeWheel = Released == u"StretchTimeWheel";
    // The time wheel saved its step as it moved.
    if (!FromTimeWheel)
        SaveUndo(*FByName.at(Released));
    FChannel->PitchShift = Value(u"PitchShiftWheel");
    FChannel->StretchMul = Value(u"StretchMulWheel");
    FChannel->StretchMode = Value(u"StretchModeSelect");
    // Letting go of the pitch wheel in mode 0 moves both the channel and the selector to mode 5.
    // Choosing mode 0 on the selector itself is kept.
    if (FChannel->StretchMode == 0 && FromPitchShift) {
        FChannel->StretchMode = PitchShiftReleaseMode;
        // The flag stops the selector's OnChange from entering StretchReleased again and saving a
        // second undo step.
        FRefreshing = true;
        static_cast<TCustomSelector&>(*FByName.at(u"StretchModeSelect")).SetValue(PitchShiftReleaseMode);
        FRefreshing = false;
    }
    // The other controls pass the stored time back in, so only the time wheel can change it here.
    FChannel->SetStretchTime(FromTimeWheel ? Value(u"StretchTimeWheel") : FChannel->StretchTime, true);
    MarkChanged();
}

// Makes no test of FChannel or FRefreshing itself; the OnClick set in the constructor does that
// before calling.
void TPluginSampleSheet::EffectFlagsChanged(const TControl& Sender)
{
    SaveUndo(Sender);
    FChannel->FXCenterDC = Checked(u"CenterDCBox");
    FChannel->FXNormalize = Checked(u"NormalizeBox");
    FChannel->FXFlipY = Checked(u"FlipYBox");
    FChannel->FXFade = Checked(u"FadeBox");
    FChannel->FXReverseSample = Checked(u"ReverseSampleBox");
    FChannel->FXReverseStereo = Checked(u"ReverseStereoBox");
    FChannel->RefreshProcessedSample();
    MarkChanged();
}

void TPluginSampleSheet::EffectValuesChanged(const TCustomSelector& Sender)
{
    if (FRefreshing || !FChannel)
        return;
    SaveUndo(Sender);
    const auto Value = [this](const char16_t* Name) { return static_cast<TCustomSelector&>(*FByName.at(Name)).Value(); };
    FChannel->FXAttackValue = Value(u"FXAttackWheel");
    FChannel->FXDecayValue = Value(u"FXDecayWheel");
    FChannel->FXSmoothLoopValue = Value(u"FXSmoothLoopWheel");
    FChannel->FXTrimValue = Value(u"FXTrimWheel");
    const std::string Text = std::to_string(Sender.Value());
    FChannel->Hosting.Posts.ShowHintMsg(std::u16string(Text.begin(), Text.end()));
    auto& Loop = static_cast<TQuickCheckBox&>(*FByName.at(u"LoopBox"));
    // Moving any of the four wheels can switch the loop on while the crossfade is above 0. The box
    // being enabled stands for an existing loop region, as Refresh left it.
    if (FChannel->FXSmoothLoopValue > 0 && Loop.Enabled() && !Loop.Checked() && !FChannel->IsPLClip &&
        FChannel->WAVSample) {
        // The box is ticked first because LoopChanged reads it.
        Loop.SetChecked(true);
        LoopChanged();
    }
    // Comes after the loop is switched on, so the recomputation already finds the sample looped.
    FChannel->RefreshProcessedSample();
    MarkChanged();
}

void TPluginSampleSheet::PogoChanged(const TCustomSelector& Sender)
{
    if (FRefreshing || !FChannel)
        return;
    SaveUndo(Sender);
    FChannel->FX3Value = Sender.Value();
    FChannel->RefreshProcessedSample();
    // The value is shown relative to the middle: 0 gives "-256 / 256", 256 gives "0 / 256" and 512
    // gives "256 / 256".
    const std::string Text = std::to_string(Sender.Value() - 256) + " / 256";
    FChannel->Hosting.Posts.ShowHintMsg(std::u16string(Text.begin(), Text.end()));
    MarkChanged();
}

// Needs a bound channel, which the callers check. The step takes its name from the control's Hint,
// so a control that saves undo has to have one.
void TPluginSampleSheet::SaveUndo(const TControl& Control)
{
    FForm.Links().SaveChannelUndo(*FChannel, Control.Hint);
}

void TPluginSampleSheet::MarkChanged() { FChannel->Hosting.Posts.SetProjectChanged(); }
