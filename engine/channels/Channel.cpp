/*
 * Sets up, resets, loads and frees a channel's sound state: its sample, plugin settings, cut
 * groups and arpeggiator tables. Changes that voices could notice are made under the mixer lock,
 * and voices are killed before the sample they may be playing is replaced or freed. Loading
 * recomputes the derived levels and times from the stored settings, then hands polyphony and
 * stretch time on again.
 */
#include "engine/channels/Channel.h"

#include "Units/audio/VolPan.h"
#include "Units/base/AllTools_Text.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"

namespace {
constexpr int32_t PlugEvent_Polyphony = 1;
constexpr int32_t FirstCutNum = 1;
constexpr int32_t FirstLayerCutNum = 65535;
}

TChannel::TChannel(TChannelRack& SetRack) : TChanPlugin(SetRack.Hosting), Rack(SetRack)
{
    AUSmpRate = Hosting.Mix.MixSampleRate;
    for (TColorParams& Group : ColorParams)
        ReserveArpTable(Group, ArpSettings(), Rack.Chords);
    SetDefaults();
}

TChannel::~TChannel()
{
    // Voices must end while the members they use still exist, so this runs before the channel is
    // reported destroyed.
    TChannel::FreeResources();
    Rack.Links.ChannelDestroyed(*this);
    if (Rack.SampleWork)
        Rack.SampleWork->ChannelDestroyed(*this);
}

void TChannel::SetStretchTime(int32_t Value, bool Process)
{
    if (Rack.SampleWork)
        ::SetStretchTime(*Rack.SampleWork, *this, Value, Process);
}

void TChannel::RefreshProcessedSample()
{
    if (Rack.SampleWork)
        UpdateSample(*Rack.SampleWork, *this);
}

void TChannel::SetDefaults()
{
    // SetMaxPoly below takes the same lock again, so the lock has to be re-entrant.
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    Rack.Links.KillChannelVoices(*this);
    // The assignment frees the previous sample, which is why the voices were killed first.
    WAVSample = std::make_unique<TChanWAVSample>(Hosting.Mix.MainRenderer, Rack.Song);
    // While the constructor runs, this reaches TChannel's own empty version, as virtual calls
    // don't reach a derived class yet.
    PublishSample();
    // Assigning through the base class resets the TChannelParams part in one step; members
    // declared in TChannel itself are not touched by it.
    static_cast<TChannelParams&>(*this) = TChannelParams{};
    PluginName.clear();
    IconIndex = 0;
    SetMaxPoly(0);
    UpdateLevels_TrackMiddle();
    UpdateLevels_Track();
    UpdateLevels();
    UpdateTimes();
    ChanReset();
}

void TChannel::ChanReset()
{
    if (KV720) {
        KV720->Reset();
        PanVolToLR(LastLVol, LastRVol, Levels.Pan, 2 * Levels.Vol);
    }
    // Forgets any pending arpeggio step in every colour group.
    for (TColorParams& Group : ColorParams)
        Group.NextStepTime = NoNextArpStep;
}

std::u16string TChannel::FindUniqueChanName(const std::u16string& Name) const
{
    if (Name.empty())
        return {};
    return UniqueHashName(Name, [this](const std::u16string& Candidate) {
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            const TChannel* Other = Rack.ChanList.GetChannel(I);
            // The channel itself is left out, so it can keep a name that only it uses.
            if (Other != this && Other->PluginName == Candidate)
                return true;
        }
        return false;
    });
}

std::u16string TChannel::GetEditorCaption(int32_t Flags) const
{
    return TChanPlugin::GetEditorCaption(Flags) + u"\uE5A0 (" + GetFXTrackName(Hosting, FTargetFXTrack, false) +
           u")\uE5FF";
}

void TChannel::FreeResources()
{
    {
        // The lock covers only the killing of voices; the sample, synth, plugin and articulator
        // are released after it is let go.
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        Rack.Links.KillChannelVoices(*this);
    }
    if (WAVSample)
        WAVSample->Default(true);
    KV720.reset();
    ClosePlugin();
    ACArticulator.reset();
}

void TChannel::SetMaxPoly(int32_t Value)
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // The value is kept for any kind of channel, but only a native plugin is told about it.
    MaxPoly = Value;
    if (IsNative())
        BrivoPlug->ProcessEvent(PlugEvent_Polyphony, Value, 0);
}

void TChannel::SetCutByItself(bool Value, bool SaveUndo)
{
    // Saved before the numbers change, so the undo step holds the old cut groups.
    if (SaveUndo && Rack.Song.Undo)
        Rack.Song.Undo->SaveChannelSettingsUndo(GetValidName(0) + u" - cut by self", *this);
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // 0 stands for no group here, since the search for unused numbers starts at 1. Equal CutNum
    // and CutByNum make the channel cut itself.
    CutNum = Value ? GetUnusedCutNum() : 0;
    CutByNum = CutNum;
}

int32_t TChannel::GetUnusedCutNum() const
{
    auto Used = [this](int32_t Num) {
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            const TChannel* Other = Rack.ChanList.GetChannel(I);
            if (Other != this && Other->WAVSample && (Other->CutNum == Num || Other->CutByNum == Num))
                return true;
        }
        return false;
    };
    // Takes the first number that no other channel cuts or is cut by: with 1, 2 and 4 in use, the
    // result is 3. Layers count up from 65535, apart from the low numbers of other kinds.
    int32_t Num = ChanType == ChanType_Layer ? FirstLayerCutNum : FirstCutNum;
    while (Used(Num))
        ++Num;
    return Num;
}

void TChannel::AfterLoaded()
{
    UpdateLevels();
    UpdateTimes();
    UpdateLevels_TrackMiddle();
    UpdateLevels_Track();
    UpdateEnvelopes();
    for (TEnvelope& Env : WAVSample->Envelopes.Env)
        RegisterTempoSyncedEnvelope(Env);
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    for (int32_t Color = 0; Color < ColorGroupCount; ++Color)
        InvalidateArpTable(Color);
    // Passes the stored value through the setter again, so that a native plugin learns the loaded
    // polyphony.
    SetMaxPoly(MaxPoly);
    SetStretchTime(StretchTime, false);
}

void TChannel::InvalidateArpTable(int32_t SetColor)
{
    TColorParams& Group = ColorParams[SetColor];
    // The table is reserved here on the GUI thread and only marked stale; BuildArpTable fills it
    // later on the audio thread.
    ReserveArpTable(Group, ArpSettings(), Rack.Chords);
    Group.Stale = 1;
    Rack.Links.InvalidateArpSteps(*this, SetColor);
}

// Without the leading :: the name would find this method instead of the free function.
void TChannel::BuildArpTable(int32_t SetColor) { ::BuildArpTable(ColorParams[SetColor], ArpSettings(), Rack.Chords); }

void TChannel::DoMonoSlide(int32_t SetColor) { ::DoMonoSlide(ColorParams[SetColor], FinalPortaTime); }
