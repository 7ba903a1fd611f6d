/*
 * Checks that changing a song's PPQ rescales the times stored in it. The table test sets the old
 * PPQ, has Place store one event of the case's kind, sets the new PPQ, and ReadBack fetches the
 * same event through the pointers Place returned. Two more tests cover notes laid end to end and
 * PPQ values that must leave the events alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/channels/tests/PPQRescaleGoldens.h"
#include "engine/channels/tests/SongStateFixture.h"

namespace {

// One stored event of the case's kind in the song: where it lives and how to read it back.
struct TPlaced {
    TRecChannel* Channel = nullptr; // nullptr: a marker
    const TTimeMarkerChan* Markers = nullptr;
};

constexpr int32_t PPQPattern = 7;

// The returned pointers lead into Song, so they hold only while the song lives and the pattern
// keeps the channel made here.
TPlaced Place(TSongState& Song, const TPPQRescaleCase& C)
{
    const TPPQRescaleTimes& B = C.Before;
    switch (C.Kind) {
    case pkCtrl:
        Song.GlobalCtrlEvents.AddEventAtTime(B.Time, C.ID, 5);
        return {&Song.GlobalCtrlEvents};
    case pkPatternCtrl: {
        auto& Channel = Song.PatternTable[PPQPattern].CtrlRecChan;
        Channel = std::make_unique<TCtrlRecChannel>();
        Channel->AddEventAtTime(B.Time, C.ID, 5);
        return {Channel.get()};
    }
    case pkNote:
    case pkScoreLog:
    case pkPatternNote: {
        auto& PatternNotes = Song.PatternTable[PPQPattern].NoteRecChan;
        // Made for all three note kinds, because the choice below dereferences it for
        // pkPatternNote. For the other two it stays empty.
        PatternNotes = std::make_unique<TNoteRecChannel>();
        TNoteRecChannel& Channel = C.Kind == pkNote       ? Song.RecNoteEvents
                                   : C.Kind == pkScoreLog ? Song.ScoreLogNotes
                                                          : *PatternNotes;
        Channel.AddNoteEvent(B.Time, C.ID, B.Length, 60, 0, DefaultNoteLevels);
        return {&Channel};
    }
    case pkPatternItem:
    case pkChannelClip: {
        TPLEvent E{};
        Song.SongPlaylist.InitEvent(&E);
        E.Time = B.Time;
        E.ID = C.ID;
        E.Length = B.Length;
        E.ClipStart = B.ClipStart;
        E.ClipEnd = B.ClipEnd;
        Song.SongPlaylist.InsertTimedEvent(&E);
        return {&Song.SongPlaylist};
    }
    case pkMarker:
    case pkPatternMarker: {
        TTimeMarkerChan& Markers =
            C.Kind == pkMarker ? Song.SongMarkers : Song.PatternTable[PPQPattern].TimeMarkerChan;
        Markers.AddMarker(B.Time, u"", 0);
        return {nullptr, &Markers};
    }
    }
    return {};
}

TPPQRescaleTimes ReadBack(const TPPQRescaleCase& C, const TPlaced& P)
{
    // A marker has only a time. The other fields come back as 0, so a marker case must expect 0 in
    // them.
    if (!P.Channel)
        return {P.Markers->Markers.at(0).Time, 0, 0, 0};
    EXPECT_EQ(P.Channel->Count(), 1);
    // The event size tells which type the untyped record has, and so which cast fits it. What is
    // neither a TRecEvent nor a TNoteEvent is read as a playlist item.
    if (P.Channel->EventSize() == int32_t(sizeof(TRecEvent)))
        return {RecordTime(P.Channel->Events(0)), 0, 0, 0};
    if (P.Channel->EventSize() == int32_t(sizeof(TNoteEvent))) {
        const auto& N = *static_cast<const TNoteEvent*>(P.Channel->Events(0));
        return {N.Time, N.Length, 0, 0};
    }
    const auto& E = *static_cast<const TPLEvent*>(P.Channel->Events(0));
    EXPECT_EQ(E.ID, C.ID);
    return {E.Time, E.Length, E.ClipStart, E.ClipEnd};
}

TEST(PPQRescale, StoredTimesFollowThePPQ)
{
    for (const TPPQRescaleCase& C : PPQRescaleGoldens) {
        SCOPED_TRACE(::testing::Message() << "kind " << C.Kind << ", " << C.OldPPQ << " -> " << C.NewPPQ
                                          << ", time " << C.Before.Time);
        TSongFixture F;
        // Set before the event is placed, so that the Before times are already in old PPQ units
        // and are rescaled once.
        ASSERT_TRUE(F.Song.SetProjectPPQ(C.OldPPQ));
        const TPlaced P = Place(F.Song, C);
        ASSERT_TRUE(F.Song.SetProjectPPQ(C.NewPPQ));
        const TPPQRescaleTimes A = ReadBack(C, P);
        EXPECT_EQ(A.Time, C.After.Time);
        EXPECT_EQ(A.Length, C.After.Length);
        EXPECT_EQ(A.ClipStart, C.After.ClipStart);
        EXPECT_EQ(A.ClipEnd, C.After.ClipEnd);
    }
}

TEST(PPQRescale, AdjacentNotesStayAdjacent)
{
    TSongFixture F;
    // Ten notes of 3 ticks at 0, 3, 6 and so on to 27. Half the PPQ makes each length 1.5 ticks,
    // so lengths rounded on their own to 2 would add up to 20 ticks where the starts span 15, and
    // neighbours would overlap.
    for (int32_t T = 0; T < 30; T += 3)
        F.Song.RecNoteEvents.AddNoteEvent(T, 0x34000, 3, 60, 0, DefaultNoteLevels);
    ASSERT_TRUE(F.Song.SetProjectPPQ(48));
    const TNoteRecChannel& Notes = F.Song.RecNoteEvents;
    ASSERT_EQ(Notes.Count(), 10);
    for (int32_t I = 1; I < Notes.Count(); ++I)
        EXPECT_EQ(Notes.Note(I - 1).Time + Notes.Note(I - 1).Length, Notes.Note(I).Time) << I;
}

TEST(PPQRescale, RefusedOrUnchangedPPQRescalesNothing)
{
    // 96 is the PPQ a fresh song already has, so it is accepted without any change. 0 and 3 are
    // refused, and a refusal must not leave the events half rescaled.
    for (int32_t PPQ : {96, 0, 3}) {
        SCOPED_TRACE(PPQ);
        TSongFixture F;
        F.Song.RecNoteEvents.AddNoteEvent(7, 0x34000, 5, 60, 0, DefaultNoteLevels);
        F.Song.SongMarkers.AddMarker(9, u"", 0);
        EXPECT_EQ(F.Song.SetProjectPPQ(PPQ), PPQ == 96);
        EXPECT_EQ(F.Song.RecNoteEvents.Note(0).Time, 7);
        EXPECT_EQ(F.Song.RecNoteEvents.Note(0).Length, 5);
        EXPECT_EQ(F.Song.SongMarkers.Markers[0].Time, 9);
    }
}

} // namespace
