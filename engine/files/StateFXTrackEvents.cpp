/*
 * Writes a mixer track as a run of events and reads such a run back one event per call. The events
 * carry no track number: the reader keeps it in C.CurFXTrack, and the output event, which ends a
 * track's run in a project, moves it on. Levels, equalizer and send values are not among the
 * track's events; the writer fetches them through StateSetEventValue and adds them to InitValues.
 * For a mixer-track state, the last function moves those values to the target track and applies
 * them.
 */
#include "engine/files/StateFXTrackEvents.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "engine/channels/CtrlRecChannel.h"
#include "engine/files/StateChannelEventIDs.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateUpgradeFilters.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

namespace {

constexpr int32_t TrackLevelItems[] = {FXItemVol, FXItemPan, FXItemStereoSep};
constexpr int32_t EQParamCount = 3, EQParamStride = 8; // level, frequency, width
constexpr int32_t OldColorBrighten = 36;
constexpr int32_t OldOutputBase = 65;
constexpr int32_t InitValueFlags = EV_Write | EV_UpdateControl;

// Every id of a track is stored once: appended, without the search for one to replace.
void StoreInitValue(TCtrlRecChannel& InitValues, int32_t ID)
{
    InitValues.AddEvent(0, ID, StateSetEventValue(ID, 0, EV_Read));
}

// Applies a single event to a single track. Value is copied from the stream on construction, so
// each event needs a new reader object.
class TFXTrackEventReader {
public:
    TFXTrackEventReader(TStateReadContext& C, TFXTrack& T)
        : C(C), T(T), R(C.Reader), Value(int32_t(R.ItemData)), Version(C.Version())
    {
    }

    TEventResult Read()
    {
        switch (R.ItemID) {
        case ID_FXTrackColor: ReadColor(); break;
        case ID_FXTrackIcon: T.IconIndex = Value; break;
        case ID_FXTrackName: T.Name = R.ReadString(); break;
        case ID_FXTrackParams:
            if (!DecodeFXTrackParams(R.ItemPtr(), R.ItemSize, C.Reader.Format == sfFXTrack, T))
                return TEventResult::BadSize;
            break;
        case ID_FXRouting: DecodeFXRouting(R.ItemPtr(), R.ItemSize, Version, T); break;
        case ID_FXTrackInput: T.InputChanNum = Value; break;
        case ID_FXTrackFlagsOld: DecodeFXTrackFlagsOld(Value, T); break;
        }
        return TEventResult::Done;
    }

    // Turns the output numbers of older files into today's. Before 3.6.3, 3 becomes 68 and then 3
    // again, so it stays an output. From 3.6.3 until 5.3.5, 67 gives output 2, while 3 switches on
    // the route to track 3 and leaves the output at -1.
    void ReadOutput()
    {
        int32_t V = Value;
        if (Version < StateVersion(3, 6, 3) && V >= 0)
            V = Wrapped(int64_t(V) + OldOutputBase);
        // An old master track with -1 is raised to 65 here, which the step below turns into output
        // 0.
        if (Version < StateVersion(3, 6, 3) && C.CurFXTrack == MasterFXTrack)
            V = std::max(V, OldOutputBase);
        if (Version < StateVersion(5, 3, 5) && V >= 0) {
            // Old outputs to a track were routes.
            T.RouteSends[0].Active = false;
            // Route 0 was cleared just before, so a value of 0 switches it on again; the other
            // order would lose it.
            if (V < OldOutputBase) {
                T.RouteSends[size_t(V)].Active = true;
                V = -1;
            } else {
                V = std::max(V - OldOutputBase, 0);
            }
        }
        T.OutputChanNum = std::max(V, -1);
    }

private:
    void ReadColor()
    {
        // Before 4.0.1 the file's colour is dropped for the default. Such a file passes the second
        // test too, so the default is brightened as well.
        int32_t Color = Value;
        if (Version < StateVersion(4, 0, 1))
            Color = DefaultFXTrackColor;
        if (Version < StateVersion(11, 5, 9))
            Color = int32_t(BrightenColor(uint32_t(Color), OldColorBrighten));
        T.Color = Color;
    }

    TStateReadContext& C;
    TFXTrack& T;
    TStreamFrameReader& R;
    const int32_t Value;
    const int32_t Version;
};

// The two jumps chain, so their order matters: in a file before 3.6.4, track 16 steps to 17, then
// 65, then 100. From 3.6.4 until 8.5.0 only the second applies, and 64 is followed by 100.
int32_t NextFXTrack(int32_t Track, int32_t Version)
{
    ++Track;
    if (Version < StateVersion(3, 6, 4) && Track == 17)
        Track = 65;
    if (Version < StateVersion(8, 5, 0) && Track == 65)
        Track = 100;
    return Track;
}

} // namespace

