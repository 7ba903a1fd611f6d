/*
 * Works out how late each mixer track's signal is and derives the delays that line the tracks up
 * again. Latency is summed recursively, upstream through LatencyFrom and downstream through
 * DownstreamFrom, with results cached per track. The public queries clear these caches on each
 * call unless FInSetup is set, which lets a whole setup pass share one set of results. Changed
 * delays take effect through UpdateFXTrackDelays, which rebuilds the delay lines under the mixer
 * lock; UpdateMasterLatency then has to follow, so that the total output latency matches.
 */
#include "engine/mixer/DelayCompensation.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t WarningIcon = 0x30;
// Upper limit both for a delay set by hand and for one found by AutoSetupPDC.
constexpr double MaxDelayMS = 1000;

const char16_t* const SetupPDCWarning =
    u"Warning|This will attempt to automatically set up |Plugin Delay Compensation| for all active mixer "
    u"tracks.\r\rPlease consider that this may not work in all situations, and you may have to revert to manual "
    u"PDC.\rClever manual PDC may also perform more efficiently.\r\rIn some cases, PDC will not be possible at "
    u"all. Please consult the manual for more information.";
const char16_t* const NoLatencyWarning =
    u"Warning|Could not find any latency to compensate in any mixer track.\r\rThis project does not appear to "
    u"require PDC.";
const char16_t* const MixedGeneratorsWarning =
    u"Warning|Generators of different latencies appear to be routed to the same mixer track.";
const char16_t* const NegativeDelayWarning =
    u"Warning|The delay introduced by the current mixer track is |higher| than the delay introduced by the "
    u"source mixer track.\r\rThus, a make up delay should be defined in the |source| mixer track instead.";

std::string Fixed(double V, int Decimals)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, V);
    return Text;
}

// Text that is not a number counts as 0.
double ParseNumber(const std::u16string& Text)
{
    const std::string S = Utf16ToUtf8(Text);
    char* End = nullptr;
    const double V = std::strtod(S.c_str(), &End);
    return End == S.c_str() ? 0 : V;
}

} // namespace

// Ignores the second argument, so the box appears on every call.
int32_t TDelayCompensationLinks::WarningWithDontShow(const std::u16string& Text, const std::u16string&)
{
    return HintMessageBox(Text, MB_OK | WarningIcon);
}

TDelayCompensation::TDelayCompensation(TMixerTracks& Mixer, TDelayCompensationLinks& Links)
    : FMixer(Mixer), FLinks(Links)
{
}

double TDelayCompensation::SamplesToMS(double Samples) const
{
    return Samples * 1000.0 / FMixer.Hosting.Mix.MixSampleRate;
}

double TDelayCompensation::MSToSamples(double MS) const { return MS * FMixer.Hosting.Mix.MixSampleRate / 1000.0; }

void TDelayCompensation::ForgetLatencies()
{
    // Clearing the flags is enough, as the stored values are read only while their flag is set.
    std::fill(std::begin(FHasLatency), std::end(FHasLatency), false);
    std::fill(std::begin(FHasDownstream), std::end(FHasDownstream), false);
}

double TDelayCompensation::OwnLatencyMS(int32_t Index) const
{
    double Samples = 0;
    // The enabled slots run one after another, so their latencies, held in samples, add up.
    for (const TPluginRack* Slot : FMixer.Track(Index).EnabledPluginsT)
        Samples += Slot->Latency;
    return SamplesToMS(Samples);
}

// The largest latency of the channels targeting the track that hold a valid plugin; Differ
// tells whether two channels targeting it report different latencies (no plugin counts as 0).
double TDelayCompensation::GeneratorLatencySamples(int32_t Index, bool& Differ) const
{
    TPluginLinks& Links = FMixer.Hosting.Links;
    double Max = 0;
    // -1 means no channel seen yet. Two channels with 0 and 512 samples on the same track give a
    // maximum of 512 and set Differ.
    int32_t First = -1;
    Differ = false;
    for (int32_t C = 0; C < Links.ChannelCount(); ++C) {
        const TChanPlugin* Chan = Links.Channel(C);
        if (!Chan || Chan->TargetFXTrack() != Index)
            continue;
        const int32_t Latency = Chan->IsValid() ? Chan->Latency : 0;
        if (First < 0)
            First = Latency;
        else if (Latency != First)
            Differ = true;
        Max = std::max(Max, double(Latency));
    }
    return Max;
}

