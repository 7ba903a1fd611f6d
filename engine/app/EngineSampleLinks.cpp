/*
 * Answers sample loading's requests by handing each to the rack, song, mixer or state reader,
 * reached through E. The class keeps no state of its own, so each call works on the engine as it
 * is at that moment. Channels arrive as TChannel, and the methods that need a TPublicChannel test
 * for one with a dynamic cast.
 */
#include "engine/app/EngineSampleLinks.h"

#include "engine/app/EngineObjects.h"
#include "Units/host/engine/EngineBrivoHost.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/files/StateModel.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"

TPublicChannel* TEngineSampleLinks::AddChannel(int32_t Index)
{
    // Any negative index appends: -1 becomes InsertAtEnd, while 0 and up pass through as the
    // position.
    return &InsertChannel(E.Rack(), Index < 0 ? InsertAtEnd : Index, false);
}

void TEngineSampleLinks::SetProjectTempo(double BPM) { E.Song().SetProjectTempo(BPM, true); }

void TEngineSampleLinks::SetBassSynthParams(TChannel& Channel, const TKV720Params& Params)
{
    // The channel may have no KV720, or a KV720 no synth; the parameters are then dropped. The
    // cast assigns just the TKV720Params part, so the synth's other members keep their values.
    if (TKV720* Synth = Channel.KV720 ? Channel.KV720->Synth() : nullptr)
        static_cast<TKV720Params&>(*Synth) = Params;
}

bool TEngineSampleLinks::SlotIsEmpty(int32_t Track, int32_t Slot)
{
    const TPluginRack* S = E.Mixer().Track(Track).PluginsT[Slot];
    return !S || !S->IsValid();
}

int32_t TEngineSampleLinks::FirstFreeSlot(int32_t Track) { return E.Mixer().FindFreeFXSlot(Track); }

bool TEngineSampleLinks::RoutedToMixer(TChannel& Channel)
{
    const auto* C = dynamic_cast<TPublicChannel*>(&Channel);
    return C && C->IsRoutedToMixer();
}

void TEngineSampleLinks::SetChannelTrack(TChannel& Channel, int32_t Track) { Channel.SetTargetFXTrack(Track); }

// The reader's result: read, a state of another kind (its kind in FoundKind), or a failure.
int32_t TEngineSampleLinks::ReadChannelState(TChannel& Channel, const std::u16string& FileName, int32_t& FoundKind)
{
    auto* C = dynamic_cast<TPublicChannel*>(&Channel);
    // FoundKind is left untouched when the channel is not a TPublicChannel.
    if (!C)
        return -1;
    TStateTarget Target;
    Target.Channel = C;
    const int32_t Result = LoadStateFile(FileName, sfChannel, Target, E.Model());
    FoundKind = LastStateFormat;
    return Result;
}

bool TEngineSampleLinks::PluginAskedForSample()
{
    TEngineBrivoHost* Host = E.BrivoHost();
    return Host && Host->LoadingSampleForPlugin();
}
