// The upgrade filters record by record, and which of them a file's version runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/channels/NoteRecChannel.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/files/StateUpgradeFilters.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/StateStreamBuilder.h"
#include "engine/channels/LogKnob.h"

namespace {

// The track starts at bit 22 and the slot at bit 16, which leaves six bits for slots 0 to 63 and
// sixteen for the parameter. Track 2, slot 0, parameter 8000 gives 0x20801F40.
constexpr int32_t UpgradeMixerID(int32_t Track, int32_t Slot, int32_t Param) { return 0x20000000 + (Track << 22) + (Slot << 16) + Param; }
// The index fills the upper half and the parameter the lower: index 3 with parameter 274 gives
// 0x30112.
constexpr int32_t UpgradeChanID(int32_t Index, int32_t Param) { return (Index << 16) + Param; }

// One record before and after a single filter. A removed record keeps its value and only its id
// becomes -1, so the expected value is still given for it.
struct TFilterCase {
    TEventFilterProc Filter;
    int32_t ID, Value;
    int32_t ExpectedID, ExpectedValue; // -1: removed
};

// The rows mostly come in pairs on either side of a limit, so a range that is off by one fails. To
// 3.6.4, mixer track 17 moves to 65 and track 20 to 68, while 0x243FFFFF, the last id of track 16,
// and 0x25400000, the first of track 21, stay. To 8.5.0 those tracks move on by 35, from 65 to
// 100. To 3.2.2, a value of 80 becomes 256 and -81 becomes -259, a factor of 3.2 with the fraction
// dropped.
const TFilterCase FilterCases[] = {
    {UpgradeEventsTo322, UpgradeChanID(2, 3), 80, UpgradeChanID(2, 3), 256},
    {UpgradeEventsTo322, UpgradeChanID(2, 3), -81, UpgradeChanID(2, 3), -259},
    {UpgradeEventsTo322, UpgradeChanID(2, 4), 80, UpgradeChanID(2, 4), 80},
    {UpgradeEventsTo331, UpgradeChanID(1, 514), 130, UpgradeChanID(1, 514), 100},
    {UpgradeEventsTo331, UpgradeChanID(1, 515), 130, UpgradeChanID(1, 515), 130},
    {UpgradeEventsTo352, 0x400000FF, 5, 0x400000FF, 5},
    {UpgradeEventsTo352, 0x40000100, 5, -1, 5},
    {UpgradeEventsTo352, 0x40000104, 5, -1, 5},
    {UpgradeEventsTo352, 0x40000105, 5, 0x40000105, 5},
    {UpgradeEventsTo352, UpgradeChanID(3, 274), 7, UpgradeChanID(3, 2), 14},
    {UpgradeEventsTo352, UpgradeChanID(3, 275), 7, UpgradeChanID(3, 3), 14},
    {UpgradeEventsTo352, UpgradeChanID(3, 292), 7, -1, 7},
    {UpgradeEventsTo352, UpgradeChanID(3, 293), 7, -1, 7},
    {UpgradeEventsTo352, UpgradeChanID(3, 6), 48, UpgradeChanID(3, 6), 1024},
    {UpgradeEventsTo352, UpgradeChanID(3, 9), 0, UpgradeChanID(3, 9), 450},
    {UpgradeEventsTo352, UpgradeChanID(3, 9), 4, UpgradeChanID(3, 9), 450},
    {UpgradeEventsTo352, UpgradeChanID(3, 9), 48, UpgradeChanID(3, 9), 1024},
    {UpgradeEventsTo352, UpgradeChanID(3, 771), 48 * 40, UpgradeChanID(3, 771), 1447},
    {UpgradeEventsTo364, 0x30000000, 1, 0x60000000, 1},
    {UpgradeEventsTo364, 0x243FFFFF, 1, 0x243FFFFF, 1},
    {UpgradeEventsTo364, UpgradeMixerID(17, 0, 0), 1, UpgradeMixerID(65, 0, 0), 1},
    {UpgradeEventsTo364, UpgradeMixerID(20, 63, 0xFFFF), 1, UpgradeMixerID(68, 63, 0xFFFF), 1},
    {UpgradeEventsTo364, 0x25400000, 1, 0x25400000, 1},
    {UpgradeEventsTo365, UpgradeChanID(0, 8), 3, UpgradeChanID(0, 8), 4},
    {UpgradeEventsTo365, UpgradeMixerID(0, 0, 8), 3, UpgradeMixerID(0, 0, 8), 3},
    {UpgradeEventsTo535, UpgradeMixerID(2, 0, 7999), 1, UpgradeMixerID(2, 0, 7999), 1},
    {UpgradeEventsTo535, UpgradeMixerID(2, 0, 8000), 1, UpgradeMixerID(2, 0, 8065), 1},
    {UpgradeEventsTo535, UpgradeMixerID(2, 0, 8031), 1, UpgradeMixerID(2, 0, 8096), 1},
    {UpgradeEventsTo535, UpgradeMixerID(2, 0, 8032), 1, UpgradeMixerID(2, 0, 8128), 1},
    {UpgradeEventsTo535, UpgradeChanID(2, 8000), 1, UpgradeChanID(2, 8000), 1},
    {UpgradeEventsTo537, UpgradeChanID(1, 0), 128, UpgradeChanID(1, 0), 12800},
    {UpgradeEventsTo537, UpgradeChanID(1, 2), 128, UpgradeChanID(1, 2), 128},
    {UpgradeEventsTo537, UpgradeChanID(1, 17), 5, UpgradeChanID(1, 17), 500},
    {UpgradeEventsTo537, UpgradeChanID(1, 513), 5, UpgradeChanID(1, 513), 500},
    {UpgradeEventsTo537, UpgradeMixerID(4, 0, 0x1F01), 5, UpgradeMixerID(4, 0, 0x1F01), 500},
    {UpgradeEventsTo537, UpgradeMixerID(4, 0, 0x1F02), 5, UpgradeMixerID(4, 0, 0x1F02), 5},
    {UpgradeEventsTo537, UpgradeMixerID(4, 0, 8129), 5, UpgradeMixerID(4, 0, 8129), 500},
    {UpgradeEventsTo537, UpgradeMixerID(4, 0, 8130), 5, UpgradeMixerID(4, 0, 8130), 5},
    {UpgradeEventsTo537, 0x40000000, 128, 0x40000000, 12800},
    {UpgradeEventsTo537, 0x40000001, 128, 0x40000001, 128},
    {UpgradeEventsTo850, UpgradeMixerID(64, 63, 0xFFFF), 1, UpgradeMixerID(64, 63, 0xFFFF), 1},
    {UpgradeEventsTo850, UpgradeMixerID(65, 0, 0), 1, UpgradeMixerID(100, 0, 0), 1},
    {UpgradeEventsTo850, UpgradeMixerID(66, 3, 7), 1, UpgradeMixerID(101, 3, 7), 1},
    {UpgradeEventsTo850, UpgradeMixerID(68, 63, 0xFFFF), 1, UpgradeMixerID(103, 63, 0xFFFF), 1},
    {UpgradeEventsTo850, UpgradeMixerID(69, 0, 0), 1, UpgradeMixerID(69, 0, 0), 1},
    {UpgradeEventsTo850, UpgradeMixerID(0, 0, 8064), 1, UpgradeMixerID(0, 0, 8064), 1},
    {UpgradeEventsTo850, UpgradeMixerID(0, 0, 8065), 1, UpgradeMixerID(0, 0, 8100), 1},
    {UpgradeEventsTo850, UpgradeMixerID(0, 0, 8127), 1, UpgradeMixerID(0, 0, 8162), 1},
    {UpgradeEventsTo850, UpgradeMixerID(0, 0, 8128), 1, UpgradeMixerID(0, 0, 8128), 1},
    {UpgradeEventsTo1010, 0x40000005, 140, 0x40000005, 140000},
    {UpgradeEventsTo1010, 0x40000004, 140, 0x40000004, 140},
    {UpgradeEventsTo1156, UpgradeChanID(1, 8191), 1, UpgradeChanID(1, 8191), 1},
    {UpgradeEventsTo1156, UpgradeChanID(1, 8192), 1, UpgradeChanID(1, 0x8000), 1},
    {UpgradeEventsTo1156, UpgradeChanID(1, 16383), 1, UpgradeChanID(1, 0x9FFF), 1},
    {UpgradeEventsTo1156, UpgradeChanID(1, 16384), 1, UpgradeChanID(1, 16384), 1},
    {UpgradeEventsTo1156, UpgradeMixerID(3, 1, 7935), 1, UpgradeMixerID(3, 1, 7935 + 0x8000), 1},
    {UpgradeEventsTo1156, UpgradeMixerID(3, 1, 7936), 1, UpgradeMixerID(3, 1, 7936), 1},
};

} // namespace

