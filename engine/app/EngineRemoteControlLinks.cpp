/*
 * Gives controller links their view of the engine: which channel and track are current, what a
 * target's value is, and how a new value reaches it. A value is either written at once by
 * SetTargetValue or handed to the routine's glides by SmoothTarget, and GetSmoothedEventValue
 * reads back from those glides. Locks are taken here where glides are added, and on request where
 * they are read.
 */
#include "engine/app/EngineRemoteControlLinks.h"

#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"

namespace {
constexpr int32_t FormulaErrorHintUpdate = 2;
}

int32_t TEngineRemoteControlLinks::FirstSelectedChannel()
{
    const TChanList& Channels = E.Rack().ChanList;
    // With several channels selected the lowest index wins; -1 means that none is selected.
    for (int32_t I = 0; I < Channels.Count(); ++I)
        if (Channels.GetChannel(I)->Selected)
            return I;
    return -1;
}

int32_t TEngineRemoteControlLinks::CurrentFXTrack() { return E.Mixer().CurrentFXTrack; }

double TEngineRemoteControlLinks::GetEventValue(int32_t ID)
{
    // Until event values are installed, targets read as 0.
    TEventValues* Values = InstalledEventValues();
    return Values ? Values->GetEventValue(ID) : 0;
}

int32_t TEngineRemoteControlLinks::FindGenericMappingID(int32_t ControlID)
{
    return E.GenericMappings().Mappings().FindIDForMIDIEvent(ControlID);
}

TPICriticalSection* TEngineRemoteControlLinks::MixLock() { return &E.Mix().MixLock; }

void TEngineRemoteControlLinks::MappingsChanged() { E.MIDIDevices().Controllers().NotifyControllersMappingChanged(); }

bool TEngineRemoteControlLinks::IsTargetTouched(int32_t ID) { return E.Transport().IsEventTouched(ID); }

// The value is written in its normalised form. During a render it is still written, but no control
// refresh is queued.
void TEngineRemoteControlLinks::SetTargetValue(int32_t ID, int32_t Value)
{
    SetEventValue(ID, Value, EV_Write | EV_Normalised);
    // The control showing the target follows, through the queue: this may be the audio thread.
    if (!E.Rendering())
        E.Posts().PushMsg(ControlRefreshMsg, ID, Value);
}

void TEngineRemoteControlLinks::SmoothTarget(int32_t ID, int32_t Value, int32_t SmoothSpeed)
{
    // Both locks are held while the glide is added, the mixer lock first. The project reset nests
    // them in the same order; taking them the other way round could deadlock two threads.
    TPICriticalSectionLock Mix(E.Mix().MixLock), Notes(E.Song().NotesLock);
    E.Routine().Glides.AddSmoothedControl(ID, Value, SmoothSpeed, EV_Write);
}

int32_t TEngineRemoteControlLinks::GetSmoothedEventValue(int32_t ID, bool Lock)
{
    // Without Lock no lock is taken, which leaves the locking to the caller.
    if (!Lock)
        return E.Routine().Glides.GetSmoothedEventValue(ID);
    // Declared in this order, the mixer lock is taken before the formula lock and released after
    // it.
    TPICriticalSectionLock Mix(E.Mix().MixLock), Formula(LinkFormulaLock());
    return E.Routine().Glides.GetSmoothedEventValue(ID);
}

void TEngineRemoteControlLinks::LinkFormulaFailed() { E.Posts().PostVisualUpdate(FormulaErrorHintUpdate); }
