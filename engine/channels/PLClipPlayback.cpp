/*
 * Starts playlist clips as voices, also from a point inside the clip, and computes an automation
 * clip's level at a given time without a voice. A clip is started as if it had begun earlier,
 * moved to its own start offset, and then advanced by the time already passed. Automation clips
 * seek in their envelope, audio clips in their sample.
 */
#include "engine/channels/PLClipPlayback.h"

#include "Units/base/Rounding.h"
#include "engine/channels/Channel.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/RecEvents.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t PLClipCutShift = 5;
constexpr float PLClipKey = 6000;  // note 60
constexpr int32_t PLClipHardZoneModes = 2;  // declick modes below this never read past the zone

// With the channel's default volume knob (10000 of 12800) the clip plays at sqrt(2).
float PLClipVolume() { return float(std::numbers::sqrt2 / LevelCurve(10000.0f / 12800.0f)); }

double AutomationClipEnd(const TChannel& C, const TPLEvent& Event)
{
    // An end left unset plays to the envelope's end.
    return Event.SampleEnd() < 0 ? C.ACArticulator->GetLength() : Event.SampleEnd();
}

void SeekAutomationClip(TMixVoice& V, const TChannel& C, const TPLEvent& Event)
{
    const double Start = Event.SampleStart();
    // The limit counts from the clip's start, not the envelope's: a clip from 250 to 1000 gets
    // 750.
    V.ACMaxPos = AutomationClipEnd(C, Event) - Start;
    C.ACArticulator->Params_Process(V.ACArtParams, Start / C.ACArticulator->Envelope->TimeScale());
}

void SeekAudioClip(TMixVoice& V, const TChannel& C, const TPLEvent& Event)
{
    const TChanWAVSample& S = *C.WAVSample;
    TResampler& R = V.Resampler;
    const int32_t StartFrame = int32_t(std::max<int64_t>(0, Round(S.OrigMSToSamples(Event.SampleStart()))));
    R.SetPosition(StartFrame);
    // An end left unset plays to the sample's end.
    const int64_t End = Event.SampleEnd() < 0 ? S.Length : Round(S.OrigMSToSamples(Event.SampleEnd()));
    // The zone ends on the last frame, and an end beyond the sample is cut to it: with 1000
    // frames, an end at 1200 gives 999 and one at 400 gives 399.
    R.SetZone(0, int32_t(std::min<int64_t>(S.Length, End)) - 1, C.DeclickMode < PLClipHardZoneModes);
}

} // namespace

void PlayPLClip(TVoiceEngine& Engine, TChannel& Channel, const TPLEvent& Event, int32_t Time, bool IsPreview)
{
    TVoiceTrigger T;
    InitVoiceTrigger(T, &Channel);
    // The event keeps its track flipped.
    T.SourceID = PLTrackItemBaseID + ((LastPLTrack - Event.NoteNum) << 16);
    T.CutNum = Channel.CutNum << PLClipCutShift;
    T.CutByNum = Channel.CutByNum << PLClipCutShift;
    // Dated back by the time already played: at tick 1000 with Time 240 the voice starts at 760,
    // and Advance below makes up the 240.
    T.Start = Engine.MixTick - Time;
    T.End = OpenNoteEnd;
    T.Levels = {0, PLClipVolume(), PLClipKey, 0, 0};
    T.FinePitch = 0;
    T.Flags = IsPreview ? 0u : uint32_t(TF_PLClip);
    TMixVoice* V = StartVoiceFromTrigger(Engine, T);
    if (!V)
        return;
    // A negative start means unset: the voice isn't moved, and the clip's end isn't applied
    // either. The seek has to come before Advance, which counts on from the clip's start.
    if (Event.SampleStart() >= 0) {
        if (Channel.GenType == GenType_AutoClip)
            SeekAutomationClip(*V, Channel, Event);
        else if (Channel.ChanType == ChanType_AudioClip && V->WAVSample)
            SeekAudioClip(*V, Channel, Event);
    }
    // The catch-up also arms the declicker's attack, for a start inside the sample.
    V->Advance(Time, false);
}

int32_t AutomationLevel(float OutLevel)
{
    // Full level is 65536, so 0.5 gives 32768. Clamping in 64 bits comes before the narrowing
    // cast, so a large level can't overflow.
    return int32_t(std::clamp<int64_t>(Round(double(OutLevel) * 65536), 0, 65536));
}

int32_t AutomationClipLevelAt(const TChannel& Channel, const TPLEvent& Event, int32_t Time)
{
    const TACArticulator& Art = *Channel.ACArticulator;
    const double Scale = Art.Envelope->TimeScale();
    const double Start = std::max<double>(Event.SampleStart(), 0);
    TArtParams P;
    Art.Params_Init(P);
    Art.Params_Process(P, Start / Scale);
    // Params_Process moves on from where the first call left P. Time is capped at the clip's
    // scaled length, so later times keep the end level: with scale 2 and a clip from 100 to 500, P
    // goes to 50 and then at most 200 further. P is local, so playing voices aren't touched.
    Art.Params_Process(P, std::min<double>(Time, (AutomationClipEnd(Channel, Event) - Start) / Scale));
    return AutomationLevel(P.OutLevel);
}

// The leading colons pick the free function, which this method's name would otherwise hide.
// Passing false marks the voice as a playlist clip, not a preview.
void TClipPlayingLinks::PlayPLClip(TChannel& Channel, const TPLEvent& Clip, int32_t Time)
{
    ::PlayPLClip(ClipEngine, Channel, Clip, Time, false);
}
