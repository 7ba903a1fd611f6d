/*
 * Runs ApplySampleEffects on made-up samples, which it rewrites in place, and checks their data,
 * length, format and loop. Most tests fill a TWAVSample from a formula, set loop points where
 * needed, then set a few TChannelParams fields and apply them. The expected frames come from
 * stored goldens, from the formula itself or from sox working on the same raw file. The returned
 * length is not always the final one: it includes an unrolled loop and a trimmed start, but not a
 * trimmed end or the stereo delay.
 */
#include "SampleEffectsGoldens.h"
#include "engine/channels/ChannelParams.h"
#include "engine/channels/SampleEffects.h"

#include "Units/audio/WAV.h"
#include "Units/audio/WaveTables.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

namespace {

// A sample of Frames frames whose value (Frame, Channel) is Value.
template <class F>
void FillFXSample(TWAVSample& S, int32_t Chans, TWAVFormat Format, int32_t Frames, double Rate, F Value)
{
    // The format and channel count come before the allocation, which needs them to turn frames
    // into bytes.
    S.SetFormat(TWAVNumChans(Chans), Format);
    S.FSmpRate = Rate;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(S.AllocWAVP(Frames, true));
    for (int32_t i = 0; i < Frames; ++i)
        for (int32_t c = 0; c < Chans; ++c)
            S.SetSampleAt(i, c, float(Value(i, c)));
}

// The channels differ in period, sign and range (0 to 0.495 against -0.36 to 0), so swapped or
// mixed channels cannot pass unnoticed.
double FXRamp(int32_t i, int32_t c) { return c == 0 ? (i % 100) / 200.0 : -(i % 37) / 100.0; }

TEST(SampleEffects, OffValuesLeaveTheSampleBitIdentical)
{
    for (const TWAVFormat Format : {WF_16I, WF_32F})
        for (const int32_t Chans : {1, 2}) {
            TWAVSample S, Source;
            FillFXSample(S, Chans, Format, 1000, 44100, FXRamp);
            // A twin with the same contents is the reference, since S itself is changed in place.
            FillFXSample(Source, Chans, Format, 1000, 44100, FXRamp);
            S.SetLoopPoints(10, 900);
            const TChannelParams Off;
            EXPECT_EQ(ApplySampleEffects(S, Off), 1000);
            ASSERT_EQ(S.Length, 1000);
            EXPECT_EQ(S.FFormat, Format);
            EXPECT_EQ(S.FNumChans, Chans);
            EXPECT_EQ(std::memcmp(S.WAVP, Source.WAVP, size_t(S.GetSize())), 0) << Format << " " << Chans;
        }
}

TEST(SampleEffects, PerValueEffectsMatchTheirGoldens)
{
    InitWaveTables();
    for (const TSampleFXGolden& G : SampleFXGoldens) {
        TWAVSample S;
        // The two sines have different periods and a constant offset each, which gives centring
        // something to remove; the peaks stay below 1, which leaves normalizing room to work.
        FillFXSample(S, 2, WF_32F, SampleFXGoldenFrames, SampleFXGoldenRate, [](int32_t i, int32_t c) {
            return c == 0 ? 0.5 * std::sin(2 * M_PI * i / 37) + 0.1 : 0.4 * std::cos(2 * M_PI * i / 23) - 0.05;
        });
        // A negative LoopStart marks a golden without a loop.
        if (G.LoopStart >= 0)
            S.SetLoopPoints(G.LoopStart, G.LoopEnd);
        TChannelParams P;
        P.FX3Value = G.FX3;
        P.FXSineValue = G.Sine;
        P.FXSineVolValue = G.SineVol;
        P.FXCutValue = G.Cut;
        P.FXResValue = G.Res;
        P.FXAttackValue = G.Attack;
        P.FXDecayValue = G.Decay;
        P.FXPreampValue = G.Preamp;
        P.FXValue = G.Colour;
        P.FXFade = G.Fade;
        P.FXCenterDC = G.CenterDC;
        P.FXFlipY = G.FlipY;
        P.FXNormalize = G.Normalize;
        P.FXSmoothLoopValue = G.Smooth;
        ApplySampleEffects(S, P);
        ASSERT_EQ(S.Length, SampleFXGoldenFrames) << G.Name;
        double Worst = 0;
        // Frames are interleaved, so one index over twice the frame count covers both channels.
        for (int32_t v = 0; v < 2 * SampleFXGoldenFrames; ++v)
            Worst = std::max(Worst, std::fabs(double(S.Frames32F()[v]) - G.Frames[v]));
        EXPECT_LE(Worst, 1e-6) << G.Name;
        if (G.LoopStart >= 0) {
            EXPECT_EQ(S.LoopRegion.SampleStart, G.LoopStartAfter) << G.Name;
        }
    }
}

TEST(SampleEffects, StereoDelayLengthensAndDelaysOneSide)
{
    struct TCase {
        int32_t Value;
        double Rate;
        int32_t Delay, DelayedChannel;
    };
    // The middle value is 2048: 100 above it delays channel 0, 100 below it channel 1. The delay
    // is a time, so at half the rate the same value gives 50 frames instead of 100.
    const TCase Cases[] = {{2148, 44100, 100, 0}, {1948, 44100, 100, 1}, {2148, 22050, 50, 0}};
    for (const TCase& C : Cases) {
        TWAVSample S;
        // Starting at 1/1000 and not at zero keeps the first source frame distinct from the
        // silence put before it.
        FillFXSample(S, 1, WF_16I, 500, C.Rate, [](int32_t i, int32_t) { return (i + 1) / 1000.0; });
        TChannelParams P;
        P.FXStDelValue = C.Value;
        EXPECT_EQ(ApplySampleEffects(S, P), 500) << C.Value;  // the original length is before the delay
        ASSERT_EQ(S.Length, 500 + C.Delay);
        ASSERT_EQ(S.FNumChans, 2);
        // The undelayed side serves as the reference, which avoids repeating the 16-bit rounding
        // here. With a delay of 100, frame 99 is silent, frame 100 is source frame 0 and frame 599
        // is source frame 499, while the other side is silent from 500 on.
        const int32_t Other = 1 - C.DelayedChannel;
        EXPECT_EQ(S.GetSampleAt(C.Delay - 1, C.DelayedChannel), 0.0f);
        EXPECT_EQ(S.GetSampleAt(C.Delay, C.DelayedChannel), S.GetSampleAt(0, Other));
        EXPECT_EQ(S.GetSampleAt(S.Length - 1, C.DelayedChannel), S.GetSampleAt(499, Other));
        EXPECT_EQ(S.GetSampleAt(500, Other), 0.0f);
    }
}

TEST(SampleEffects, PingPongLoopIsUnrolledForward)
{
    TWAVSample S;
    FillFXSample(S, 1, WF_32F, 400, 44100, [](int32_t i, int32_t) { return i / 1000.0; });
    S.SetLoopPoints(100, 200);
    S.LoopType = LT_PingPong;
    // Unrolling happens even with default parameters. The loop 100..200 is followed by its way
    // back, 199 down to 101; the two turning points are not repeated. That adds 99 frames, so 400
    // become 499 and the loop end moves from 200 to 299.
    EXPECT_EQ(ApplySampleEffects(S, TChannelParams()), 499);
    ASSERT_EQ(S.Length, 499);
    EXPECT_EQ(S.LoopRegion.SampleStart, 100);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 299);
    EXPECT_EQ(S.LoopType, LT_Normal);
    for (int32_t i = 0; i <= 200; ++i)
        ASSERT_EQ(S.GetSampleAt(i, 0), float(i / 1000.0)) << i;
    for (int32_t j = 0; j < 99; ++j)
        ASSERT_EQ(S.GetSampleAt(201 + j, 0), float((199 - j) / 1000.0)) << j;
    // The frames after the old loop move up by 99, so old frame 201 is now at 300.
    EXPECT_EQ(S.GetSampleAt(300, 0), float(201 / 1000.0));
    EXPECT_EQ(S.GetSampleAt(498, 0), float(399 / 1000.0));
}

