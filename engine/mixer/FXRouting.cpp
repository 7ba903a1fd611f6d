// Sends: setting one, what follows a change, direct device inputs and outputs, and the default
// routing of a cleared project.
#include "engine/mixer/MixerTracks.h"

#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

namespace {

constexpr int32_t ProjectResetEQFreqs[FXEQBandCount] = {5777, 33145, 55825};  // 90, 1500, 8000 Hz

// Shows the busy cursor for the lifetime of the object, so that every way out of the scope
// switches it off.
class TBusyCursor {
public:
    explicit TBusyCursor(TPluginLinks& Links) : FLinks(Links) { FLinks.SetBusyCursor(true); }
    ~TBusyCursor() { FLinks.SetBusyCursor(false); }

private:
    TPluginLinks& FLinks;
};

} // namespace

// Gives -1 when the send is refused, otherwise its new state as 1 or 0. The check comes first even
// when the send is to be switched off.
int32_t TMixerTracks::SetRouteTo(int32_t TrackNum, int32_t DestTrackNum, int32_t Value)
{
    if (!CanRouteFXTrack(TrackNum, DestTrackNum))
        return -1;
    TFXRouteSend& Send = Track(TrackNum).RouteSends[size_t(DestTrackNum)];
    // A negative Value toggles. Otherwise bit 0 is the new state and bit 1 holds back the
    // follow-up, so 3 means on, with the caller running AfterRouteChange once after a batch.
    Send.Active = Value < 0 ? !Send.Active : (Value & 1) != 0;
    if (Value < 0 || (Value & 2) == 0)
        AfterRouteChange();
    return Send.Active ? 1 : 0;
}

void TMixerTracks::AfterRouteChange()
{
    ApplyFXTrackIOChanges();
    Links.RefreshStrip(CurrentFXTrack);
    Links.RefreshMixerControls();
    Links.RepaintCables();
    Hosting.Posts.SetProjectChanged();
    Links.TracksChangedOnControllers();
}

// Compares each track's device channels with the ones last applied. A difference reacquires the
// audio device; without one only the mixer routing is reset.
void TMixerTracks::ApplyFXTrackIOChanges()
{
    TBusyCursor Busy(Hosting.Links);
    bool Changed = false;
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrack& Tr = Track(T);
        // The loop doesn't stop at the first difference, because all the old numbers must be
        // brought up to date or the next call would reacquire again.
        if (Tr.OutputChanNum != Tr.OldOutputChanNum || Tr.InputChanNum != Tr.OldInputChanNum) {
            Tr.OldOutputChanNum = Tr.OutputChanNum;
            Tr.OldInputChanNum = Tr.InputChanNum;
            Changed = true;
        }
    }
    if (Changed)
        Links.ReacquireAudioDevice();
    else
        ResetMixerRouting();
    Hosting.Posts.PostVisualUpdate(18);
}

void TMixerTracks::SwitchOffSends(int32_t Index, int32_t LastDest)
{
    for (int32_t D = 0; D <= LastDest; ++D)
        Track(Index).RouteSends[size_t(D)].Active = false;
}

// Leaves a track sending to the master only, and the current-track view sending nowhere.
void TMixerTracks::SetDefaultRouting(int32_t Index)
{
    TFXTrack& T = Track(Index);
    for (int32_t D = 0; D < FXTrackCount; ++D) {
        T.RouteSends[size_t(D)].Vol_I = D < CurrentFXTrackView ? FXUnityLevel : 0;
        T.RouteSends[size_t(D)].Active = D == MasterFXTrack && Index != CurrentFXTrackView;
    }
    // The first pass sets the master send without asking whether it is allowed, even for the
    // master itself; refused ones go off again here.
    for (int32_t D = 0; D < FXTrackCount; ++D)
        if (T.RouteSends[size_t(D)].Active && !CanRouteFXTrack(Index, D))
            T.RouteSends[size_t(D)].Active = false;
    // A plugin output device gets each track on the output of its own number; with other devices
    // the master has output 0 and the rest none (-1).
    T.OutputChanNum = Links.OutputDeviceKind() == PluginOutputDevice ? Index : Index == MasterFXTrack ? 0 : -1;
    T.InputChanNum = -1;
}

void TMixerTracks::ResetFXTracks()
{
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        for (int32_t S = 0; S < FXSlotCount; ++S) {
            SetFXEventValue(*this, FXEventID(I, S, FXItemSlotEnable), 1);
            SetFXEventValue(*this, FXEventID(I, S, FXItemSlotMixLevel), FXUnityLevel);
        }
        SetFXEventValue(*this, FXEventID(I, 0, FXItemVol), FXUnityLevel);
        SetFXEventValue(*this, FXEventID(I, 0, FXItemPan), 0);
        SetFXEventValue(*this, FXEventID(I, 0, FXItemStereoSep), 0);
        for (int32_t B = 0; B < FXEQBandCount; ++B) {
            // Each band has three values whose event IDs lie 8 apart: band 1 uses FXItemEQ + 1, +
            // 9 and + 17.
            SetFXEventValue(*this, FXEventID(I, 0, FXItemEQ + B), 0);
            SetFXEventValue(*this, FXEventID(I, 0, FXItemEQ + 8 + B), ProjectResetEQFreqs[B]);
            SetFXEventValue(*this, FXEventID(I, 0, FXItemEQ + 16 + B), 17500);
        }
        ResetFXTrack(I);
        SetDefaultRouting(I);
    }
    Links.UpdateFXTrackDelays();
    // Rebuilt once, after all tracks have their default sends.
    RebuildMixerRouting();
    RefreshRouteTables();
}
