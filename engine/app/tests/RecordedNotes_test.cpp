/*
 * Checks that closing a recording gives each still-held note the length from its start to the song
 * position, at least 4 ticks, and leaves released notes alone.
 */
#include "engine/app/RecordedNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/app/EngineObjects.h"
#include "engine/channels/SongState.h"

namespace {

TEST(RecordedNotes, HeldNotesOfATakeEndAtTheCurrentTick)
{
    TEngineObjects E;
    TSongState& Song = E.Song();
    Song.SongPos = 960;
    const struct {
        // At position 960, a start of 860 gives 100; 958 gives 2, raised to 4.
        int32_t Start, Length, Closed;
    } Notes[] = {
        {960, HeldNoteLength, 4},    // started at the current tick: the minimum length
        {860, HeldNoteLength, 100},
        {958, HeldNoteLength, 4},
        {500, 48, 48},               // released already
    };
    for (const auto& N : Notes)
        Song.RecNoteEvents.AddNoteEvent(N.Start, 0x4000, N.Length, 60, 0, 0);
    CloseOpenRecordedNotes(Song);
    ASSERT_EQ(Song.RecNoteEvents.Count(), 4);
    for (int32_t I = 0; I < 4; ++I) {
        const TNoteEvent& Note = Song.RecNoteEvents.Note(I);
        // Looked up by start time, which is unique here, so the stored order doesn't matter.
        const auto* N = std::find_if(std::begin(Notes), std::end(Notes), [&](const auto& C) { return C.Start == Note.Time; });
        ASSERT_NE(N, std::end(Notes));
        EXPECT_EQ(Note.Length, N->Closed) << Note.Time;
    }
}

} // namespace
