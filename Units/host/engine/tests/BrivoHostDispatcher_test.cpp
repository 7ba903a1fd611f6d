// The host's dispatcher in the program's graph, asked by the recorder plugin through the raw
// dispatcher slot.
#include "Units/host/engine/tests/BrivoHostRig.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixerTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class BrivoHostDispatcher : public BrivoHostServices {};

TEST_F(BrivoHostDispatcher, TicksSplitIntoBarStepAndTick)
{
    TPublicChannel& C = RecorderChannel(1);
    // An independent split: whole bars below the time, then steps and ticks.
    auto Split = [](int64_t T) {
        const int64_t Bar = int64_t(std::floor(double(T) / 384));
        const int64_t In = T - Bar * 384;
        return std::array<int32_t, 3>{int32_t(Bar), int32_t(In / 24), int32_t(In % 24)};
    };
    for (int64_t T : {0, 384, -1, 383, -385, 100000, -384}) {
        std::array<int32_t, 3> Got{7, 7, 7};
        EXPECT_EQ(Dispatch(C, 16, Ptr(Got.data()), T), 0);
        EXPECT_EQ(Got, Split(T)) << T;
    }
    std::array<int32_t, 3> Got{};
    Dispatch(C, 16, Ptr(Got.data()), -1);
    EXPECT_EQ(Got, (std::array<int32_t, 3>{-1, 15, 23}));
}

TEST_F(BrivoHostDispatcher, SongPositionsInBeatsAndMilliseconds)
{
    TPublicChannel& C = RecorderChannel(1);
    TSongState& Song = Rig.E.Song();
    Song.StoppedPos = 96;
    const double MSPerTick = 60000 / (Song.MixTempo * Song.PPQ);
    struct TCase {
        intptr_t Index;
        double In, Out;
    };
    Song.TempoMul = 0.5;
    const TCase Cases[] = {
        {0, 0, 1.0},
        {0, Song.SamplesPerTick * 48, 1.5},  // a sample offset
        {1, 0, 96 * MSPerTick * 0.5},
        {2, 0, 96 * MSPerTick},
        {9, 123, 123},
    };
    for (const TCase& K : Cases) {
        double D = K.In;
        Dispatch(C, 36, K.Index, Ptr(&D));
        EXPECT_DOUBLE_EQ(D, K.Out) << K.Index << " " << K.In;
    }
    double D = 0;
    Dispatch(C, 36, 3, Ptr(&D));
    EXPECT_DOUBLE_EQ(D, MixSamplesToMS(double(Song.GetOutputSamplePos())));

    // The selection: start and end like the mixing position; the answer says whether there is one.
    double Range[2] = {0, 0};
    EXPECT_EQ(Dispatch(C, 38, 0, Ptr(Range)), 0);
    Links->Selection = {192, 384};
    EXPECT_EQ(Dispatch(C, 38, 0, Ptr(Range)), 1);
    EXPECT_DOUBLE_EQ(Range[0], 2.0);
    EXPECT_DOUBLE_EQ(Range[1], 4.0);
}

TEST_F(BrivoHostDispatcher, ParameterMenusMapTheirEntries)
{
    TPublicChannel& C = RecorderChannel(1);
    const int32_t Event = C.RECEventID + 0x8000 + 2;
    const int32_t OwnSDK = C.BrivoPlug->Info->SDKVersion;
    Dispatch(C, 0, 2, 3);
    C.BrivoPlug->Info->SDKVersion = 0;
    Dispatch(C, 0, 2, 3);
    C.BrivoPlug->Info->SDKVersion = OwnSDK;
    EXPECT_EQ(Links->MenuActions, (std::vector<std::pair<int32_t, int32_t>>{{Event, 3}, {Event, 8}}));
    EXPECT_EQ(Dispatch(C, 1, 2, 3), 2) << "3 is always asked as 8";
    EXPECT_EQ(Links->MenuStates.back(), (std::pair<int32_t, int32_t>{Event, 8}));

    // Entry n is the menu's item n + 5, with its state.
    auto* Entry = reinterpret_cast<TParamMenuEntry*>(Dispatch(C, 18, 2, 12));
    ASSERT_NE(Entry, nullptr);
    EXPECT_STREQ(Entry->Name, "Item R");
    EXPECT_EQ(Entry->Flags, 0);
    Entry = reinterpret_cast<TParamMenuEntry*>(Dispatch(C, 18, 2, 3));
    ASSERT_NE(Entry, nullptr);
    EXPECT_STREQ(Entry->Name, "Item I");
    EXPECT_EQ(Entry->Flags, 2);
    EXPECT_EQ(Dispatch(C, 18, 2, 15), 0);
    EXPECT_EQ(Dispatch(C, 18, 2, -1), 0);
}

