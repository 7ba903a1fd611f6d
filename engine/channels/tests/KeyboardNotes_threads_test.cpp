/*
 * Two threads each play 300 note-on and note-off pairs on one channel while the test thread ticks
 * the voices, and in the end no note may be left queued or playing.
 */
#include "NoteRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Plugins play notes from their own threads while the mix routine drains the queue.
TEST(KeyboardNotesThreads, NoteOnFromTwoThreadsWhileTheEngineDrains)
{
    TNoteRig Rig;
    TPublicChannel& C = Rig.C;
    std::atomic<int32_t> Running{2};
    auto Play = [&](int32_t Note) {
        for (int32_t I = 0; I < 300; ++I) {
            NoteOn(Rig.Engine(), C, Note, DefaultNoteLevels, -1, 0);
            NoteOff_String(Rig.Engine(), C, Note, 64, -1);
        }
        --Running;
    };
    std::thread A(Play, 60), B(Play, 72);
    int32_t MaxVoices = 0;
    while (Running.load() > 0) {
        // Scoped to one pass, so the lock is free between ticks.
        TPICriticalSectionLock Lock(Rig.Voices.Mix().MixLock);
        Rig.Voices.Tick();
        MaxVoices = std::max(MaxVoices, Rig.VoiceCount());
    }
    A.join();
    B.join();
    TPICriticalSectionLock Lock(Rig.Voices.Mix().MixLock);
    // The limit of 400 ticks turns a hanging note into a failed check instead of an endless loop.
    for (int32_t I = 0; I < 400 && (Rig.QueueCount() > 0 || Rig.VoiceCount() > 0); ++I)
        Rig.Voices.Tick();
    EXPECT_EQ(Rig.QueueCount(), 0);
    EXPECT_EQ(Rig.PlayingVoices(), 0);  // every note-off found its note
}

} // namespace
