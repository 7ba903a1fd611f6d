// The demo song paused and resumed through the transport, mixed block by block as an output
// would take them, under the real-time trap: what plays after the resume starts where an
// uninterrupted play has it; in pattern mode the current pattern plays and loops.
#include "engine/app/Transport.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/app/tests/SoundOnsets.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// One output buffer of the master, mono.
void MixOneBuffer(TEngineObjects& E, std::vector<float>& Out)
{
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    TMixRoutine& R = E.Routine();
    {
        vntest::AudioThreadScope Audio;
        R.RenderMixToPos(R.MixPos + E.Mix().MixBufferLength);
    }
    float* Block = E.Mix().MixBlock.BlockStart();
    const size_t Frames = size_t(E.Mix().MixBufferLength);
    for (size_t I = 0; I < Frames; ++I)
        Out.push_back(Block[2 * I] + Block[2 * I + 1]);
    std::fill_n(Block, 2 * Frames, 0.0f);
}

// The onsets after the first block, frames from From.
std::vector<size_t> OnsetsFrom(const std::vector<float>& X, size_t From)
{
    return SoundOnsets(X, From, X.size(), false);
}

TEST(TransportPlayback, PauseAndResumePlayOnWhereTheSongWas)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    TEngineObjects& E = Rig.E;
    TTransport& T = E.Transport();
    constexpr int32_t Blocks = 36, BeforePause = 10, Paused = 4;

    T.SetSongMode(1, 0);
    T.SetPlayStartMarker(0);
    std::vector<float> Uninterrupted;
    T.SetTransportPlaying(Transport_Play, 0);
    for (int32_t B = 0; B < Blocks; ++B)
        MixOneBuffer(E, Uninterrupted);
    T.SetTransportPlaying(Transport_Stop, 0);
    ASSERT_EQ(T.SongPosTicks(), 0);
    for (int32_t B = 0; B < Paused; ++B)  // the tails die away
        MixOneBuffer(E, Uninterrupted);
    Uninterrupted.resize(size_t(Blocks) * E.Mix().MixBufferLength);

    std::vector<float> Played;
    T.SetTransportPlaying(Transport_Play, 0);
    for (int32_t B = 0; B < BeforePause; ++B)
        MixOneBuffer(E, Played);
    T.SetTransportPlaying(Transport_Pause, 0);
    const double PausedAt = T.SongPosTicks();
    EXPECT_GT(PausedAt, 0);
    for (int32_t B = 0; B < Paused; ++B)
        MixOneBuffer(E, Played);
    const size_t Resumed = Played.size();
    T.SetTransportPlaying(Transport_Play, 0);
    for (int32_t B = BeforePause; B < Blocks; ++B)
        MixOneBuffer(E, Played);
    T.SetTransportPlaying(Transport_Stop, 0);
    EXPECT_EQ(T.SongPosTicks(), 0) << "back at the start marker";
    EXPECT_EQ(T.PlayStartMarker, 0);

    // From the next pattern on (the notes of a pattern already playing come back with the seek),
    // the resumed play's onsets where the uninterrupted one has them: within a block and the
    // tick the resume starts in.
    constexpr int32_t NextPattern = 384, Lead = 8;
    const double TickFrames = E.Song().SamplesPerTick;
    ASSERT_LT(PausedAt, NextPattern - Lead);
    const std::vector<size_t> Expected =
        OnsetsFrom(Uninterrupted, size_t(std::lround((NextPattern - Lead) * TickFrames)));
    const std::vector<size_t> Heard =
        OnsetsFrom(Played, Resumed + size_t(std::lround((NextPattern - Lead - PausedAt) * TickFrames)));
    ASSERT_GE(Expected.size(), 3u);
    const size_t Slack = OnsetBlock + size_t(std::ceil(TickFrames));
    for (size_t At : Expected)
        EXPECT_TRUE(std::any_of(Heard.begin(), Heard.end(), [&](size_t H) { return H + Slack >= At && H <= At + Slack; }))
            << "no onset after the resume at frame " << At;
    EXPECT_LE(Heard.size(), Expected.size() + 1) << "nothing played twice";
}

TEST(TransportPlayback, PatternModeLoopsTheCurrentPattern)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    TEngineObjects& E = Rig.E;
    TTransport& T = E.Transport();
    E.Song().PatternTable[1].PatLength = 384;
    T.SetSongMode(0, 0);
    T.SetTransportPlaying(Transport_Play, 0);
    const size_t LoopFrames = size_t(std::lround(384 * E.Song().SamplesPerTick));
    std::vector<float> Played;
    while (Played.size() < 3 * LoopFrames)
        MixOneBuffer(E, Played);
    T.SetTransportPlaying(Transport_Stop, 0);

    std::vector<size_t> PerLoop;
    for (size_t Loop = 0; Loop < 3; ++Loop)
        PerLoop.push_back(SoundOnsets(Played, Loop * LoopFrames, (Loop + 1) * LoopFrames, true).size());
    EXPECT_GE(PerLoop[0], 3u) << "the pattern's beats sound";
    EXPECT_EQ(PerLoop[1], PerLoop[0]) << "and again after the loop";
    EXPECT_EQ(PerLoop[2], PerLoop[0]);
}

} // namespace