TEST(SampleEffects, TrimCutsQuietEndsButNeverTheLoop)
{
    // Silence 0..99, sound 100..299, silence 300..499; the loop reaches into the quiet end.
    auto Sound = [](int32_t i, int32_t) { return i >= 100 && i < 300 ? 0.5 : 0.0; };
    TChannelParams P;
    P.FXTrimValue = 328;  // about 0.01
    TWAVSample Plain;
    FillFXSample(Plain, 1, WF_16I, 500, 44100, Sound);
    // Only the 100 frames cut from the start are off the returned length; the 200 cut from the end
    // show in Length alone.
    EXPECT_EQ(ApplySampleEffects(Plain, P), 400);
    EXPECT_EQ(Plain.Length, 200);

    TWAVSample Looped;
    FillFXSample(Looped, 1, WF_16I, 500, 44100, Sound);
    Looped.SetLoopPoints(50, 400);
    // The loop limits both cuts: 50 frames go from the start and 99 from the end, although the
    // sound itself spans only 100..299. The loop points then move down by 50.
    EXPECT_EQ(ApplySampleEffects(Looped, P), 450);
    EXPECT_EQ(Looped.Length, 351);  // 50..400
    EXPECT_EQ(Looped.LoopRegion.SampleStart, 0);
    EXPECT_EQ(Looped.LoopRegion.SampleEnd, 350);
}

