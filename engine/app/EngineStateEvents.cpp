/*
 * Carries out the state reader's requests on the rack, the samples and the audio output. Clearing
 * the rack needs the most care, because the mixer may be using the channels that are to go.
 */
#include "engine/app/EngineStateEvents.h"

#include <memory>
#include <vector>

#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/VoiceBulkOps.h"

TPublicChannel& TEngineStateEvents::InsertChannel(TChannelRack& Rack) { return ::InsertChannel(Rack, InsertAtEnd, false); }

void TEngineStateEvents::ClearChannels(TChannelRack& Rack)
{
    KillAllVoices(E.Voices());
    // Declared outside the locked block so that the channels are destroyed on return, after the
    // lock is released and the rack window has dropped its rows.
    std::vector<std::unique_ptr<TPublicChannel>> Gone;
    {
        TPICriticalSectionLock Lock(Rack.Hosting.Mix.MixLock);
        Rack.ChanList.SetCount(0);
        Rack.RebuildChannelTypeLists();
        Rack.RebuildFilteredChanList();
        Gone.swap(Rack.OwnedChannels);
    }
    // The rack window's rows go before their channels: freeing a channel may let the window paint.
    Rack.Links.RearrangeRack(nullptr);
}

void TEngineStateEvents::LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName)
{
    // Until SampleWork is set, a channel's sample is skipped silently.
    if (!SampleWork)
        return;
    // The earlier value is put back, not false, so a call made during another load leaves Loading
    // true.
    const bool WasLoading = SampleWork->Loading;
    SampleWork->Loading = true;
    LoadPublicChannelSample(*SampleWork, Chan, FileName, 0);
    SampleWork->Loading = WasLoading;
}

void TEngineStateEvents::SuspendAudioOutput() { E.Output().SuspendAudioOutput(); }
void TEngineStateEvents::ResumeAudioOutput() { E.Output().ResumeAudioOutput(); }
