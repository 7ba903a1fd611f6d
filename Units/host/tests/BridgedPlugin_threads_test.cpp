// A bridged instrument played from the GUI thread while an audio thread of its own processes it
// under the real-time trap: the notes cross through the event buffer and come back as sound.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/tests/BridgedPluginKit.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

using namespace vntest;

TEST(BridgedPluginThreads, NotesAddedOnTheGUIThreadSoundInTheAudioThreadsBlocks)
{
    TUseBridgeFolder Folder;
    // Long enough that a busy machine does not turn a late block into a stall, which the last
    // check would count.
    TScopedOverride<uint32_t> Deadline{BridgedProcessDeadline, 5000};
    TBridgedHost Host;
    TBridgedPlugin Synth(&Host, TestVSTInfo("Synth"), BridgedBlockProps());
    ASSERT_TRUE(Synth.IsValid);
    ASSERT_EQ(Synth.NumOutputChannels, 2);
    Synth.SetActive(true);

    std::atomic<bool> Stop{false};
    std::atomic<int> Blocks{0}, Sounding{0};
    std::thread Audio([&] {
        // Allocated before the trap is set and, being declared first, freed after it is lifted.
        std::vector<float> L(BridgedBlock), R(BridgedBlock);
        float* Outputs[2] = {L.data(), R.data()};
        AudioThreadScope Trapped;
        while (!Stop) {
            Synth.ProcessSeparated(nullptr, Outputs, BridgedBlock);
            ++Blocks;
            // Counts a block once, at its first nonzero sample in the left channel.
            for (const float S : L)
                if (S != 0.0f) {
                    ++Sounding;
                    break;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int64_t Note = 0; Note < 100; ++Note) {
        Synth.ProcessNoteOn(0, Note, 69, 69, 100, 0, 0, nfIsRealtime, 0, nullptr);
        PumpUntil([] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Synth.ProcessNoteOff(0, Note, 69, 0, 0, nfIsRealtime, 0);
    }
    // This note gets no note-off, so the wait below can succeed even if the short notes all fell
    // between two blocks.
    Synth.ProcessNoteOn(0, 100, 69, 69, 100, 0, 0, nfIsRealtime, 0, nullptr);
    // Must not be an ASSERT: returning here would destroy a thread not yet joined, which ends the
    // whole program.
    EXPECT_TRUE(PumpUntil([&] { return Sounding > 0; }));
    Stop = true;
    // Joined before the counters are judged and before Synth, which the thread uses, is destroyed.
    Audio.join();
    EXPECT_GT(Blocks.load(), 0);
    EXPECT_EQ(Synth.DroppedEvents(), 0);
    EXPECT_EQ(Host.Disabled[BridgedReasonStalled], 0);
}