TEST(SampleEffects, LoopCrossfadeBeyondTheWholeLoopActsAsTheWholeLoop)
{
    InitWaveTables();
    auto Run = [](int32_t Value) {
        auto S = std::make_unique<TWAVSample>();
        FillFXSample(*S, 1, WF_32F, 64, 44100, FXRamp);
        S->SetLoopPoints(8, 40);
        TChannelParams P;
        P.FXSmoothLoopValue = Value;
        ApplySampleEffects(*S, P);
        return S;
    };
    // 2048 stands for a crossfade over the whole loop, so a larger value must give the same bytes.
    const auto Whole = Run(2048), Beyond = Run(4000);
    EXPECT_EQ(Beyond->LoopRegion.SampleStart, Whole->LoopRegion.SampleStart);
    EXPECT_EQ(std::memcmp(Beyond->WAVP, Whole->WAVP, size_t(Whole->GetSize())), 0);
}

// Interleaved stereo float frames of a raw file.
void ReadRawStereoFloat(TWAVSample& S, const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    S.SetFormat(2, WF_32F);
    // A frame is two 4-byte floats, hence 8 bytes.
    ASSERT_TRUE(S.AllocWAVP(int32_t(Bytes.size() / 8), false));
    std::memcpy(S.WAVP, Bytes.data(), size_t(S.GetSize()));
}

// Reverse and channel swap against sox on the same float frames.
TEST(SampleEffects, ReverseAndSwapMatchSox)
{
    VN_REQUIRE_TOOLS("sox");
    vntest::TTempFolder T;
    // Raw files have no header, so sox is told the format for its input as well as its output; it
    // has to agree with what ReadRawStereoFloat expects.
    const std::string Raw = " -t raw -r 44100 -c 2 -e floating-point -b 32 ";
    // Each channel gets its own tone, otherwise a swap would change nothing.
    ASSERT_EQ(std::system(("sox -q -n" + Raw + T.Path("src.f32") + " synth 0.25 sine 440 sine 660 gain -3").c_str()), 0);
    struct TCase {
        const char* SoxEffect;
        bool Reverse, Swap;
    };
    for (const TCase& C : {TCase{"reverse", true, false}, TCase{"remix 2 1", false, true},
                           TCase{"reverse remix 2 1", true, true}}) {
        ASSERT_EQ(std::system(("sox -q" + Raw + T.Path("src.f32") + Raw + T.Path("ref.f32") + " " + C.SoxEffect).c_str()), 0);
        TWAVSample Ours, Ref;
        ReadRawStereoFloat(Ours, T.Path("src.f32"));
        ReadRawStereoFloat(Ref, T.Path("ref.f32"));
        // An empty reference would let the byte comparison pass without comparing anything.
        ASSERT_GT(Ref.Length, 0);
        TChannelParams P;
        P.FXReverseSample = C.Reverse;
        P.FXReverseStereo = C.Swap;
        ApplySampleEffects(Ours, P);
        ASSERT_EQ(Ours.Length, Ref.Length) << C.SoxEffect;
        // Reversing and swapping only move values and do no arithmetic on them, so the match can
        // be exact.
        EXPECT_EQ(std::memcmp(Ours.WAVP, Ref.WAVP, size_t(Ref.GetSize())), 0) << C.SoxEffect;
    }
}

} // namespace
