/*
 * Checks which receiver gets a loaded sample and in what form, by channel type and request bits.
 * One sine cycle of 1000 frames is written and loaded, then judged by what the recording links
 * kept or by the channel's own sample.
 */
#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"

#include <gtest/gtest.h>

namespace {

TEST(SamplePublishing, ChannelsThatPlayTheSampleGetIt)
{
    struct TCase {
        int32_t ChanType, RequestBits;
        const char16_t* To;
        int32_t Frames, Chans;
        bool Float;
    };
    const TCase Cases[] = {
        {ChanType_Sampler, 0, u"", 0, 0, false},
        {ChanType_Generator, 0x80000, u"plugin", 1000, 1, false},  // as it is, in memory
        {ChanType_Generator, 0x80008, u"plugin", 16384, 1, true},  // one cycle
        {ChanType_KV720, 0, u"synth", 16384, 1, true},
    };
    for (const TCase& Case : Cases) {
        // A fresh rig for each case, since the recorder keeps the last publication and the sampler
        // case expects it still empty.
        TSampleLoadRig R;
        WriteTestWAV(R.T.Path("cycle.wav"), 44100, 1000, [](int32_t i) { return std::sin(i * 2 * M_PI / 1000); });
        TPublicChannel& C = R.Rig.Add();
        C.ChanType = Case.ChanType;
        // Asks for the sample to stay on disk, so the check below shows that a published sample is
        // in RAM all the same.
        C.WAVSample->KeepOnDisk = true;
        R.Links.RequestBits = Case.RequestBits;
        LoadPublicChannelSample(R.Work, C, R.T.Path16("cycle.wav"), 0);
        EXPECT_EQ(R.Links.PublishedTo, Case.To) << Case.ChanType;
        EXPECT_EQ(R.Links.PublishedFrames, Case.Frames) << Case.ChanType;
        EXPECT_EQ(R.Links.PublishedChans, Case.Chans) << Case.ChanType;
        EXPECT_EQ(R.Links.PublishedFloat, Case.Float) << Case.ChanType;
        if (*Case.To) {
            EXPECT_TRUE(R.Links.PublishedInRAM);
        }
        EXPECT_EQ(R.Links.ClipChecks, 1);
    }
}

TEST(SamplePublishing, TheCycleKeepsItsShapeAndLoopsWhole)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("cycle.wav"), 44100, 1000, [](int32_t i) { return 0.5 * std::sin(i * 2 * M_PI / 1000); });
    TPublicChannel& C = R.Rig.Add();
    C.ChanType = ChanType_KV720;
    LoadPublicChannelSample(R.Work, C, R.T.Path16("cycle.wav"), 0);
    const TWAVSample& S = *C.WAVSample;
    ASSERT_EQ(S.Length, 16384);
    EXPECT_TRUE(S.Looped);
    EXPECT_EQ(S.LoopRegion.SampleStart, 0);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 16383);
    const float* F = reinterpret_cast<const float*>(S.WAVP);
    double MaxError = 0;
    // Frame i stands at i * 1000 / 16384 of the source: frame 4096 matches source frame 250, the
    // peak of 0.5.
    for (int32_t i = 0; i < 16384; ++i)
        MaxError = std::max(MaxError, std::abs(F[i] - 0.5 * std::sin(i * 2 * M_PI / 16384)));
    EXPECT_LT(MaxError, 1e-3);  // the wrap-around holds at both ends too
}

} // namespace
