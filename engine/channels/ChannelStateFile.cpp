/*
 * Routes a channel state file to one of three outcomes. A public channel whose plugin takes files
 * itself is handed the file and nothing more happens. Otherwise the state reader runs with
 * ChannelStateLoading raised, and its result decides whether the channel is renamed after the file
 * or the file goes on to the plugin state loader.
 */
#include "engine/channels/ChannelStateFile.h"

#include "Units/base/AllTools_Text.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PluginStateFiles.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginLinks.h"

bool ChannelStateLoading = false;

namespace {

// Reads the file as a channel state; the result and the kind found as ReadChannelState gives.
int32_t ReadState(TSampleWork& Work, TChannel& C, TPublicChannel* Public, const std::u16string& FileName,
                  int32_t& FoundKind)
{
    TSampleLinks& L = Work.Links;
    // The earlier value is put back afterwards, not false, so a read nested in another leaves the
    // flag set for the outer one.
    const bool WasLoading = ChannelStateLoading;
    ChannelStateLoading = true;
    int32_t Result;
    if (Public) {
        TPICriticalSectionLock Lock(C.Hosting.Mix.MixLock);
        if (C.ChanType == ChanType_KV720)
            L.UpdateKV720Controls(C);
        Result = L.ReadChannelState(C, FileName, FoundKind);
        if (C.ChanType == ChanType_KV720)
            L.UpdateKV720Controls(C);
    } else {
        // This branch takes no mixer lock itself; the channel's plugin voices are ended before its
        // state is read.
        C.Hosting.Links.KillPluginVoices(&C);
        Result = L.ReadChannelState(C, FileName, FoundKind);
    }
    ChannelStateLoading = WasLoading;
    return Result;
}

} // namespace

void LoadChannelStateFile(TSampleWork& Work, TChannel& C, const std::u16string& FileName)
{
    auto* Public = dynamic_cast<TPublicChannel*>(&C);
    if (Public && Work.Links.WirrowizingAllowed(*Public)) {
        Work.Links.HandFileToPlugin(C, FileName);
        return;
    }
    int32_t FoundKind = -1;
    const int32_t Result = ReadState(Work, C, Public, FileName, FoundKind);
    if (Result == ChannelStateRead && Public) {
        const std::u16string Name = ExtractFileNameNoExt(FileName);
        if (Name != NoFileName)
            Public->SetName(Name);
    } else if (Result == ChannelStateOfAnotherKind) {
        // The reader has filled FoundKind, which tells the loader what the file holds.
        TStateDropTarget Target;
        Target.Channel = &C;
        LoadPluginStateFile(Work, FileName, FoundKind, Target, -1);
    }
}