TEST_F(BrivoHostDispatcher, InputsAndOutputsAreTheRoutingLists)
{
    TPluginRack& Slot = RecorderSlot(5);
    Route(3, 5, true);
    Route(4, 5, true);
    Rig.E.Mixer().Track(3).Name = u"Drums";
    EXPECT_EQ(Dispatch(Slot, 50, 0, 0), 2);
    EXPECT_EQ(Dispatch(Slot, 50, 1, 0), 1);
    TTrackNameInfo Info{};
    EXPECT_EQ(Dispatch(Slot, 51, 0, Ptr(&Info)), 1);
    EXPECT_STREQ(Info.Name, "Drums");
    EXPECT_EQ(Info.Index, 3);
    EXPECT_EQ(Dispatch(Slot, 51, 2, Ptr(&Info)), 0);
    EXPECT_EQ(Dispatch(Slot, 51, -1, Ptr(&Info)), 0);
    EXPECT_EQ(Dispatch(Slot, 52, 0, Ptr(&Info)), 1);
    EXPECT_EQ(Info.Index, 0);

    TPublicChannel& C = RecorderChannel(100);
    EXPECT_EQ(Dispatch(C, 50, 0, 0), 0);
    EXPECT_EQ(Dispatch(C, 50, 1, 0), 103);
    EXPECT_EQ(Dispatch(C, 51, 0, Ptr(&Info)), 0);
    EXPECT_EQ(Dispatch(C, 52, 3, Ptr(&Info)), 1);
    EXPECT_EQ(Info.Index, 103);
    EXPECT_EQ(Dispatch(C, 52, 4, Ptr(&Info)), 0);
}

TEST_F(BrivoHostDispatcher, HolderSettingsTextsAndUnknownIDs)
{
    TPublicChannel& C = RecorderChannel(1);
    Dispatch(C, 5, 0, 1);
    EXPECT_TRUE(C.WantMIDIIn);
    EXPECT_GE(Rig.E.Hosting().MIDIInPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 5, 0, 0);
    EXPECT_LT(Rig.E.Hosting().MIDIInPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 6, 0, 1);
    EXPECT_GE(Rig.E.Hosting().MIDITickPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 27, 0, 12);
    EXPECT_EQ(C.NumParams, 12);
    Dispatch(C, 30, 0, 256);
    EXPECT_EQ(C.Latency, 256);
    Dispatch(C, 35, 0, Ptr("Some-UID"));
    EXPECT_EQ(C.GetUID(), u"Some-UID");
    Dispatch(C, 23, 0, 0x336699);
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x336699));

    // Channel names are made unique among the channels.
    TPublicChannel& Other = RecorderChannel(2);
    Dispatch(Other, 10, 0, Ptr("Lead"));
    Dispatch(C, 10, 0, Ptr("Lead"));
    EXPECT_EQ(Other.GetValidName(0), u"Lead");
    EXPECT_NE(C.GetValidName(0), u"Lead");

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Dispatch(C, 29, 0, 0))), Utf16ToUtf8(ProgramFolder));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Dispatch(C, 61, 2, 0))), u"Info 2");
    EXPECT_NE(Dispatch(C, 24, 0, 0), 0);
    for (intptr_t ID : {39, 55, 62, -1, 1000})
        EXPECT_EQ(Dispatch(C, ID, 1, 1), 0) << ID;
    // Only the low 32 bits choose the operation.
    EXPECT_EQ(Dispatch(C, (intptr_t(1) << 32) | 27, 0, 5), 0);
    EXPECT_EQ(C.NumParams, 5);
}

TEST_F(BrivoHostDispatcher, MissingFilesAreWarnedAboutOncePerName)
{
    TPublicChannel& C = RecorderChannel(1);
    TPluginRack& Slot = RecorderSlot(2);
    const int32_t SlotColor = Slot.Color;
    TStringList& Warned = Rig.E.Hosting().MissingPluginWarnedList;
    Warned.Clear();
    for (int32_t Round = 0; Round < 2; ++Round) {
        const auto* Found = reinterpret_cast<const char*>(Dispatch(C, 7, 1, Ptr("NoSuchSynth.dll")));
        EXPECT_STREQ(Found, "");
        Dispatch(Slot, 7, 1, Ptr("NoSuchSynth.dll"));
    }
    EXPECT_EQ(Warned.Count(), 1);
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x4040B0));
    EXPECT_EQ(Slot.Color, SlotColor) << "a mixer slot keeps its colour";
    Dispatch(C, 7, 0, Ptr("OtherSynth.dll"));
    EXPECT_EQ(Warned.Count(), 1) << "without bit 0 nothing is shown";

    // Sample files missing while a project loads are listed once, by name.
    TStringList& Missing = Rig.E.Hosting().MissingPluginFileList;
    Missing.Clear();
    Dispatch(C, 14, 0, Ptr("/nowhere/Kick.wav"));
    EXPECT_EQ(Missing.Count(), 0) << "only while a project loads";
    Rig.E.Hosting().Song.Loading = true;
    Dispatch(C, 14, 0, Ptr("/nowhere/Kick.wav"));
    Dispatch(C, 14, 0, Ptr("/elsewhere/KICK.wav"));
    Dispatch(C, 14, 1, Ptr("/nowhere/Snare.wav"));
    Rig.E.Hosting().Song.Loading = false;
    EXPECT_EQ(Missing.Count(), 1);
}

TEST_F(BrivoHostDispatcher, WindowRequestsReachTheirHooks)
{
    TPublicChannel& C = RecorderChannel(1);
    Dispatch(C, 15, 1, 0);
    Dispatch(C, 15, 0, 0);
    const uint8_t SysEx[] = {3, 0, 0, 0, 0xF0, 0x7E, 0xF7, 0x55};
    Dispatch(C, 41, 2, Ptr(SysEx));
    Dispatch(C, 60, 0, Ptr("Mixdown"));
    Dispatch(C, 60, 0, 0);
    Dispatch(C, 57, 4, 9);
    const std::u16string Target = TRecordingHostLinks::Num(C.RECEventID + 0x8000);
    EXPECT_EQ(Links->Hooks, (std::vector<std::u16string>{u"database 2", u"database 1", u"sysex 2: 240 126 247",
                                                          u"render Mixdown", u"render Untitled",
                                                          u"picker 132 9 " + Target}));
}

} // namespace