TEST(StateUpgradeFilters, RecordInRecordOut)
{
    for (const TFilterCase& Case : FilterCases) {
        SCOPED_TRACE(testing::Message() << std::hex << Case.ID << " " << std::dec << Case.Value);
        // A filter is passed just the event, so the channel it works on is set beforehand; null
        // keeps a channel from an earlier scan from affecting these records.
        SetFilteredRecChannel(nullptr);
        TRecEvent E{96, Case.ID, Case.Value};
        Case.Filter(&E);
        EXPECT_EQ(E.Time, 96);
        EXPECT_EQ(E.ID, Case.ExpectedID);
        EXPECT_EQ(E.Value, Case.ExpectedValue);
    }
}

TEST(StateUpgradeFilters, KnobLimitsSitInsideTheCurve)
{
    // The table expects 450 for a value of 4 and 1447 for 48 * 40. The curve itself goes below the
    // one and above the other, so those rows can only pass if the filter limits its result.
    EXPECT_LT(TimeToLogKnob(4), 450);
    EXPECT_GT(TimeToLogKnob(48 * 40), 1447);
}

TEST(StateUpgradeFilters, OldCentredLevelOnlyInNoteChannels)
{
    TStateRig Rig;
    TNoteRecChannel& Notes = Rig.Patterns.GetPatNoteRecChan(1, false);
    // The top byte of the packed levels is the one under test. It is read back as FRes and must
    // come out converted, while FCut keeps its 0x80.
    Notes.AddNoteEvent(0, UpgradeChanID(0, PianoRollItemID), 24, 60, 0, 0x80000000u | DefaultNoteLevels);
    Rig.Patterns.GetPatCtrlRecChan(1, false).AddEvent(0, UpgradeChanID(0, 3), 80);
    // One scan covers both channels: the note has its level converted, and the control event has
    // its value scaled from 80 to 256 by the same filter.
    Rig.Song.Scan.ScanAllRecChannels(UpgradeEventsTo322);
    EXPECT_EQ(Notes.Note(0).Levels.FRes, ConvertOldCentered(0x80));
    EXPECT_EQ(Notes.Note(0).Levels.FCut, 0x80);
    EXPECT_EQ(Rig.Patterns.GetPatCtrlRecChan(1, false).Event(0).Value, 256);
}

