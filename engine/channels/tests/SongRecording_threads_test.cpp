#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/channels/tests/UndoFixture.h"
#include "testing/RealtimeTrap.h"

namespace {

// The mix routine reads the pattern under the mixer lock while takes merge and are undone and
// redone: it only ever sees whole takes of three notes.
TEST(SongRecordingThreads, TheMixRoutineNeverSeesHalfATake)
{
    TRecordFixture F;
    F.Recording.Switches.BlendRecording = true;
    TNoteRecChannel& Pattern = F.CurNotes();
    std::atomic<bool> Stop{false};
    std::atomic<int32_t> Reads{0}, Torn{0};
    std::thread Audio([&] {
        vntest::AudioThreadScope Scope;
        while (!Stop.load()) {
            F.SongRig.Mix.EnterMixLock();
            if (Pattern.Count() % 3 != 0)
                Torn.fetch_add(1);
            F.SongRig.Mix.LeaveMixLock();
            Reads.fetch_add(1);
        }
    });
    constexpr int32_t Takes = 150;
    for (int32_t T = 0; T < Takes; ++T) {
        for (int32_t N = 0; N < 3; ++N) {
            TPICriticalSectionLock Lock(F.Song().NotesLock);
            F.Song().RecNoteEvents.AddNoteEvent(T * 96 + N * 24, PianoRollItemID, 24, 60 + N, 0, DefaultNoteLevels);
        }
        F.Recording.MergeRecordedEvents();
        if (T % 5 == 0) {
            F.Undo.UndoToggle();
            F.Undo.UndoToggle();
        }
    }
    while (Reads.load() < 100)
        std::this_thread::yield();
    Stop = true;
    Audio.join();
    EXPECT_EQ(Torn.load(), 0);
    EXPECT_EQ(Pattern.Count(), 3 * Takes);
}

} // namespace
