/*
 * Edits the settings from which a channel's sample is rendered and has the sample rendered again
 * after a change. Refresh keeps the channel, shows the panel for its file kind and loads the
 * controls with FRefreshing raised, so the handlers ignore those changes. A user's change goes
 * through one of three handlers, which save undo, store the value and end in Rendered. Controls
 * are found by name in FByName, filled during construction, so their names must match those used
 * in Refresh.
 */
#include "Units/host/engine/PluginRenderPanels.h"

#include <algorithm>
#include <array>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"

namespace {

// The channel's file kinds that are rendered here.
constexpr int32_t SynthPresetKind = 2, DrumSynthKind = 3;
// The wheels hold whole numbers, with 256 standing for a parameter of 1.0. They therefore reach
// 4.0 at 1024, and the time wheel starts at 0.125.
constexpr int32_t ParamScale = 256, WheelMax = 1024, TimeWheelMin = 32;
constexpr int32_t TempoMin = 60, TempoMax = 240;
constexpr int32_t WheelSize = 36, WheelStep = 40, PanelHeight = 40;

// By tag, the channel's drum-synth parameter.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 5> DrumSynthWheels = {{
    {u"DSToneWheel", u"|Tone"}, {u"DSOvertoneWheel", u"|Overtone"}, {u"DSNoiseWheel", u"|Noise"},
    {u"DSNoiseBandWheel", u"|Noise band"}, {u"DSTimeWheel", u"|Time"}}};

// The cases follow the order of DrumSynthWheels, whose index is the wheel's tag; reordering one
// without the other would cross the parameters. Tag 4 falls to the default. The reference serves
// Refresh for reading and DrumSynthReleased for writing.
float& DrumSynthParam(TDSParams& P, intptr_t Tag)
{
    switch (Tag) {
    case 0: return P.Tone;
    case 1: return P.Overtone;
    case 2: return P.Noise;
    case 3: return P.NoiseBand;
    default: return P.Time;
    }
}

std::u16string ToText(int32_t V)
{
    // Widening char by char is enough because a number's text is plain ASCII.
    const std::string S = std::to_string(V);
    return std::u16string(S.begin(), S.end());
}

} // namespace

// Both panels start hidden at the same left edge and Top. They may overlap because Refresh shows
// at most one of them, by file kind.
TPluginRenderPanels::TPluginRenderPanels(TPluginForm& Form, TWinControl& Parent, int32_t Top) : FForm(Form)
{
    for (TCustomVectorPanel** Panel : {&FDrumSynthPanel, &FSynthPresetPanel}) {
        *Panel = new TVectorPanel(&FForm);
        (*Panel)->SetParent(&Parent);
        (*Panel)->SetColor(Parent.Color());
        (*Panel)->SetVisible(false);
    }
    FDrumSynthPanel->SetBounds(4, Top, int32_t(DrumSynthWheels.size()) * WheelStep, PanelHeight);
    FSynthPresetPanel->SetBounds(4, Top, 160, PanelHeight);

    for (size_t Tag = 0; Tag < DrumSynthWheels.size(); ++Tag) {
        const auto [Name, Hint] = DrumSynthWheels[Tag];
        // Tag 4 is the time wheel, whose minimum keeps the time above zero.
        TCustomSelector& W = AddWheel(*FDrumSynthPanel, Name, Hint, Tag == 4 ? TimeWheelMin : 0, WheelMax,
                                      int32_t(Tag) * WheelStep);
        W.Tag = intptr_t(Tag);
        W.SetDefaultValue(ParamScale);
        // Stored on release and not on change, so dragging a wheel does not render the sample at
        // each step.
        W.OnRelease = [this, &W](TObject&) { DrumSynthReleased(W); };
    }

    TCustomSelector& Tempo = AddWheel(*FSynthPresetPanel, u"SSTempoWheel", u"|Riff tempo", TempoMin, TempoMax, 0);
    // While the wheel turns just the hint follows it; the tempo is stored on release. The flag
    // keeps Refresh from popping up a hint when it sets the value.
    Tempo.OnChange = [this, &Tempo](TObject&) {
        if (!FRefreshing && FChannel)
            FChannel->Hosting.Posts.ShowHintMsg(ToText(Tempo.Value()) + u" BPM");
    };
    Tempo.OnRelease = [this, &Tempo](TObject&) { TempoReleased(Tempo); };
    auto* Riff = new TVectorCheckBox(&FForm);
    Riff->SetParent(FSynthPresetPanel);
    Riff->SetName(u"SSRiffBox");
    Riff->SetCaption(u"Использовать рифф");
    Riff->Hint = u"|Use riff";
    Riff->SetBounds(WheelStep, 8, 116, 20);
    Riff->OnClick = [this, Riff](TObject&) { RiffClicked(*Riff); };
    FByName[u"SSRiffBox"] = Riff;
}

