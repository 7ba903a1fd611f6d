// The VST3 host's queues between two threads: the GUI thread queues notes and parameter
// changes while the audio thread takes MIDI and processes blocks, and every one reaches the
// processor once.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/VST3FakeModule.h"

using namespace vst3test;

TEST(VST3PluginThreads, TheGUIThreadQueuesWhileTheAudioThreadProcesses)
{
    TFakeConfig Quiet;
    Quiet.QuietProcess = true;
    TFakeModule Fake(Quiet);
    auto Plugin = MakePlugin(nullptr, FakeInfo(FakeComponentClass));
    ASSERT_TRUE(Plugin->IsValid);
    Plugin->SetActive(true);
    const int64_t Before = Fake.ProcessedItems();

    constexpr int32_t Batches = 300, PerBatch = 10;
    std::atomic<bool> Queued{false};
    std::atomic<int64_t> Blocks{0};
    std::thread Audio([&] {
        float Buffer[5][64] = {};
        float* In[2] = {Buffer[0], Buffer[1]};
        float* Out[3] = {Buffer[2], Buffer[3], Buffer[4]};
        // A mapped controller before each block: the IDs are looked up on this thread too.
        const auto Block = [&] {
            Plugin->ProcessMidiEvent(0, 0xB0 | FakeMappedController << 8 | 64 << 16, 0);
            Plugin->ProcessSeparated(In, Out, 64);
            ++Blocks;
        };
        while (!Queued)
            Block();
        // What was queued last reaches the next block.
        Block();
    });
    int32_t Offset = 0;
    for (int32_t Batch = 0; Batch < Batches; ++Batch) {
        // At most two batches meet in one block, so neither list outgrows its reserve.
        const int64_t Seen = Blocks;
        for (int32_t I = 0; I < PerBatch; ++I, ++Offset) {
            Plugin->ProcessNoteOn(0, Offset, 0, 60, 100, 0, 0, 0, Offset, nullptr);
            Plugin->QueueParamChange(FakeEchoParam, -1, Offset, 0.5, true);
        }
        while (Blocks == Seen)
            std::this_thread::yield();
    }
    Queued = true;
    Audio.join();
    EXPECT_EQ(Fake.ProcessedItems() - Before, 2 * Batches * PerBatch + Blocks);
}