// Latency at the track's output: the slowest active source, plus the track's own delay, its
// slowest generator and its effects. Sources of 5 and 12 ms, a delay of 3 and 4 ms of plugins give
// 19. The cache flag is set only after the recursion, so the sends must not form a loop.
double TDelayCompensation::LatencyFrom(int32_t Index)
{
    if (FHasLatency[Index])
        return FLatency[Index];
    double B = 0;
    for (int32_t I = 0; I < FXTrackCount; ++I)
        if (I != Index && FMixer.Track(I).RouteSends[size_t(Index)].Active)
            B = std::max(B, LatencyFrom(I));
    B += FMixer.Track(Index).DelayMS;
    bool Differ;
    const double C = SamplesToMS(GeneratorLatencySamples(Index, Differ)) + OwnLatencyMS(Index);
    FHasLatency[Index] = true;
    return FLatency[Index] = B + C;
}

// Latency from this track's effects onwards along the slowest route, including the delays already
// set on the way. Generators are left out, because they feed a track and do not hold up what
// passes through it.
double TDelayCompensation::DownstreamFrom(int32_t Index)
{
    if (FHasDownstream[Index])
        return FDownstream[Index];
    double Max = 0;
    // A route to the track itself is skipped, as it would recurse without end.
    for (const TFXRouteItem& Item : FMixer.Track(Index).RouteItems)
        if (Item.TrackNum != Index)
            Max = std::max(Max, DownstreamFrom(Item.TrackNum));
    FHasDownstream[Index] = true;
    return FDownstream[Index] = OwnLatencyMS(Index) + FMixer.Track(Index).DelayMS + Max;
}

// With WithSources the result includes the track's DelayMS; without it, only its generators and
// effects count.
double TDelayCompensation::FXTrackLatency(int32_t Index, bool WithSources)
{
    // Outside a setup pass, delays or plugins may have changed since the last query, so nothing
    // cached is reused.
    if (!FInSetup)
        ForgetLatencies();
    if (WithSources)
        return LatencyFrom(Index);
    bool Differ;
    return SamplesToMS(GeneratorLatencySamples(Index, Differ)) + OwnLatencyMS(Index);
}

// Without WithOwn the track's own value is neither used nor cached, which AutoSetupPDC relies on
// while it is still choosing that track's delay.
double TDelayCompensation::FXTrackDownstreamLatency(int32_t Index, bool WithOwn)
{
    if (!FInSetup)
        ForgetLatencies();
    if (WithOwn)
        return DownstreamFrom(Index);
    double Max = 0;
    for (const TFXRouteItem& Item : FMixer.Track(Index).RouteItems)
        if (Item.TrackNum != Index)
            Max = std::max(Max, DownstreamFrom(Item.TrackNum));
    return Max;
}

void TDelayCompensation::UpdateFXTrackDelays()
{
    // PreDelayTracks and the delay lines are replaced here, and RunPreDelayLines uses both, so the
    // mixer must not be running meanwhile.
    TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
    PreDelayTracks.clear();
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        TFXTrack& T = FMixer.Track(I);
        // 10 ms at 44100 Hz becomes 441 samples; a delay that rounds to 0 needs no line and
        // releases the one it had.
        T.FinalDelayS = int32_t(Round(MSToSamples(T.DelayMS)));
        if (T.FinalDelayS <= 0) {
            T.DelayLine.reset();
            continue;
        }
        if (!T.DelayLine)
            T.DelayLine = std::make_unique<TBasicDelay_32FS>();
        if (T.DelayLine->GetBufferLength() != T.FinalDelayS)
            T.DelayLine->SetBufferLength(T.FinalDelayS);
        // Only tracks delayed ahead of their effects enter this list; the others keep their line
        // but are not run by RunPreDelayLines.
        if (!T.DelayPost)
            PreDelayTracks.push_back(&T);
    }
    for (int32_t I = 0; I < FXTrackCount; ++I)
        UpdateFXTrackEnabledPlugins(FMixer.Hosting, I);
}

