/*
 * Uploads samples of a chosen length in bars and checks the tempo each one ends up with, then
 * checks the envelopes a new sample starts with. The rate, the frames and any known tempo have to
 * be in place before Upload, because the guess is made there.
 */
#include "SongStateFixture.h"
#include "engine/channels/ChanWAVSample.h"

#include <gtest/gtest.h>

namespace {

// At 140 BPM and 44100 Hz a bar is 196.875 x 384 = 75600 output samples; a sample at 441 Hz
// needs a hundredth of the frames.
constexpr double BarFrames441 = 756;

struct TChanSampleRig {
    TSongFixture SongRig;
    TChanWAVSample Sample{SongRig.Mix.MainRenderer, SongRig.Song};

    void UploadBars(double Bars, double Rate = 441)
    {
        Sample.FSmpRate = Rate;
        Sample.AllocWAVP(int32_t(Bars * BarFrames441 * Rate / 441), true);
        Sample.Upload();
    }
};

TEST(ChanWAVSample, GuessesBeatsFromTheLength)
{
    struct TCase {
        double Bars;
        int32_t Beats;
    };
    // The length goes to a power of two in bars, at 4 beats a bar: 0.7 falls to half a bar, 0.75
    // and 1.4 give one, 1.6 gives two. 100 bars stay at 64, 256 beats, although 128 would be
    // nearer.
    const TCase Cases[] = {{1, 4}, {1.4, 4}, {1.6, 8}, {0.7, 2}, {0.75, 4}, {2.5, 8}, {100, 256}};
    for (const TCase& Case : Cases) {
        TChanSampleRig R;
        R.UploadBars(Case.Bars);
        EXPECT_TRUE(R.Sample.IsTempoGuessed) << Case.Bars;
        EXPECT_NEAR(R.Sample.GetNumBeats(), Case.Beats, 1e-9) << Case.Bars;
    }
    TChanSampleRig R;
    R.UploadBars(1, 22050);
    EXPECT_NEAR(R.Sample.Tempo, 140, 1e-9);  // one bar at the project tempo
}

TEST(ChanWAVSample, KnownTempoAndEmptySamples)
{
    TChanSampleRig Known;
    Known.Sample.Tempo = 123;
    Known.UploadBars(1);
    EXPECT_EQ(Known.Sample.Tempo, 123);
    EXPECT_FALSE(Known.Sample.IsTempoGuessed);

    TChanSampleRig Empty;
    Empty.Sample.Upload();
    EXPECT_EQ(Empty.Sample.Tempo, 0);
    EXPECT_FALSE(Empty.Sample.IsTempoGuessed);

    TChanSampleRig Again;
    Again.UploadBars(1);
    // Tempo already holds 140 from the first upload, but a guessed tempo does not count as known,
    // so it is worked out again.
    Again.UploadBars(2);  // new audio: a new guess
    EXPECT_NEAR(Again.Sample.GetNumBeats(), 8, 1e-9);
    EXPECT_NEAR(Again.Sample.Tempo, 140, 1e-9);
}

TEST(ChanWAVSample, Envelopes)
{
    TSongFixture SongRig;
    auto Sample = std::make_unique<TChanWAVSample>(SongRig.Mix.MainRenderer, SongRig.Song);
    const TEnvelope& Vol = Sample->Envelopes.VolEnv();
    EXPECT_TRUE(Vol.Flags & EF_Volume);
    EXPECT_EQ(Vol.Tension[etRelease], -101);
    EXPECT_FALSE(Sample->Envelopes.PitchEnv().Flags & EF_Volume);
    EXPECT_FALSE(Sample->IsTemporary);

    // A global LFO leaves the shared list with its sample.
    Sample->Envelopes.PanEnv().Flags |= EF_LFOGlobal;
    RegisterTempoSyncedEnvelope(Sample->Envelopes.PanEnv());
    // The sample has to go before the LFOs advance: an envelope still registered would then be
    // reached after its memory was freed.
    Sample.reset();
    AdvanceGlobalLFOs();
}

}