// Entering the wheel in FByName is what lets Refresh find it. The cast there relies on the names
// it uses belonging to wheels made here.
TCustomSelector& TPluginRenderPanels::AddWheel(TCustomVectorPanel& Panel, const std::u16string& Name,
                                               const std::u16string& Hint, int32_t Min, int32_t Max, int32_t Left)
{
    auto* W = new TVectorWheel(&FForm);
    W->SetParent(&Panel);
    W->SetName(Name);
    W->Hint = Hint;
    W->SetMin(Min);
    W->SetMax(Max);
    W->SetBounds(Left, 2, WheelSize, WheelSize);
    FByName[Name] = W;
    return *W;
}

TControl* TPluginRenderPanels::ControlByName(const std::u16string& Name) const
{
    const auto It = FByName.find(Name);
    return It == FByName.end() ? nullptr : It->second;
}

// The channel pointer is kept for the handlers, so this has to be called again when the channel
// changes or goes. With null both panels hide, as -1 matches neither kind, and the handlers do
// nothing.
void TPluginRenderPanels::Refresh(TPublicChannel* Channel)
{
    FChannel = Channel;
    const int32_t Kind = Channel ? Channel->FileType : -1;
    FDrumSynthPanel->SetVisible(Kind == DrumSynthKind);
    FSynthPresetPanel->SetVisible(Kind == SynthPresetKind);
    if (!Channel)
        return;
    FRefreshing = true;
    for (const auto& Wheel : DrumSynthWheels) {
        auto& W = static_cast<TCustomSelector&>(*FByName.at(Wheel.first));
        // Scales the parameter to wheel units: 1.5 becomes 384.
        W.SetValue(int32_t(Round(DrumSynthParam(Channel->DSParams, W.Tag) * ParamScale)));
    }
    auto& Tempo = static_cast<TCustomSelector&>(*FByName.at(u"SSTempoWheel"));
    const int32_t SongTempo = int32_t(Round(Channel->Rack.Song.GetProjectTempo()));
    // The song's tempo is offered as the default but held within the wheel's range, so a song at
    // 300 gives 240.
    Tempo.SetDefaultValue(std::clamp(SongTempo, TempoMin, TempoMax));
    Tempo.SetValue(Channel->SSTempo);
    // The tempo can be set just while StretchTime is zero or below, and the riff box below needs
    // SSnBars above zero.
    Tempo.SetEnabled(Channel->StretchTime <= 0);
    auto& Riff = static_cast<TQuickCheckBox&>(*FByName.at(u"SSRiffBox"));
    Riff.SetChecked(Channel->SSUseRiff);
    Riff.SetEnabled(Channel->SSnBars > 0);
    FRefreshing = false;
}

void TPluginRenderPanels::DrumSynthReleased(const TCustomSelector& Wheel)
{
    if (FRefreshing || !FChannel)
        return;
    // Undo is taken before the write, so that it captures the old value; the wheel's hint goes
    // along as its text.
    FForm.Links().SaveChannelUndo(*FChannel, Wheel.Hint);
    // The cast comes before the division to keep the fraction: 384 gives 1.5, where whole numbers
    // would give 1.
    DrumSynthParam(FChannel->DSParams, Wheel.Tag) = float(Wheel.Value()) / ParamScale;
    Rendered();
}

void TPluginRenderPanels::TempoReleased(const TCustomSelector& Wheel)
{
    if (FRefreshing || !FChannel)
        return;
    FForm.Links().SaveChannelUndo(*FChannel, Wheel.Hint);
    FChannel->SSTempo = Wheel.Value();
    Rendered();
}

void TPluginRenderPanels::RiffClicked(const TControl& Box)
{
    // A disabled box is refused here as well, so a click event that still arrives cannot switch
    // the riff for a preset with no bars.
    if (FRefreshing || !FChannel || !Box.Enabled())
        return;
    FForm.Links().SaveChannelUndo(*FChannel, Box.Hint);
    FChannel->SSUseRiff = static_cast<const TQuickCheckBox&>(Box).Checked();
    Rendered();
}

// Call it after the new value is stored, since the reload is meant to pick it up. FChannel must
// not be null, which the three handlers check first.
void TPluginRenderPanels::Rendered()
{
    FForm.Links().ReloadChannelSample(*FChannel);
    FChannel->Hosting.Posts.SetProjectChanged();
}
