#include "engine/app/EnginePluginFormLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/MainForms.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"

void TEnginePluginFormLinks::PreviewChannel(TPublicChannel& Channel) { Preview_Synced(E.Voices(), Channel, -1); }

void TEnginePluginFormLinks::SelectNextChannel(TPublicChannel& Channel, int32_t Step)
{
    const TChanList& List = E.Rack().ChanList;
    const int32_t Count = List.Count(), Index = List.IndexOf(&Channel);
    if (Count == 0 || Index < 0)
        return;
    TPublicChannel& Next = *List.GetChannel(((Index + Step) % Count + Count) % Count);
    SelectChannelAlone(E.Rack(), Next);
    Next.FocusEditor();
}

void TEnginePluginFormLinks::SelectMixerTrack(TDSPPlugin& Slot)
{
    if (auto* Channel = dynamic_cast<TPublicChannel*>(&Slot))
        SelectChannelAlone(E.Rack(), *Channel);
}

void TEnginePluginFormLinks::LoadChannelSample(TPublicChannel& Channel, const std::u16string& FileName, uint32_t Flags)
{
    LoadPublicChannelSample(E.SampleWork(), Channel, FileName, Flags);
}

bool TEnginePluginFormLinks::IsChannelSample(TPublicChannel& Channel, const std::u16string& FileName)
{
    return IsUsingFile(Channel, FileName);
}

TWinControl* TEnginePluginFormLinks::WorkArea() { return MainWorkPanel(); }
