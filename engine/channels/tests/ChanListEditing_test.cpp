/*
 * Checks that deleting or moving a channel rewrites every reference to the channels whose index
 * changes. An event ID holds the channel index in its upper 16 bits and the item in the lower
 * ones, so a new rack order makes stored IDs stale. SetUp fills the patterns, playlist, global
 * events, recorded notes, undo step, event values and links; each test makes one edit, and Dump
 * turns the whole state into text for comparison. Times, keys and values differ by channel, so an
 * entry can still be recognised after its ID has changed.
 */
#include "engine/channels/ChanListEditing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/channels/EventControls.h"
#include "engine/channels/tests/ChanListFixture.h"

namespace {

// The omni channel is no place in the rack, so this link must come through both edits unchanged,
// as 0FFF0007.
constexpr int32_t ChanListTestOmniLink = (OmniChannel << 16) + 7;

// Channel 2 with item 1 gives 131073, printed in hex as 00020001.
int32_t ChanListTestID(int32_t Chan, int32_t Item) { return (Chan << 16) + Item; }

std::string ChanListTestHex(int32_t ID)
{
    char B[16];
    std::snprintf(B, sizeof B, "%08X", uint32_t(ID));
    return B;
}

// Five channels A..E, A a layer of B, C and D, each with notes, automation and clips in every
// store a renumbering must reach, and controller links kept the way the link table keeps them.
class ChanListRenumbering : public ::testing::Test, public TChanListFixture {
protected:
    // The order matters: the channels must exist before events name them, and the undo step is
    // saved after the patterns and playlist are filled so that it holds copies of their events.
    void SetUp() override
    {
        AddChannels(u"ABCDE");
        Chan(0).SetType(ChanType_Layer, false);
        // LayerWithSelected takes its children from the selection. B, C and D stay selected
        // afterwards, hence their brackets in the expected names.
        for (int32_t C : {1, 2, 3})
            Chan(C).Select(true);
        Chan(0).LayerWithSelected();
        TSongState& Song = SongRig.Song;
        for (int32_t C = 0; C < 5; ++C) {
            Patterns.GetPatNoteRecChan(1, false).AddNoteEvent(C * 24, ChanListTestID(C, PianoRollItemID), 12, 60 + C, 0,
                                                             DefaultNoteLevels);
            Patterns.GetPatCtrlRecChan(1, false).AddEvent(C, ChanListTestID(C, CI_Vol), 100 + C);
            Song.SongPlaylist.AddNoteEvent(C * 96, ChanListTestID(C, 0), 96, 0, 0, DefaultNoteLevels);
        }
        Patterns.GetPatCtrlRecChan(2, false).AddEvent(0, ChanListTestID(2, CI_Pan), 1);
        Patterns.GetPatCtrlRecChan(2, false).AddEvent(0, ChanListTestID(4, CI_Pan), 2);
        // An ID outside the range of rack channels, 1342242816 in decimal. It has to survive both
        // edits as it is, like 0x20001F00 in the global events.
        Song.SongPlaylist.AddNoteEvent(480, 0x50010000, 96, 0, 0, DefaultNoteLevels);
        // Channel 7 does not exist in a rack of five. The note at 576 is missing from both
        // expected dumps: a renumbering drops references to channels that are not there.
        Song.SongPlaylist.AddNoteEvent(576, ChanListTestID(7, 0), 96, 0, 0, DefaultNoteLevels);
        Song.GlobalCtrlEvents.AddEvent(0, ChanListTestID(2, CI_Pitch), 5);
        Song.GlobalCtrlEvents.AddEvent(0, ChanListTestID(4, CI_Pitch), 6);
        Song.GlobalCtrlEvents.AddEvent(0, 0x20001F00, 1);
        Song.RecNoteEvents.AddNoteEvent(0, ChanListTestID(3, PianoRollItemID), 24, 64, 0, DefaultNoteLevels);
        Undo.SaveProjectUndo(u"Edit", UF_Notes | UF_CtrlEvents | UF_Playlist);
        Values.RecordedIDs = {ChanListTestID(2, CI_Vol), ChanListTestID(4, CI_Vol)};
        Values.LastTweakedID = ChanListTestID(3, CI_Pan);
        Values.PrevTweakedID = ChanListTestID(2, CI_Vol);
        // The maximum carries the first channel index, so 12803 found under channel 2 proves that
        // D's range moved along with its ID.
        for (int32_t C : {2, 3, 4})
            Values.RangeCache.Insert({ChanListTestID(C, CI_Vol), 0, 12800 + C, 0});
        Links = {ChanListTestID(1, CI_FXTrack), ChanListTestID(2, CI_FXTrack), ChanListTestID(4, CI_FXTrack),
                 ChanListTestOmniLink};
        // The links belong to this fixture, so it registers its own scan with the song. Without it
        // a renumbering would not reach them. Links whose ID becomes DeletedEventID are removed.
        Song.Scan.Register(ssControllerLinks, "controller links", [this](TEventFilterProc Proc) {
            std::erase_if(Links, [Proc](int32_t& ID) {
                ID = FilterStoredID(ID, Proc);
                return ID == DeletedEventID;
            });
        });
    }

