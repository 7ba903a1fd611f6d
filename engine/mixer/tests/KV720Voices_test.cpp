/*
 * Checks RenderKV720Voices against fake channels and tracks: the stereo samples it adds, the gain
 * ramps it carries from slice to slice, and what it does with channels switched off. Expected
 * samples come from a copy of the synth taken before the call, so both start from the same state.
 * The calls run inside an audio thread scope.
 */
#include "engine/mixer/KV720Voices.h"
#include "engine/mixer/tests/KV720Rig.h"
#include "Units/audio/VolPan.h"
#include "Units/audio/tests/MixRateScope.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kv720voices_test {

constexpr int32_t FakeTrackCount = 3;
constexpr int32_t FakeSliceCapacity = 1024;

struct TFakeBassChannel {
    TKV720 Synth;
    bool Enabled = true;
    float LastLVol = 0, LastRVol = 0;
    int32_t Track = 1;
};

class TFakeKV720Links : public TKV720Links {
public:
    TFakeKV720Links()
    {
        for (auto& B : Buffers)
            B.assign(2 * FakeSliceCapacity, 0.0f);
    }
    int32_t KV720ChannelCount() override { return int32_t(Channels.size()); }
    TKV720Channel KV720Channel(int32_t Index) override
    {
        TFakeBassChannel& C = *Channels[size_t(Index)];
        // Hands out pointers into the fake, so the gains and phases that rendering changes stay in
        // the test's channel and the next slice continues from them. The test owns the channels
        // and must keep them alive.
        return {&C.Synth, C.Enabled, &C.LastLVol, &C.LastRVol, C.Track};
    }
    TKV720Track KV720Track(int32_t FXTrack) override
    {
        return {Buffers[FXTrack].data(), &Locks[FXTrack], &Used[FXTrack]};
    }

    std::vector<TFakeBassChannel*> Channels;
    std::vector<float> Buffers[FakeTrackCount];
    TPICriticalSection Locks[FakeTrackCount];
    std::atomic<int32_t> Used[FakeTrackCount] = {};
};

TEST(KV720Voices, AddsTheSynthIntoItsTrackWithRampedGains)
{
    constexpr int32_t N = 512;
    TLocalRenderer Main(nullptr, FakeSliceCapacity);
    TFakeKV720Links Links;
    TFakeBassChannel Channel;
    kv720rig::StartNote(Channel.Synth);
    Channel.Synth.CurLevels.Pan = 0.5f;
    Channel.Synth.CurLevels.Vol = 0.8f;
    Links.Channels = {&Channel};
    std::fill(Links.Buffers[1].begin(), Links.Buffers[1].end(), 0.25f);

    float GoalL, GoalR;
    // The volume passed is twice the synth's level: 2 * 0.8 = 1.6.
    PanVolToLR(GoalL, GoalR, 0.5f, 1.6f);
    // From silence the ramp is held to its maximum step; the next slice starts where it ended.
    for (int32_t Slice = 0; Slice < 2; ++Slice) {
        // Copied afresh for each slice, before the render moves the oscillator on.
        TKV720 Reference = Channel.Synth;
        const std::vector<float> Mono = kv720rig::Render(Reference, N);
        const float StartL = Channel.LastLVol, StartR = Channel.LastRVol;
        float IncL, IncR, EndL = GoalL, EndR = GoalR;
        // EndL goes in as the goal and comes out as the gain this slice really reaches, which is
        // what LastLVol must hold afterwards.
        SetupVoiceRamp(IncL, EndL, StartL, MixRampRes, N);
        SetupVoiceRamp(IncR, EndR, StartR, MixRampRes, N);
        // The render adds to the track, so the check needs its contents from before: 0.25 at
        // first, then the first slice's result.
        const std::vector<float> Before = Links.Buffers[1];
        Links.Used[1] = 0;
        {
            vntest::AudioThreadScope Trap;
            RenderKV720Voices(Links, Main, N);
        }
        for (int32_t I = 0; I < N; ++I) {
            ASSERT_NEAR(Links.Buffers[1][2 * I], Before[2 * I] + Mono[I] * (StartL + I * IncL), 1e-5) << I;
            ASSERT_NEAR(Links.Buffers[1][2 * I + 1], Before[2 * I + 1] + Mono[I] * (StartR + I * IncR), 1e-5) << I;
        }
        EXPECT_EQ(Links.Used[1], 2);
        EXPECT_FLOAT_EQ(Channel.LastLVol, EndL);
        EXPECT_FLOAT_EQ(Channel.LastRVol, EndR);
        EXPECT_EQ(Channel.Synth.VCOPhase1, Reference.VCOPhase1);
    }
    EXPECT_EQ(Links.Buffers[0], std::vector<float>(2 * FakeSliceCapacity));
}

TEST(KV720Voices, AChannelOffKeepsItsLFOInTimeUntilItsGainsHaveFaded)
{
    // The fade's length follows the mixing rate: the one the samples below count in.
    TMixRateScope Rate(44100);
    TLocalRenderer Main(nullptr, FakeSliceCapacity);
    TFakeKV720Links Links;
    TFakeBassChannel On, Off, Fading;
    // All three share one LFO rate and start together, so equal phases at the end mean that none
    // fell behind.
    for (TFakeBassChannel* C : {&On, &Off, &Fading}) {
        C->Synth.LFO1Freq = 77;
        kv720rig::StartNote(C->Synth);
    }
    Off.Enabled = Fading.Enabled = false;
    Off.Synth.CurLevels.Vol = Fading.Synth.CurLevels.Vol = 0;
    // Separate tracks keep each channel's output and Used mark apart.
    Off.Track = 2;
    Fading.Track = 0;
    Fading.LastLVol = Fading.LastRVol = 0.3f;
    Links.Channels = {&On, &Off, &Fading};
    {
        vntest::AudioThreadScope Trap;
        // Uneven slices, one of a single frame, 1023 frames in all: the LFO must not depend on how
        // the time is cut up.
        for (int32_t N : {100, 333, 1, 512, 77})
            RenderKV720Voices(Links, Main, N);
    }
    EXPECT_EQ(Off.Synth.LFO1Phase, On.Synth.LFO1Phase);
    // The oscillator has not moved, so only the LFO was advanced and no sound was rendered.
    EXPECT_EQ(Off.Synth.VCOPhase1, 0u);
    EXPECT_EQ(Links.Used[2], 0);
    EXPECT_EQ(Links.Buffers[2], std::vector<float>(2 * FakeSliceCapacity));
    // A channel switched off renders while its gains fall to silence.
    EXPECT_EQ(Links.Used[0], 2);
    // The fade from 0.3 has to end at exactly zero within those frames.
    EXPECT_EQ(Fading.LastLVol, 0.0f);
    EXPECT_EQ(Fading.Synth.LFO1Phase, On.Synth.LFO1Phase);
}

} // namespace kv720voices_test