TEST(StateUpgradeFilters, VersionPicksFiltersAndInitValues)
{
    // A filter runs for versions below the one it upgrades to. 5.3.4 gets both the 5.3.5 and the
    // 5.3.7 filter, 5.3.6 only the latter, and 5.3.7 neither, so its 128 is left alone instead of
    // becoming 12800.
    struct {
        int32_t Version;
        int32_t PatternValue, InitValue;
    } Cases[] = {
        {StateVersion(5, 3, 4), 12800, 12800}, // main volume x 100 in both
        {StateVersion(5, 3, 6), 12800, 12800},
        {StateVersion(5, 3, 7), 128, 128},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Version);
        TStateRig Rig;
        Rig.Patterns.GetPatCtrlRecChan(2, false).AddEvent(0, 0x40000000, 128);
        // Both events lie at time 0 and are read back by index below, which relies on equal times
        // keeping the order of insertion.
        Rig.Patterns.GetPatCtrlRecChan(2, false).AddEvent(0, UpgradeMixerID(1, 0, 8000), 7);
        std::vector<TRecEvent> Init{{0, 0x40000000, 128}, {0, 0x40000100, 1}};
        RunUpgradeFilters(Case.Version, StateVersion(3, 2, 2), StateVersion(11, 5, 6), Rig.Song.Scan, Init);
        const TCtrlRecChannel& Ctrl = Rig.Patterns.GetPatCtrlRecChan(2, false);
        EXPECT_EQ(Ctrl.Event(0).Value, Case.PatternValue);
        // Two moves follow each other for 5.3.4: parameter 8000 goes to 8065 on the way to 5.3.5
        // and to 8100 on the way to 8.5.0. From 5.3.6 on the first is skipped, and the second
        // leaves 8000 where it is because it moves 8065 to 8127 only.
        EXPECT_EQ(Ctrl.Event(1).ID, UpgradeMixerID(1, 0, Case.Version < StateVersion(5, 3, 5) ? 8100 : 8000));
        // The 3.5.2 removal is not one of the initial values' filters.
        ASSERT_EQ(Init.size(), 2u);
        EXPECT_EQ(Init[0].Value, Case.InitValue);
    }
}