    std::string Dump()
    {
        TSongState& Song = SongRig.Song;
        std::string S = "channels " + ChannelNames() + "\n";
        // Prints the index and the event ID side by side, because the two must agree after each
        // edit: index 3 goes with 00030000.
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            S += "  " + std::to_string(Chan(I).ChanIndex) + " " + ChanListTestHex(Chan(I).RECEventID);
            for (const TChannel* Child : Chan(I).LayerList)
                S += " child " + std::to_string(static_cast<const TPublicChannel*>(Child)->ChanIndex);
            S += "\n";
        }
        S += "pattern 1\n" + TUndoFixture::DumpNotes(Patterns.GetPatNoteRecChan(1, false)) +
             TUndoFixture::DumpValues(Patterns.GetPatCtrlRecChan(1, false));
        S += "pattern 2\n" + TUndoFixture::DumpValues(Patterns.GetPatCtrlRecChan(2, false));
        S += "playlist\n" + TUndoFixture::DumpNotes(Song.SongPlaylist);
        S += "global\n" + TUndoFixture::DumpValues(Song.GlobalCtrlEvents);
        S += "recorded notes\n" + TUndoFixture::DumpNotes(Song.RecNoteEvents);
        const TUndoItem& Step = *Undo.GetUndoItem(0);
        S += "undo\n" + TUndoFixture::DumpNotes(Step.NoteRecChan) + TUndoFixture::DumpValues(Step.CtrlRecChan) +
             TUndoFixture::DumpNotes(Step.PLRecChan);
        S += "recorded IDs";
        for (int32_t ID : Values.RecordedIDs)
            S += " " + ChanListTestHex(ID);
        S += "\ntweaked " + ChanListTestHex(Values.LastTweakedID) + " " + ChanListTestHex(Values.PrevTweakedID);
        S += "\nrange cache " + std::to_string(Values.RangeCache.Count());
        // The cache is asked for each possible volume ID. The count printed before it would reveal
        // an entry left under some other ID.
        for (int32_t C = 0; C < 5; ++C) {
            TEventRange R;
            if (Values.RangeCache.Find(ChanListTestID(C, CI_Vol), R))
                S += " " + ChanListTestHex(R.ID) + ".." + std::to_string(R.Max);
        }
        S += "\nlinks";
        for (int32_t ID : Links)
            S += " " + ChanListTestHex(ID);
        return S + "\n";
    }

    std::vector<int32_t> Links;
};

TEST_F(ChanListRenumbering, DeletingChannel2Of5RenumbersEveryStore)
{
    // C goes, so D moves from 3 to 2 and E from 4 to 3. D's note at 72 changes from 212992 to
    // 147456, one channel or 65536 less. C's events, recorded ID, range and link vanish, while the
    // previously tweaked control, which was C's volume, becomes 7FFFFFFF.
    DeleteChannelAt(Rack, 2);
    EXPECT_EQ(Dump(), R"(channels A[B][D]E
  0 00000000 child 1 child 2
  1 00010000
  2 00020000
  3 00030000
pattern 1
  note 0 16384 12 60
  note 24 81920 12 61
  note 72 147456 12 63
  note 96 212992 12 64
  value 0 0 100
  value 1 65536 101
  value 3 131072 103
  value 4 196608 104
pattern 2
  value 0 196609 2
playlist
  note 0 0 96 0
  note 96 65536 96 0
  note 288 131072 96 0
  note 384 196608 96 0
  note 480 1342242816 96 0
global
  value 0 196612 6
  value 0 536878848 1
recorded notes
  note 0 147456 24 64
undo
  note 0 16384 12 60
  note 24 81920 12 61
  note 72 147456 12 63
  note 96 212992 12 64
  value 0 0 100
  value 1 65536 101
  value 3 131072 103
  value 4 196608 104
  note 0 0 96 0
  note 96 65536 96 0
  note 288 131072 96 0
  note 384 196608 96 0
  note 480 1342242816 96 0
recorded IDs 00030000
tweaked 00020001 7FFFFFFF
range cache 2 00020000..12803 00030000..12804
links 00010008 00030008 0FFF0007
)");
}

TEST_F(ChanListRenumbering, MovingAChannelCarriesItsReferences)
{
    // E goes from 4 to 1, while B, C and D each move up by one. The old indexes must be mapped in
    // one go: changing 4 to 1 and then 1 to 2 would mix E's events with B's. Entries keep their
    // order, so E's link stays third and turns from 00040008 into 00010008.
    Chan(4).MoveTo(1);
    EXPECT_EQ(Dump(), R"(channels AE[B][C][D]
  0 00000000 child 2 child 3 child 4
  1 00010000
  2 00020000
  3 00030000
  4 00040000
pattern 1
  note 0 16384 12 60
  note 24 147456 12 61
  note 48 212992 12 62
  note 72 278528 12 63
  note 96 81920 12 64
  value 0 0 100
  value 1 131072 101
  value 2 196608 102
  value 3 262144 103
  value 4 65536 104
pattern 2
  value 0 196609 1
  value 0 65537 2
playlist
  note 0 0 96 0
  note 96 131072 96 0
  note 192 196608 96 0
  note 288 262144 96 0
  note 384 65536 96 0
  note 480 1342242816 96 0
global
  value 0 196612 5
  value 0 65540 6
  value 0 536878848 1
recorded notes
  note 0 278528 24 64
undo
  note 0 16384 12 60
  note 24 147456 12 61
  note 48 212992 12 62
  note 72 278528 12 63
  note 96 81920 12 64
  value 0 0 100
  value 1 131072 101
  value 2 196608 102
  value 3 262144 103
  value 4 65536 104
  note 0 0 96 0
  note 96 131072 96 0
  note 192 196608 96 0
  note 288 262144 96 0
  note 384 65536 96 0
  note 480 1342242816 96 0
recorded IDs 00030000 00010000
tweaked 00040001 00030000
range cache 3 00010000..12804 00030000..12802 00040000..12803
links 00020008 00030008 00010008 0FFF0007
)");
}

} // namespace
