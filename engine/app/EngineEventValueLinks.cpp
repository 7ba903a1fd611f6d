/*
 * Passes the event-value service's requests on to the voices, the transport and the rename dialog,
 * and shows changed values on plugin windows. Only the window refresh has logic of its own: a call
 * from another thread is posted and touches no window.
 */
#include "engine/app/EngineEventValueLinks.h"

#include "Units/gui/EditName.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/Synchronize.h"
#include "engine/mixer/VoiceBulkOps.h"

void TEngineEventValueLinks::ReleaseChannelVoices(TChannel& Channel) { ::ReleaseChannelVoices(E.Voices(), &Channel); }
void TEngineEventValueLinks::StartPlaybackOnInput() { E.Transport().StartPlaybackOnInput(); }

void TEngineEventValueLinks::TouchEvent(int32_t ID, bool Held) { E.Transport().TouchEvent(ID, Held); }

bool TEngineEventValueLinks::EditName(const std::u16string& Title, std::u16string& Text)
{
    return ::EditName(-1, -1, Title, Text);
}

void TEngineEventValueLinks::RefreshControl(int32_t ID, int32_t Value)
{
    // The high 16 bits are the channel and the low 16 the control: 0x00030005 gives channel 3,
    // item 5.
    const int32_t Chan = ID >> 16, Item = ID & 0xFFFF;
    if (Chan < 0 || Chan >= E.Rack().ChanList.Count() || Item >= CI_PluginParam)
        return;
    // Off the GUI thread the refresh comes back through the GUI's message queue.
    if (!IsMainThread()) {
        E.Posts().PushMsg(ControlRefreshMsg, ID, Value);
        return;
    }
    TPublicChannel& Channel = *E.Rack().ChanList.GetChannel(Chan);
    // The cast gives null for a channel without an editor or with another class of form, so
    // nothing is refreshed.
    if (auto* Form = dynamic_cast<TPluginForm*>(Channel.EditorForm.get()))
        Form->RefreshEventControl(Item, Value);
}