void TDelayCompensation::RefreshAfterDelayChange()
{
    FMixer.Links.RefreshMixerControls();
    FMixer.Links.RefreshStrip(FMixer.CurrentFXTrack);
}

// Leaves the master latency as it was, so the callers here follow up with UpdateMasterLatency.
void TDelayCompensation::SetFXTrackDelay(int32_t Index, double MS)
{
    FMixer.Track(Index).DelayMS = float(std::clamp(MS, 0.0, MaxDelayMS));
    UpdateFXTrackDelays();
    RefreshAfterDelayChange();
    FMixer.Hosting.Posts.SetProjectChanged();
}

void TDelayCompensation::UpdateMasterLatency()
{
    MasterLatencyMS = FXTrackLatency(MasterFXTrack, true);
    UpdateTotalOutputLatency();
}

void TDelayCompensation::UpdateTotalOutputLatency()
{
    // Counted in output buffers. In a mode other than 3 with offset 0, a master latency of 441
    // samples and a buffer of 512 give a total of 953.
    const double Buffers = (FLinks.PlaybackTrackingMode() != 3 ? 1 : 0) + FLinks.PlaybackTrackingOffset();
    TotalOutputLatency = int32_t(Round(MSToSamples(MasterLatencyMS) + FLinks.OutputBufferLength() * Buffers));
    UpdateLatencyAllPlugins(FMixer.Hosting);
    FLinks.RefreshSettingsFormatLabel();
}

void TDelayCompensation::ApplyPDC()
{
    UpdateFXTrackDelays();
    RefreshAfterDelayChange();
    UpdateMasterLatency();
}

// Gives each used track the delay that brings its path up to the slowest one. With automatic PDC
// off and no Force, the delays stay untouched and only the latency totals are refreshed.
void TDelayCompensation::AutoSetupPDC(bool Interactive, bool Force)
{
    if (Interactive && FLinks.WarningWithDontShow(SetupPDCWarning, u"Assisted PDC") != IDOK)
        return;
    if (!Force && !FMixer.Options.AutoPDC) {
        UpdateMasterLatency();
        return;
    }
    if (Interactive)
        FMixer.Hosting.Posts.SetProjectChanged();
    // Old delays have to go before measuring, or they would count as latency to compensate.
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        FMixer.Track(I).DelayPost = true;
        FMixer.Track(I).DelayMS = 0;
    }
    ForgetLatencies();
    // Keeps the caches alive through the queries below; it must be off again before ApplyPDC,
    // whose master latency has to include the new delays.
    FInSetup = true;
    double Max = 0;
    for (int32_t I = 0; I <= LastInsertFXTrack; ++I)
        Max = std::max(Max, LatencyFrom(I));
    bool Problems = false;
    if (Max > 0) {
        // From the master backwards: the tracks downstream of a track have their delays first.
        for (int32_t P = MixOrderLength - 1; P >= 0; --P) {
            const int32_t T = FMixer.MixProcessOrder[P];
            if (FMixer.IsFXTrackUsed(T)) {
                // What the slowest path has beyond this track's own path. With Max 15, 3 ms up to
                // the track and 5 ms after it, the delay is 7 ms. Walking backwards matters:
                // downstream values are cached once their delays are final, while the sources
                // still have none.
                const double M = std::min(Max - LatencyFrom(T) - FXTrackDownstreamLatency(T, false), MaxDelayMS);
                // Drops negative results and rounding remainders; at 44100 Hz, 0.01 ms is less
                // than half a sample.
                if (M > 0.01)
                    FMixer.Track(T).DelayMS = float(M);
            }
            bool Differ;
            GeneratorLatencySamples(T, Differ);
            Problems |= Differ;
        }
    }
    FInSetup = false;
    // Runs even when no latency was found, because the delays were zeroed above and the old lines
    // have to be released.
    ApplyPDC();
    if (Max <= 0) {
        if (Interactive)
            HintMessageBox(NoLatencyWarning, MB_OK | WarningIcon);
        return;
    }
    if (!Interactive)
        FMixer.Hosting.Posts.AppendDebugLogLine(std::string("PDC updated") +
                                                (Problems ? " (with problems, please revert to manual PDC)" : "") +
                                                ". Latency on master: " + Fixed(MasterLatencyMS, 2) + "ms.");
    else if (Problems)
        HintMessageBox(MixedGeneratorsWarning, MB_OK | WarningIcon);
}

