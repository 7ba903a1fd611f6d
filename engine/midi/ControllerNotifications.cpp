/*
 * Collects kinds of change as bits and passes them, along with calls that go out at once, to the
 * devices of a list it only refers to. Change notifications set bits in ControllerRefreshFlags;
 * the idle call first hands them over as one Refresh, then lets each device idle.
 */
#include "engine/midi/ControllerNotifications.h"

#include "engine/midi/MIDIInDevice.h"

template <class TCall>
void TControllerNotifications::Broadcast(TCall Call)
{
    // By index: a device's answer may re-initialize the devices and swap the list.
    for (size_t I = 0; I < FDevices.size(); ++I)
        Call(*FDevices[I]);
}

void TControllerNotifications::NotifyControllersTrackChanged(int32_t Track)
{
    // The track is marked on the devices right away while the flag waits for the next flush,
    // because the flag alone does not say which track changed.
    Broadcast([Track](TMIDIInDevice& D) { D.DirtyMixerTrack(Track); });
    ControllerRefreshFlags |= crfTracks;
}

void TControllerNotifications::NotifyControllersAllChanged()
{
    ControllerRefreshFlags |= crfFXTrack | crfMixer | crfTracks;
    // Passes -1 so that the devices mark every track before the refresh these flags ask for.
    NotifyControllersTrackChanged(-1);
}

void TControllerNotifications::FlushControllerRefresh()
{
    // With nothing collected, no device gets an empty refresh.
    if (ControllerRefreshFlags == 0)
        return;
    const int32_t Flags = int32_t(ControllerRefreshFlags);
    Broadcast([Flags](TMIDIInDevice& D) { D.Refresh(Flags); });
    ControllerRefreshFlags = 0;
}

void TControllerNotifications::IdleControllerDevices()
{
    FlushControllerRefresh();
    Broadcast([](TMIDIInDevice& D) { D.Idle(); });
}

void TControllerNotifications::UpdateControllerMeters()
{
    if (MetersWanted)
        Broadcast([](TMIDIInDevice& D) { D.UpdateMeters(); });
}

void TControllerNotifications::UpdateControllerBeat(int32_t Beat)
{
    Broadcast([Beat](TMIDIInDevice& D) { D.UpdateBeatIndicator(Beat); });
}

void TControllerNotifications::UpdateControllerLiveMode(int32_t FirstTrack, int32_t LastTrack)
{
    Broadcast([=](TMIDIInDevice& D) { D.UpdateLiveMode(FirstTrack, LastTrack); });
}

void TControllerNotifications::UpdateControllerSongPos()
{
    Broadcast([](TMIDIInDevice& D) { D.UpdateSongPos(); });
}

void TControllerNotifications::NotifyControllersWaiting()
{
    Broadcast([](TMIDIInDevice& D) { D.WaitingForInput(); });
}

void TControllerNotifications::SendControllerText(const std::string& Text)
{
    Broadcast([&Text](TMIDIInDevice& D) { D.SendTempMsg(Text, 1000); });
}
