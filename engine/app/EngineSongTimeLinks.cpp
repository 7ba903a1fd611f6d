/*
 * Passes the song time base's notices on to the engine's parts: plugins, rack channels, transport,
 * controllers, step sequencer and MIDI clock. The calls go straight through E and nothing is
 * stored here, so the rack, transport and MIDI objects must exist by the time they are used.
 */
#include "engine/app/EngineSongTimeLinks.h"

#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginRacks.h"

std::function<bool()> TwiceSlowerChecked;

void TEngineSongTimeLinks::StopPlayback() { E.Stop(); }
void TEngineSongTimeLinks::PostVisualUpdate(int32_t Kind) { E.Posts().PostVisualUpdate(Kind); }
// The leading :: selects the free function; a plain name would find this method, which takes no
// argument, and would not compile.
void TEngineSongTimeLinks::UpdateTempoAllPlugins() { ::UpdateTempoAllPlugins(E.Hosting()); }
void TEngineSongTimeLinks::UpdateTimeSigAllPlugins() { ::UpdateTimeSigAllPlugins(E.Hosting()); }

void TEngineSongTimeLinks::UpdateChannelEnvelopes()
{
    TChanList& List = E.Rack().ChanList;
    for (int32_t I = 0; I < List.Count(); ++I)
        List.GetChannel(I)->UpdateEnvelopes();
}

void TEngineSongTimeLinks::UpdateChannelPitchLevels()
{
    TChanList& List = E.Rack().ChanList;
    for (int32_t I = 0; I < List.Count(); ++I)
        List.GetChannel(I)->UpdateLevels_Pitch();
}

void TEngineSongTimeLinks::UpdateChannelTickTimes() { E.Rack().UpdateAllChannelTimes(); }

void TEngineSongTimeLinks::RefreshSongPosSlider() { E.Transport().Links().UpdateSongPosSlider(); }

// The time panel itself is not built; the controllers' position displays show the same values.
void TEngineSongTimeLinks::RepaintTimePanel() { E.MIDIDevices().Controllers().UpdateControllerSongPos(); }

void TEngineSongTimeLinks::SetStepSeqPosition(int32_t Tick)
{
    // The step sequencer window may not exist, and the position is then dropped.
    if (StepSeqForm)
        StepSeqForm->SetStepSeqPosition(Tick);
}

bool TEngineSongTimeLinks::SendsMIDISongPos() { return E.MIDIClock().Clock().SendsSongPos(); }

void TEngineSongTimeLinks::SendMIDISongPosBytes(const std::array<uint8_t, 3>& Bytes)
{
    // The first byte goes into the lowest bits: F2, 10, 20 in hex become 0x2010F2. Each byte is
    // widened before its shift, so the result is built in unsigned 32-bit arithmetic.
    E.MIDIClock().Clock().SendSongPos(uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16);
}

void TEngineSongTimeLinks::ShiftMIDIClockTickOffset(int32_t Ticks) { E.MIDIClock().Clock().ShiftLastTick(Ticks); }