void TDelayCompensation::RunPreDelayLines(int32_t SliceLength)
{
    // UpdateFXTrackDelays lists only tracks that have a delay line, so the pointer is used without
    // a test.
    for (TFXTrack* T : PreDelayTracks)
        T->DelayLine->Process_Normal(T->Buffer(), SliceLength);
}

// Has to run before the other delay menu methods, which act on the DelayMenuTrack set here. Tracks
// with no latency are not offered as sources.
void TDelayCompensation::DelayMenuPopup(int32_t Track)
{
    DelayMenuTrack = Track;
    DelaySources.clear();
    ForgetLatencies();
    FInSetup = true;
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        const double L = LatencyFrom(I);
        if (I != Track && L != 0)
            DelaySources.push_back({I, GetFXTrackName(FMixer.Hosting, I, false), u"|" + Utf8ToUtf16(Fixed(L, 2)) + u"ms"});
    }
    FInSetup = false;
}

bool TDelayCompensation::DelayResetEnabled() const { return FMixer.Tracks()[DelayMenuTrack].DelayMS != 0; }

void TDelayCompensation::DelayReset()
{
    SetFXTrackDelay(DelayMenuTrack, 0);
    UpdateMasterLatency();
}

void TDelayCompensation::DelayFromSource(int32_t Source)
{
    // Adding the track's present delay back takes it out of its own latency. With a source at 20
    // ms and this track at 8, of which 3 are delay, E is 15 and the track ends at 5 + 15 = 20.
    const double E = FXTrackLatency(Source, true) - FXTrackLatency(DelayMenuTrack, true) +
                     FMixer.Track(DelayMenuTrack).DelayMS;
    // A track cannot be advanced, so when it is already later than the source the delay stays
    // unchanged.
    if (E < 0) {
        HintMessageBox(NegativeDelayWarning, MB_OK | WarningIcon);
        return;
    }
    SetFXTrackDelay(DelayMenuTrack, E);
    UpdateMasterLatency();
}

void TDelayCompensation::DelaySetInUnits(int32_t Tag)
{
    const TPluginSongState& Song = FMixer.Hosting.Song;
    // Tempo and PPQ must not be 0. At tempo 120 and PPQ 96 a tick lasts about 5.21 ms, so half a
    // beat, 48 ticks, is 250 ms.
    const double MSPerTick = 60000.0 / (Song.Tempo * Song.PPQ);
    const double MS = FMixer.Track(DelayMenuTrack).DelayMS;
    std::u16string Caption, Text;
    switch (Tag) {
    case DelayInSamplesTag:
        Caption = u"Delay (samples)";
        Text = Utf8ToUtf16(std::to_string(Round(MSToSamples(MS))));
        break;
    case DelayInBeatsTag:
        Caption = u"Delay (beats)";
        Text = Utf8ToUtf16(Fixed(MS / MSPerTick / Song.PPQ, 6));
        break;
    default:
        Caption = u"Delay (ms)";
        Text = Utf8ToUtf16(Fixed(MS, 2));
    }
    // A cancelled edit leaves the delay and the project's changed state alone.
    if (!FLinks.EditDelayValue(Caption, Text))
        return;
    const double V = ParseNumber(Text);
    const double NewMS = Tag == DelayInSamplesTag ? SamplesToMS(V) : Tag == DelayInBeatsTag ? V * Song.PPQ * MSPerTick : V;
    SetFXTrackDelay(DelayMenuTrack, NewMS);
    UpdateMasterLatency();
}

// Works on the current track, not on DelayMenuTrack. Setting the same delay again is what moves
// the track into or out of PreDelayTracks.
void TDelayCompensation::DelayPostChanged(bool Post)
{
    TFXTrack& T = FMixer.Track(FMixer.CurrentFXTrack);
    T.DelayPost = Post;
    SetFXTrackDelay(FMixer.CurrentFXTrack, T.DelayMS);
    UpdateMasterLatency();
}
