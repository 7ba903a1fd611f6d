/*
 * Carries out the last steps of a project load by forwarding them to the rack, mixer, delay, MIDI
 * link and controller objects. No state is kept here beyond the engine reference, but the order of
 * calls matters inside the track delay update.
 */
#include "engine/app/EngineFinishLinks.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/LoadedChannels.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/MixerTracks.h"

void TEngineFinishLinks::UpdateStepsShown() { StepSeqMainLinks().UpdateStepsShown(); }
void TEngineFinishLinks::ValidateChannels() { ::ValidateChannels(E); }
void TEngineFinishLinks::FitChannelRack() { ::FitChannelRack(E); }

void TEngineFinishLinks::UpdateFXTrackDelays()
{
    // The sends the project set take effect first: the delays follow the routes.
    E.Mixer().RebuildMixerRouting();
    E.Mixer().RefreshRouteTables();
    E.Delays().UpdateFXTrackDelays();
}
void TEngineFinishLinks::UpdateOutputLatency() { E.Delays().UpdateTotalOutputLatency(); }
void TEngineFinishLinks::SortControllerLinks() { E.MIDI().RemoteControlLists().Sort(); }

void TEngineFinishLinks::NotifyControllers()
{
    // These notices go to the initialized MIDI devices, the list that TEngineMIDIDevices gives its
    // notifier.
    TControllerNotifications& C = E.MIDIDevices().Controllers();
    C.NotifyControllersStateChanged();
    C.NotifyControllersAllChanged();
    C.NotifyControllersMappingChanged();
}
