/*
 * Renders the synth on the test's thread while a second thread adds 1 to each sample of the same
 * track buffer, both under the track's lock. The result is compared with a sum worked out
 * beforehand on one thread, so a lost addition shows as a difference.
 */
#include "engine/mixer/KV720Voices.h"
#include "engine/mixer/tests/KV720Rig.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kv720voices_threads_test {

constexpr int32_t SliceFrames = 256;

class TOneChannelLinks : public TKV720Links {
public:
    int32_t KV720ChannelCount() override { return 1; }
    TKV720Channel KV720Channel(int32_t) override { return {&Synth, true, &LastLVol, &LastRVol, 0}; }
    TKV720Track KV720Track(int32_t) override { return {Buffer.data(), &Lock, &Used}; }

    TKV720 Synth;
    // Already at the goal gain of 0.5, so no ramp runs and the expected sample is simply half the
    // mono one.
    float LastLVol = 0.5f, LastRVol = 0.5f;
    std::vector<float> Buffer = std::vector<float>(2 * SliceFrames);
    TPICriticalSection Lock;
    std::atomic<int32_t> Used{0};
};

// A voice on a worker adds into the same track buffer under its lock while the mix thread
// renders the synth: no addition is lost.
TEST(KV720VoicesThreads, AddsIntoATrackThatWorkersAddIntoToo)
{
    constexpr int32_t Slices = 200, WorkerAdds = 2000;
    TLocalRenderer Main(nullptr, SliceFrames);
    TOneChannelLinks Links;
    kv720rig::StartNote(Links.Synth);
    // The level is doubled on the way: 2 * 0.35355 * 0.70711 = 0.5.
    Links.Synth.CurLevels.Vol = float(0.25 / 0.70710678118654752);  // centre gains of 0.5

    TKV720 Reference = Links.Synth;
    std::vector<double> Expected(2 * SliceFrames, WorkerAdds);
    for (int32_t S = 0; S < Slices; ++S) {
        const std::vector<float> Mono = kv720rig::Render(Reference, SliceFrames);
        for (int32_t I = 0; I < SliceFrames; ++I) {
            Expected[2 * I] += 0.5 * Mono[I];
            Expected[2 * I + 1] += 0.5 * Mono[I];
        }
    }

    std::thread Worker([&] {
        for (int32_t K = 0; K < WorkerAdds; ++K) {
            // Taken anew for each pass, so the renderer can get in between passes.
            TPICriticalSectionLock Lock(Links.Lock);
            for (float& V : Links.Buffer)
                V += 1;
        }
    });
    for (int32_t S = 0; S < Slices; ++S)
        RenderKV720Voices(Links, Main, SliceFrames);
    // The buffer is read without the lock below, so the worker must have finished.
    Worker.join();

    for (size_t I = 0; I < Expected.size(); ++I)
        ASSERT_NEAR(Links.Buffer[I], Expected[I], 0.05) << I;  // float sums near 2000
}

} // namespace kv720voices_threads_test
