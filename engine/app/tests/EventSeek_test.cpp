// The seek through the engine's graph: a song whose pattern clip automates a value, jumped
// into while playing: the values are where playback would have left them, except a control
// the user moved meanwhile.
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

namespace {

int32_t ValueOf(int32_t ID) { return SetEventValue(ID, 0, EV_Read); }

struct TAutomatedSong {
    TAutomatedSong()
    {
        TCtrlRecChannel& Ctrl = E.Patterns().GetPatCtrlRecChan(1, false);
        Ctrl.AddEvent(0, GlobalSwing, 10);
        Ctrl.AddEvent(700, GlobalSwing, 60);
        Ctrl.AddEvent(0, GlobalMainPitch, 5);
        Ctrl.AddEvent(700, GlobalMainPitch, 40);
        E.Song().PatternTable[1].PatLength = 4 * 384;
        TPLEvent Clip{};
        Clip.ID = PatternItemBaseID + (1 << 16);
        Clip.NoteNum = uint16_t(LastPLTrack - 1);
        Clip.Time = 384;
        Clip.Length = 4 * 384;
        Clip.ClipStart = Clip.ClipEnd = -1;
        E.Song().SongPlaylist.InsertTimedEvent(&Clip);
        E.Play(true);
    }
    TEngineObjects E;
};

TEST(EventSeek, AJumpSetsTheValuesPlaybackWouldHaveLeft)
{
    TAutomatedSong S;
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
    S.E.Transport().SetSongPos(384 + 100, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 10) << "back before the change";
    EXPECT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    S.E.Transport().SetSongPos(100, 0);
    EXPECT_TRUE(S.E.Routine().Playback.StartedPatterns.empty()) << "before the clip nothing plays";
}

TEST(EventSeek, AControlMovedByHandKeepsItsValueUntilTheStop)
{
    TAutomatedSong S;
    SetEventValue(GlobalSwing, 30, EV_Write | EV_RecordedList);
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 30);
    EXPECT_EQ(ValueOf(GlobalMainPitch), 40) << "the untouched value follows";
    S.E.Stop();
    S.E.Play(true);
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 60) << "the stop forgets the hand";
}

TEST(EventSeek, PatternModePlaysTheCurrentPatternFromThePosition)
{
    TAutomatedSong S;
    S.E.Play(false);
    S.E.Transport().SetSongPos(800, 0);
    EXPECT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
}

// Deleting a channel starts the song's clips again where playback stands: a clip the edit took
// away stops, and the values it left stay.
TEST(EventSeek, DeletingAChannelResyncsThePlayingClips)
{
    TAutomatedSong S;
    S.E.Transport().SetSongPos(384 + 800, 0);
    ASSERT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    S.E.Song().SongPlaylist.Clear();
    InsertChannel(S.E.Rack(), InsertAtEnd, false);
    DeleteChannelAt(S.E.Rack(), S.E.Rack().ChanList.Count() - 1);
    EXPECT_TRUE(S.E.Routine().Playback.StartedPatterns.empty());
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
}

} // namespace
