/*
 * Makes a clip channel that drives an existing control. The control's value is read first; then a
 * channel is added from the template, linked to the control and given the part of the control's
 * range it spans. That range sets two knobs of the channel and also scales the value into the
 * level of the flat envelope. Placing the clip in the playlist comes last under the lock, because
 * it stretches that envelope to the clip's length.
 */
#include "engine/channels/AutomationClips.h"

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChanFilterGroups.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLClipLinks.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>

namespace {

constexpr const char16_t* AutoClipTemplate = u"AutoTrack.bst";
constexpr int32_t AutoClipHueStep = 77;
constexpr float AutoClipLightness = 0.75f, AutoClipSaturation = 0.36f;
constexpr int32_t AutoClipDarken = 72;
constexpr int32_t AutoClipTempoLow = 60000, AutoClipTempoHigh = 180000;  // thousandths of a BPM
constexpr double AutoClipPitchSpan = 96;
constexpr int32_t AutoClipKnobFlags = EV_Write | EV_UpdateControl;
constexpr int32_t AutoClipKnobScale = 12800;

struct TAutoClipRange {
    double Min = 0, Max = 1;
};

int32_t AutomationClipColor(int32_t EventID)
{
    // Only the low 16 bits count, so the same control on two channels gets the same colour.
    // Control 5 gives 385 % 360 = 25 degrees, and neighbouring controls lie 77 degrees apart.
    const float Hue = float(((EventID & 0xFFFF) * AutoClipHueStep) % 360) / 360;
    return int32_t(BrightenColor(HSLToColor(Hue, AutoClipSaturation, AutoClipLightness), -AutoClipDarken));
}

// The part of the control's 0..1 the clip spans: tempo 60 to 180 BPM, a channel's pitch its
// pitch range as a fraction of eight octaves either side of the middle.
TAutoClipRange AutomationClipRange(TEventValues& Values, int32_t EventID)
{
    if (EventID == GlobalTempo) {
        int32_t Min = 0, Max = 0;
        Values.GetEventRange(EventID, Min, Max);
        // Held as a double so that the divisions below keep their fractions. With a control range
        // of 10000 to 522000 the clip would span about 0.098 to 0.332.
        const double Span = Max - Min;
        return {(AutoClipTempoLow - Min) / Span, (AutoClipTempoHigh - Min) / Span};
    }
    if (EventID >= 0 && EventID < ChannelClipIDLimit && (EventID & 0xFFFF) == CI_Pitch) {
        const int32_t Index = EventID >> 16;
        if (Index < Values.Rack.ChanList.Count()) {
            // A pitch range of 12 gives Half = 0.125, so the clip spans 0.375 to 0.625 of the
            // control.
            const double Half = Values.Rack.ChanList.GetChannel(Index)->PitchRange / AutoClipPitchSpan;
            return {0.5 - Half, 0.5 + Half};
        }
    }
    return {};
}

void PlaceAutomationClip(TPLClips& Clips, TPublicChannel& C)
{
    TPLClipLinks& Links = Clips.Links;
    const TSongState& Song = C.Rack.Song;
    int32_t Start = 0, End = 0;
    // Without a time selection the clip starts at the song position and runs to the song's end, or
    // for one bar if that is longer.
    if (!Links.GetTimeSelection(Start, End)) {
        Start = Song.GetSongPosTicksInt();
        End = std::max(Links.GetSongLength(), Start + Song.TicksPerBar);
    }
    TMEnvelope& Env = *C.ACArticulator->Envelope;
    // Point 1 is the end of the flat line made by InitWith. Its position is in quarter notes: 384
    // ticks at a PPQ of 96 put it at 4. It is moved before the clip's length is asked for below.
    if (Env.NumPoints() > 1)
        Env.Point_Set(1, double(End - Start) / Song.PPQ, Env.Points[1].Level, false);
    Clips.MakeDefaultPLItem(C);
    Clips.PaintItem.Length = Links.GetPLClipLength(Clips.PaintItem);
    Links.InsertPLClipOnBestTrack(Clips.PaintItem, Start);
    Links.AfterEdition();
}

} // namespace

TPublicChannel* CreateAutomationClip(TPLClips& Clips, TSampleWork& Work, TEventValues& Values,
                                     TSongRecording& Recording, int32_t EventID, bool AddToPlaylist,
                                     const std::u16string& Formula)
{
    TPLClipLinks& Links = Clips.Links;
    const double Value = Values.GetEventValue(EventID);
    if (!Links.NoAutoInitControls())
        Recording.InitAutomationEvent(EventID, -1);
    // If this fails, the initial automation event may already have been recorded.
    TPublicChannel* C = AddSampleChannel(Work, -1, GetSystemDataPath(AutoClipTemplate));
    if (!C)
        return nullptr;
    {
        // Held from the type change to the playlist placement, so the mixer does not meet a
        // half-made clip; the refreshes of the interface wait until it is released.
        TPICriticalSectionLock Lock(Work.Rack.Hosting.Mix.MixLock);
        // Without its template the channel is still made an automation clip.
        if (C->ChanType != ChanType_AutoClip)
            C->SetType(ChanType_AutoClip, true);
        C->FilterNum = Links.FilterGroupNamed(AutomationFilterGroup);
        Links.ShowFilterGroup(C->FilterNum);
        C->SetColor(AutomationClipColor(EventID));
        std::u16string LongName;
        Values.GetEventIDName(EventID, LongName);
        C->SetName(LongName);
        Links.AddControllerLink(C->RECEventID, EventID, Formula);

        int32_t Min = 0, Max = 0;
        const int32_t RangeFlags = Values.GetEventRange(EventID, Min, Max);
        const TAutoClipRange R = AutomationClipRange(Values, EventID);
        // On this channel the pan knob holds the low end of the range and the volume knob the high
        // end. The pitch example of 0.375 to 0.625 is stored as 4800 and 8000.
        Values.SetEventValue(C->RECEventID + CI_Pan, int32_t(Round(R.Min * AutoClipKnobScale)), AutoClipKnobFlags);
        Values.SetEventValue(C->RECEventID + CI_Vol, int32_t(Round(R.Max * AutoClipKnobScale)), AutoClipKnobFlags);
        // The control's value is rescaled to the clip's span: 0.5 within 0.375 to 0.625 becomes
        // level 0.5, and 0.6 becomes 0.9.
        C->ACArticulator->InitWith(float((Value - R.Min) / (R.Max - R.Min)));
        C->ACArticulator->SetCombineMode((RangeFlags & EF_Centred) ? 1 : 0);
        if (AddToPlaylist)
            PlaceAutomationClip(Clips, *C);
    }
    Links.RefreshChannelSettings(*C);
    if (Links.AutoSelectChannels())
        Links.SelectOnlyChannel(*C);
    Links.RefreshProjectBrowser();
    return C;
}
