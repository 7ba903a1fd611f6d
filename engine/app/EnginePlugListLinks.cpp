#include "engine/app/EnginePlugListLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/MainForms.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"

namespace {

constexpr int32_t SlotEventIDBase = 0x20000000;
constexpr int32_t AppendChannel = 0, InsertAfterSelected = 1;

int32_t FirstSelectedChannel(const TChannelRack& Rack)
{
    for (int32_t i = 0; i < Rack.ChanList.Count(); ++i)
        if (Rack.ChanList.GetChannel(i)->Selected)
            return i;
    return -1;
}

} // namespace

void TEnginePlugListLinks::LoadIntoRack(int32_t Track, int32_t Slot, const std::u16string& FileName)
{
    TPluginRack* Rack = E.Mixer().Track(Track).PluginsT[Slot];
    if (Rack)
        Rack->SetPreset_Name(-1, FileName, u"");
}

void TEnginePlugListLinks::LoadIntoFreeEffectSlot(const std::u16string& FileName)
{
    const int32_t Track = E.Mixer().CurrentFXTrack;
    const int32_t Slot = E.Mixer().FindFreeFXSlot(Track);
    if (Slot >= 0)
        LoadIntoRack(Track, Slot, FileName);
}

// As the rack's add command: appended, inserted after the selected channel, or the selected
// channel's content replaced; with none selected, appended.
void TEnginePlugListLinks::LoadIntoNewChannel(const std::u16string& FileName, int32_t AddMode)
{
    TChannelRack& Rack = E.Rack();
    const int32_t Selected = FirstSelectedChannel(Rack);
    TPublicChannel* Channel = nullptr;
    if (AddMode == AppendChannel || Selected < 0)
        Channel = &InsertChannel(Rack, InsertAtEnd, true);
    else if (AddMode == InsertAfterSelected)
        Channel = &InsertChannel(Rack, Selected + 1, true);
    else
        Channel = Rack.ChanList.GetChannel(Selected);
    LoadPublicChannelSample(E.SampleWork(), *Channel, FileName, 0);
}

void TEnginePlugListLinks::LoadIntoSlot(int32_t SlotEventID, const std::u16string& FileName)
{
    const int32_t Track = (SlotEventID - SlotEventIDBase) >> 22;
    const int32_t Slot = (SlotEventID >> 16) & 0x3F;
    if (Track >= 0 && Track < FXTrackCount && Slot < FXSlotCount)
        LoadIntoRack(Track, Slot, FileName);
}

void TEnginePlugListLinks::LoadIntoChannel(int32_t Channel, const std::u16string& FileName)
{
    TChannelRack& Rack = E.Rack();
    if (Channel >= 0 && Channel < Rack.ChanList.Count())
        LoadPublicChannelSample(E.SampleWork(), *Rack.ChanList.GetChannel(Channel), FileName, 0);
}

void TEnginePlugListLinks::StartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset)
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    if (!Main || !Main->HandleAllocated())
        return;
    const LPARAM At = LPARAM((Offset.X & 0xFFFF) | ((Offset.Y & 0xFFFF) << 16));
    if (PostMessage(Main->Handle(), WM_PickerStartDrag, WPARAM(Item.get()), At))
        Item.release(); // the main window's now
}

void TEnginePlugListLinks::MoveCursor(TPoint ScreenPoint) { SetCursorPos(ScreenPoint.X, ScreenPoint.Y); }
