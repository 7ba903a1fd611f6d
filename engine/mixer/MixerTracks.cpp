/*
 * Builds the mixer's track table and works on it: defaults, resets, on and off switches, gain
 * snapping, and queries about slots and use. The records live in Hosting.FXTracks, while the slot
 * objects are owned by FSlots and end with this object. The switches and the mirrored track are
 * written under Hosting.Mix.MixLock. The snapping and clearing methods take no lock themselves, so
 * a caller has to hold it while the mixer may run.
 */
#include "engine/mixer/MixerTracks.h"

#include "Units/base/AllTools_Color.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>

namespace {

constexpr int32_t EQBandKinds[FXEQBandCount] = {FilterEx_LowShelf, FilterEx_Peaking, FilterEx_HighShelf};

// The view, 104, is tested first, as it would otherwise match the rule for 100 and up. Tracks
// 1..99 get side 1 and 100..103 get side 2.
uint8_t DefaultDockSide(int32_t Index)
{
    if (Index == MasterFXTrack || Index == CurrentFXTrackView)
        return 0;
    return Index >= 100 ? 2 : 1;
}

} // namespace

TMixerTracks::TMixerTracks(TPluginHosting& SetHosting, TMixerTrackLinks& SetLinks) : Hosting(SetHosting), Links(SetLinks) {}

TMixerTracks::~TMixerTracks()
{
    for (auto& Slot : FSlots)
        Slot.reset();
}

TFXTrack* TMixerTracks::Tracks() { return Hosting.FXTracks; }
const TFXTrack* TMixerTracks::Tracks() const { return Hosting.FXTracks; }

bool TMixerTracks::IsCurrentOrSelected(int32_t Index) const { return Tracks()[Index].Selected || IsCurrent(Index); }

void TMixerTracks::CreateFXTracks()
{
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        TFXTrack& T = Track(I);
        // Assigns the base part alone, so whatever TFXTrack adds to TFXTrackState keeps its value.
        static_cast<TFXTrackState&>(T) = TFXTrackState();
        T.TrackType = I == MasterFXTrack ? FXTrackMaster : I == CurrentFXTrackView ? FXTrackCurrentView : FXTrackInsert;
        T.OutputChanNum = T.OldOutputChanNum = I == MasterFXTrack ? 0 : -1;
        T.DockSide = I >= 100 ? 2 : I == MasterFXTrack ? 0 : 1;
        for (int32_t B = 0; B < FXEQBandCount; ++B) {
            T.EQBandParams[B].Freq = FXDefaultEQFreq;
            T.EQBandParams[B].BW = FXDefaultEQBW;
            T.EQBandParams[B].Filter.FType = EQBandKinds[B];
        }
        T.EnabledPluginsT.reserve(FXSlotCount);
        for (int32_t S = 0; S < FXSlotCount; ++S)
            FSlots.push_back(std::make_unique<TPluginRack>(Hosting, I, S));
        T.HasPlugins = I == MasterFXTrack;
        UpdateFXTrackEnabledPlugins(Hosting, I);
        T.Renderer = &Hosting.Mix.MainRenderer;
        UpdateFXTrackLevels(T);
    }
    // The new slots hold no plugin: their names and captions have nothing to show yet.
    TracksRenamed();
}

void TMixerTracks::ResetFXTrack(int32_t Index)
{
    TFXTrack& T = Track(Index);
    T.Name.clear();
    T.Color = DefaultFXTrackColor;
    T.IconIndex = 0;
    T.Enabled = true;
    T.EnablePlugins = true;
    T.WantTP = true;
    T.FlipY = T.ReverseStereo = false;
    T.DelayMS = 0;
    T.DelayPost = true;
    T.RecWAVFileName.clear();
    T.DockSide = DefaultDockSide(Index);
    T.Separator = false;
    T.RecEnabled = false;
    // The slot objects stay in place; each closes its plugin before its own settings are reset.
    for (TPluginRack* Slot : T.PluginsT)
        if (Slot) {
            Slot->ClosePlugin();
            Slot->SetWantSD(false);
            Slot->EditorFlags = Hosting.DefaultEditorFlags() + 0x100;
        }
}

void TMixerTracks::UpdateFXEQBand(int32_t Index, int32_t Band)
{
    ::UpdateFXEQBand(Track(Index), Band, Hosting.Mix.MainRenderer, Hosting.Mix.EQTailSamples);
}

// Copies the goal gains over the last reached ones, so a ramp from last to goal has no distance
// left to cover.
void TMixerTracks::SnapFXTrackRamps(int32_t Index)
{
    TFXTrack& T = Track(Index);
    TVolTable& G = T.GoalVolT;
    G.LastLVol = G.LVol;
    G.LastRVol = G.RVol;
    G.LastLRVol = G.LRVol;
    G.LastRLVol = G.RLVol;
    for (TFXRouteItem& Item : T.RouteItems)
        Item.LastVol = Item.Vol;
}

// Adds the slots' mix levels to the ramps. Slots outside EnabledPluginsT keep their LastMixVol.
void TMixerTracks::SnapFXTrackGains(int32_t Index)
{
    SnapFXTrackRamps(Index);
    for (TPluginRack* Slot : Track(Index).EnabledPluginsT)
        Slot->LastMixVol = Slot->GoalMixVol;
}