// The scan of an old project works out each id's upgrade once per channel: it must leave every
// record as the filters in turn do, with more ids in a channel than it keeps worked out.
TEST(StateUpgradeFilters, OneScanMatchesTheFiltersInTurn)
{
    // Gives a rig the same records each time it is called, so that the two rigs can differ only by
    // how they were upgraded. Each id of the table goes into a control channel and a note channel,
    // at a time of its own.
    const auto Fill = [](TStateRig& Rig) {
        TCtrlRecChannel& Ctrl = Rig.Patterns.GetPatCtrlRecChan(1, false);
        Ctrl.CanClean = false; // thinning between filters could merge what the table keeps apart
        TNoteRecChannel& Notes = Rig.Patterns.GetPatNoteRecChan(1, false);
        int32_t T = 0;
        // The second round repeats each id with a value one higher. An upgrade kept per id must
        // therefore be applied afresh to each value; reusing the first result would show up.
        for (int32_t Round = 0; Round < 2; ++Round)
            for (const TFilterCase& Case : FilterCases) {
                // Each note's last level byte differs, for the old centred levels.
                const uint32_t Levels = (uint32_t(T * 7) << 24) | (DefaultNoteLevels & 0xFFFFFFu);
                Ctrl.AddEvent(T, Case.ID, Case.Value + Round);
                Notes.AddNoteEvent(T, Case.ID, 24, 60, 0, Levels);
                ++T;
            }
    };
    TStateRig OneScan, InTurn;
    Fill(OneScan);
    Fill(InTurn);
    std::vector<TRecEvent> Init;
    RunUpgradeFilters(StateVersion(3, 0, 0), StateVersion(3, 2, 2), StateVersion(11, 5, 6), OneScan.Song.Scan, Init);
    // The table is walked in its own order, because one filter's output can be the next one's
    // input, as with 8000 to 8065 to 8100.
    for (const TUpgradeFilter& F : UpgradeFilters)
        InTurn.Song.Scan.ScanAllRecChannels(F.Filter);
    // Some filters remove records, and two empty channels would compare equal without proving
    // anything.
    for (TStateRig* Rig : {&OneScan, &InTurn})
        ASSERT_GT(Rig->Patterns.GetPatNoteRecChan(1, false).Count(), 0);
    const auto Bytes = [](const TRecChannel& C) {
        // Copies the event buffer as raw bytes, so the comparison takes in every field of the
        // records and not just ids and values.
        return std::vector<uint8_t>(C.EventList(), C.EventList() + C.BufferSize());
    };
    EXPECT_EQ(Bytes(OneScan.Patterns.GetPatCtrlRecChan(1, false)), Bytes(InTurn.Patterns.GetPatCtrlRecChan(1, false)));
    EXPECT_EQ(Bytes(OneScan.Patterns.GetPatNoteRecChan(1, false)), Bytes(InTurn.Patterns.GetPatNoteRecChan(1, false)));
}

