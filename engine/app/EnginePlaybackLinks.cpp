/*
 * Answers song playback's questions from live engine state: channels come from the rack, values
 * from the installed event-value service, touched controls from the transport. Clip source ranges
 * are read from and written straight to the clip.
 */
#include "engine/app/EnginePlaybackLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SetEventValue.h"

TEnginePlaybackLinks::TEnginePlaybackLinks(TEngineObjects& E) : TClipPlayingLinks(E.Voices()), E(E) {}

// Tracks count down as note numbers go up: a clip whose NoteNum is LastPLTrack lies on track 0,
// and one with LastPLTrack - 3 on track 3.
int32_t TEnginePlaybackLinks::GetPLClipTrack(const TPLEvent& Clip) { return LastPLTrack - Clip.NoteNum; }

TChannel* TEnginePlaybackLinks::ChannelAt(int32_t Index)
{
    const TChanList& List = E.Rack().ChanList;
    return Index >= 0 && Index < List.Count() ? List.GetChannel(Index) : nullptr;
}

int32_t TEnginePlaybackLinks::SetEventValue(int32_t ID, int32_t Value, int32_t Flags)
{
    // Without the :: this would call itself without end, as the method has the same parameters.
    return ::SetEventValue(ID, Value, Flags);
}

double TEnginePlaybackLinks::GetEventValue(int32_t ID)
{
    TEventValues* Values = InstalledEventValues();
    // With no service installed a value reads as 0.
    return Values ? Values->GetEventValue(ID) : 0;
}

void TEnginePlaybackLinks::GetPLClipSourceRange(const TPLEvent& Clip, int32_t& Start, int32_t& End)
{
    Start = Clip.ClipStart;
    End = Clip.ClipEnd;
}

void TEnginePlaybackLinks::SetPLClipSourceRange(TPLEvent& Clip, int32_t Start, int32_t End)
{
    Clip.ClipStart = Start;
    Clip.ClipEnd = End;
}

bool TEnginePlaybackLinks::IsControlTouched(int32_t ID) { return E.Transport().IsEventTouched(ID); }

void TEnginePlaybackLinks::TouchControl(int32_t ID) { E.Transport().TouchEvent(ID, false); }