void TMixerTracks::SnapAllFXTrackRamps()
{
    for (int32_t I = 0; I < FXTrackCount; ++I)
        SnapFXTrackGains(I);
}

void TMixerTracks::ClearFXTrackState(int32_t Index)
{
    SnapFXTrackGains(Index);
    TFXTrack& T = Track(Index);
    if (T.DelayLine)
        T.DelayLine->ClearBuffer();
    // A tail count of zero or below stays as it is; the filter memory is zeroed in either case, so
    // old samples cannot ring into new audio.
    for (TFXEQBand& B : T.EQBandParams) {
        if (B.TailLeft > 0)
            B.TailLeft = 0;
        std::fill(std::begin(B.Filter.State), std::end(B.Filter.State), 0.0);
    }
}

void TMixerTracks::SetFXTrackEnabled(int32_t Index, int32_t Value)
{
    TFXTrack& T = Track(Index);
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        T.Enabled = Value < 0 ? !T.Enabled : Value > 0;
    }
    // MixLock is released by now, so the window and controller updates do not hold up the mixer.
    Links.RefreshStrip(Index);
    Links.RefreshMixerControls();
    Links.RepaintCables();
    Hosting.Posts.SetProjectChanged();
    Links.TracksChangedOnControllers();
}

void TMixerTracks::SetMirroredFXTrack(int32_t Current)
{
    Hosting.Mix.EnterMixLock();
    MirroredFXTrack = Current == CurrentFXTrackView ? MasterFXTrack : Current;
    Hosting.Mix.LeaveMixLock();
}

void TMixerTracks::SetFXTrackEffectsEnabled(int32_t Index, bool Value)
{
    TFXTrack& T = Track(Index);
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        T.EnablePlugins = Value;
        for (TPluginRack* Slot : T.PluginsT)
            if (Slot)
                Slot->SetEnabled(true);  // the slot combines its own state with the track's switch
    }
    Links.RepaintSlotList(Index);
}

// A slot object without a valid plugin counts as free; -1 means that all slots are taken.
int32_t TMixerTracks::FindFreeFXSlot(int32_t Index) const
{
    const TFXTrack& T = Tracks()[Index];
    for (int32_t S = 0; S < FXSlotCount; ++S)
        if (!T.PluginsT[S] || !T.PluginsT[S]->IsValid())
            return S;
    return -1;
}

bool TMixerTracks::IsFXTrackUsed(int32_t Index)
{
    const TFXTrack& T = Track(Index);
    if (!T.Name.empty() || T.IconIndex > 0 || T.HasPlugins || Links.MetronomeTargetFXTrack() == Index)
        return true;
    for (int32_t C = 0; C < Links.ChannelCount(); ++C)
        if (Links.ChannelTargetFXTrack(C) == Index)
            return true;
    // Sends are stored with their source, so every track has to be asked whether it sends to
    // Index.
    for (int32_t S = 0; S < FXTrackCount; ++S)
        if (Track(S).RouteSends[size_t(Index)].Active)
            return true;
    return false;
}

// Steps past tracks docked on another side. Leaving the inserts ends the walk: with the default
// sides, 99 and Step 1 pass 100..103 and give 104, while 1 and Step -1 give 0. The clamp catches a
// start at the edge, where 0 and Step -1 reach -1.
int32_t TMixerTracks::NextFXTrackOnSide(int32_t Index, int32_t Step) const
{
    const uint8_t Side = Tracks()[Index].DockSide;
    int32_t I = Index + Step;
    while (I >= 1 && I <= LastInsertFXTrack && Tracks()[I].DockSide != Side)
        I += Step;
    return std::clamp(I, 0, FXTrackCount - 1);
}

bool TMixerTracks::FXTrackWantsUnit(int32_t Index) const
{
    const TFXTrack& T = Tracks()[Index];
    if (!T.WantTP)
        return false;
    for (const TPluginRack* Slot : T.PluginsT)
        if (Slot && Slot->IsValid())
            return true;
    return false;
}

uint32_t TMixerTracks::FXTrackStripColor(int32_t Color) const
{
    static constexpr float MaxSaturation[4] = {1.0f, 0.1f, 0.2f, 0.4f};
    float H, S, L;
    ColorToHSL(uint32_t(Color), H, S, L);
    // The clamp keeps the table index in range whatever Options holds; level 0 leaves the
    // saturation as it was.
    S = std::min(S, MaxSaturation[std::clamp(Options.ColorfulMixer, 0, 3)]);
    L = std::clamp(L, 0.18f, 0.4f);
    const uint32_t C = HSLToColor(H, S, L);
    uint32_t Result = 0xFF000000u;
    // Darkens each colour byte by 40 and stops at 0: 100 becomes 60 and 30 becomes 0. The signed
    // subtraction keeps a small value from wrapping round.
    for (int32_t Shift = 0; Shift < 24; Shift += 8)
        Result |= uint32_t(std::max(int32_t((C >> Shift) & 0xFF) - 40, 0)) << Shift;
    return Result;
}