TEST(StateUpgradeFilters, RangeLimitsTheFilters)
{
    TStateRig Rig;
    Rig.Patterns.GetPatCtrlRecChan(1, false).AddEvent(0, 0x40000005, 140);
    std::vector<TRecEvent> Init;
    // The last two versions bound the filters that may run. With the upper one at 8.5.0 the 10.1.0
    // filter is left out, although a 3.0.0 file would need it.
    RunUpgradeFilters(StateVersion(3, 0, 0), StateVersion(3, 2, 2), StateVersion(8, 5, 0), Rig.Song.Scan, Init);
    EXPECT_EQ(Rig.Patterns.GetPatCtrlRecChan(1, false).Event(0).Value, 140);
    // Both bounds are 10.1.0 and the filter still runs, so the range includes its ends. It works
    // on the record the first call left at 140, and 140 * 1000 gives 140000.
    RunUpgradeFilters(StateVersion(3, 0, 0), StateVersion(10, 1, 0), StateVersion(10, 1, 0), Rig.Song.Scan, Init);
    EXPECT_EQ(Rig.Patterns.GetPatCtrlRecChan(1, false).Event(0).Value, 140000);
}

TEST(StateUpgradeFilters, PlaylistItemsChangeIdsButKeepTheirLengths)
{
    TStateRig Rig;
    TPLRecChannel& Playlist = Rig.Song.SongPlaylist;
    // The first id is a channel's parameter 0, whose value the 5.3.7 filter multiplies by 100.
    // Were an item's length taken for a value, 384 would become 38400.
    for (int32_t ID : {UpgradeChanID(0, 0), 0x30000000}) {
        TPLEvent Item{};
        Item.ID = ID;
        Playlist.InitEvent(&Item);
        Item.Length = 384;
        Playlist.InsertTimedEvent(&Item);
    }
    Rig.Song.Scan.ScanAllRecChannels(UpgradeEventsTo537);
    Rig.Song.Scan.ScanAllRecChannels(UpgradeEventsTo364);
    ASSERT_EQ(Playlist.Count(), 2);
    std::vector<int32_t> IDs;
    for (int32_t I = 0; I < 2; ++I) {
        EXPECT_EQ(Playlist.PLEvent(I).Length, 384);
        IDs.push_back(Playlist.PLEvent(I).ID);
    }
    // The upgrade of an id may change where its item stands among items of equal time, so the
    // order is taken out of the comparison.
    std::sort(IDs.begin(), IDs.end());
    EXPECT_EQ(IDs, (std::vector<int32_t>{UpgradeChanID(0, 0), 0x60000000}));
}

TEST(StateUpgradeFilters, MixerTrackStateInitValues)
{
    // Here 5.3.4 ends at parameter 8065 and not at the 8100 that pattern events reach: the initial
    // value has had the 5.3.5 move and the scaling from 5 to 500, but no move to 8100.
    struct {
        const char* Version;
        int32_t Param, Value;
    } Cases[] = {{"5.3.4", 8065, 500}, {"5.3.6", 8000, 500}, {"5.3.7", 8000, 5}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Version);
        TStateRig Rig;
        TStateStreamBuilder B(Case.Version, sfFXTrack);
        // Each initial value is three int32s in the order of a record: time, id, value. The id
        // names track 0 and the target below is track 7, so the loader has to carry the value over
        // to the track it loads into.
        B.Data(ID_InitCtrlValues, LE32s({0, UpgradeMixerID(0, 2, 8000), 5}));
        ASSERT_EQ(Rig.Load(B.Bytes(), sfFXTrack, {nullptr, nullptr, nullptr, 7}), StateLoadOK);
        EXPECT_EQ(StateSetEventValue(UpgradeMixerID(7, 2, Case.Param), 0, EV_Read), Case.Value);
    }
}