int32_t WriteStateFXTrackEvents(TStreamFrameWriter& W, TPluginHosting& Hosting, int32_t Track, bool Project,
                                TCtrlRecChannel& InitValues, TStateEngineEvents& Engine)
{
    const TFXTrack& T = Hosting.FXTracks[Track];
    int32_t Result = 0;
    if (T.Color != DefaultFXTrackColor)
        W.StoreInt(ID_FXTrackColor, T.Color);
    if (T.IconIndex > 0)
        W.StoreWord(ID_FXTrackIcon, uint16_t(T.IconIndex));
    if (!T.Name.empty())
        W.StoreString(ID_FXTrackName, T.Name);
    const auto Params = EncodeFXTrackParams(T);
    W.StoreBuffer(ID_FXTrackParams, Params.data(), FXTrackParamsSize);
    for (int32_t Slot = 0; Slot < FXSlotCount; ++Slot) {
        // A plugin that fails to save does not stop the track: writing goes on and the last
        // nonzero code is returned. Slots without a plugin still store their enable and mix values
        // below.
        if (TPluginRack* Plugin = T.PluginsT[Slot]; Plugin && Plugin->PluginType >= 0)
            if (const int32_t Saved = Engine.WritePluginEvents(W, Plugin); Saved != 0)
                Result = Saved;
        StoreInitValue(InitValues, FXEventID(Track, Slot, FXItemSlotEnable));
        StoreInitValue(InitValues, FXEventID(Track, Slot, FXItemSlotMixLevel));
    }
    for (int32_t Item : TrackLevelItems)
        StoreInitValue(InitValues, FXEventID(Track, 0, Item));
    // Parameters lie 8 ids apart with the bands counted inside each: the frequency (J = 1) of band
    // 2 is FXItemEQ + 10.
    for (int32_t J = 0; J < EQParamCount; ++J)
        for (int32_t K = 0; K < FXEQBandCount; ++K)
            StoreInitValue(InitValues, FXEventID(Track, 0, FXItemEQ + EQParamStride * J + K));
    if (!Project)
        return Result;
    // Sends at unity are left out, so a missing send value stands for FXUnityLevel.
    for (int32_t J = 0; J < FXTrackCount; ++J)
        if (T.RouteSends[size_t(J)].Vol_I != FXUnityLevel)
            StoreInitValue(InitValues, FXEventID(Track, 0, FXItemSend + J));
    const auto Routing = EncodeFXRouting(T);
    W.StoreBuffer(ID_FXRouting, Routing.data(), FXRoutingSize);
    W.StoreInt(ID_FXTrackInput, T.InputChanNum);
    // Must stay the last event of the track, since reading it makes the following events belong to
    // the next one.
    W.StoreInt(ID_FXTrackOutput, T.OutputChanNum);
    return Result;
}

bool IsFXTrackEventID(int32_t ID)
{
    switch (ID) {
    case ID_FXTrackColor: case ID_FXTrackIcon: case ID_FXTrackName: case ID_FXTrackParams: case ID_FXRouting:
    case ID_FXTrackInput: case ID_FXTrackOutput: case ID_FXTrackFlagsOld:
        return true;
    default:
        return false;
    }
}

TEventResult ReadFXTrackEvent(TStateReadContext& C, TPluginHosting& Hosting)
{
    // The output's event moves on to the next track, which old files may number past the table.
    const bool Valid = C.CurFXTrack >= 0 && C.CurFXTrack < FXTrackCount;
    TEventResult Result = TEventResult::Done;
    if (Valid) {
        TFXTrackEventReader Reader(C, Hosting.FXTracks[C.CurFXTrack]);
        if (C.Reader.ItemID == ID_FXTrackOutput)
            Reader.ReadOutput();
        else
            Result = Reader.Read();
    }
    // Also done when the track number is outside the table: that track's events are skipped, but
    // the count must keep going.
    if (C.Reader.ItemID == ID_FXTrackOutput)
        C.CurFXTrack = NextFXTrack(C.CurFXTrack, C.Version());
    return Result;
}

void ApplyFXTrackStateInitValues(TStateReadContext& C)
{
    UpgradeInitValues(C.Version(), StateVersion(5, 3, 5), StateVersion(5, 3, 7), C.InitValues);
    // Ids wrap as 32-bit words: a file's id may lie anywhere.
    const uint32_t Base = uint32_t(MixerEventIDBase);
    for (const TRecEvent& E : C.InitValues) {
        // Above the base, an id holds the item in its low 16 bits, the slot in the next 6 and the
        // track above them. Only the track is replaced: track 2, slot 3 has the upper part 131,
        // and for target track 5 it becomes 323. The low word is taken without subtracting the
        // base, which relies on the base having its low 16 bits zero.
        const uint32_t Slot = ((uint32_t(E.ID) - Base) >> 16) & 63;
        const uint32_t ID = (((uint32_t(C.Target.FXTrack) << 6) | Slot) << 16) + (uint32_t(E.ID) & 0xFFFF) + Base;
        StateSetEventValue(int32_t(ID), E.Value, InitValueFlags);
    }
}
