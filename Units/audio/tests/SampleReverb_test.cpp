/*
 * Runs short bursts through the sample reverb and checks the tail, the trimming of its silent end
 * and the conversion of the sample's format. ApplySampleReverb changes the sample in place,
 * including its length, channel count and format, so each comparison needs its own copy of the
 * input. Which reverberator runs depends on the global ReverbType, which the tests set through a
 * scope object.
 */
#include "Units/audio/SampleReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Units/audio/WAV.h"

namespace {

// A stereo float sample: a short burst at the start, then silence.
std::unique_ptr<TWAVSample> Burst(int32_t Length)
{
    auto S = std::make_unique<TWAVSample>(2, WF_32F, Length, true);
    for (int32_t I = 0; I < std::min(Length, 20); ++I) {
        S->SetSampleAt(I, 0, 0.8f * float(std::sin(0.7 * I)));
        S->SetSampleAt(I, 1, -0.6f * float(std::sin(0.4 * I)));
    }
    return S;
}

// Covers both channels, hence the division by 2 * Count. The caller must keep From + Count within
// the sample's length, and Count above zero.
double RMS(const TWAVSample& S, int32_t From, int32_t Count)
{
    double Sum = 0;
    for (int32_t I = From; I < From + Count; ++I)
        for (int32_t C = 0; C < 2; ++C)
            Sum += double(S.GetSampleAt(I, C)) * S.GetSampleAt(I, C);
    return std::sqrt(Sum / (2 * Count));
}

// Old takes the global's value before the constructor body overwrites it, and the destructor puts
// it back even when an ASSERT leaves the test early.
struct ReverbTypeScope {
    explicit ReverbTypeScope(int32_t Type) : Old(ReverbType) { ReverbType = Type; }
    ~ReverbTypeScope() { ReverbType = Old; }
    int32_t Old;
};

} // namespace

TEST(SampleReverb, CombGainForTheReverberationTime)
{
    // The gain falls to a thousandth over the given time: 10^(-3 * 1777 / 44100) is about 0.757
    // for one second.
    EXPECT_NEAR(ReverbCombGain(1777, 1.0), 0.757, 5e-4);
    EXPECT_FLOAT_EQ(ReverbCombGain(4127, 2.0), std::pow(10.0f, -3.0f * 4127 / (2.0f * 44100)));
}

TEST(SampleReverb, TailDecaysAndSilentEndIsTrimmed)
{
    for (int32_t Type : {0, 1}) {
        ReverbTypeScope Scope(Type);
        // A long time keeps the tail above the trim level: the full 100 + 22050 frames remain.
        auto Long = Burst(100);
        ApplySampleReverb(*Long, 30.0);
        EXPECT_EQ(Long->Length, 22150) << Type;
        EXPECT_EQ(Long->FNumChans, 2);
        EXPECT_EQ(Long->FFormat, WF_32F);

        auto S = Burst(100);
        ApplySampleReverb(*S, 0.3);
        // This lower bound also keeps the first RMS below, frames 300 to 1299, inside the sample.
        ASSERT_GT(S->Length, 2000) << Type;
        ASSERT_LT(S->Length, 22150) << Type;
        // Each stretch of the tail is quieter than the one before.
        double Previous = RMS(*S, 300, 1000);
        for (int32_t From = 1300; From + 1000 <= S->Length; From += 1000) {
            const double Now = RMS(*S, From, 1000);
            EXPECT_LT(Now, Previous) << Type << " at " << From;
            Previous = Now;
        }
        // The trimmed end: the last frame is audible, everything cut was below 2^-9.
        const int32_t Last = S->Length - 1;
        EXPECT_TRUE(std::fabs(S->GetSampleAt(Last, 0)) >= 0.001953125f ||
                    std::fabs(S->GetSampleAt(Last, 1)) >= 0.001953125f);
    }
}

TEST(SampleReverb, TypeSelectsTheReverberator)
{
    auto A = Burst(100), B = Burst(100);
    {
        ReverbTypeScope Scope(0);
        ApplySampleReverb(*A, 1.0);
    }
    {
        ReverbTypeScope Scope(1);
        ApplySampleReverb(*B, 1.0);
    }
    // Frame 3000 lies far beyond the 100 input frames, so the difference is in the tail itself.
    EXPECT_NE(A->GetSampleAt(3000, 0), B->GetSampleAt(3000, 0));
}

TEST(SampleReverb, LoopEndIsTheTrimFloor)
{
    auto S = Burst(30000);
    S->LoopRegion.SampleStart = 100;
    S->LoopRegion.SampleEnd = 29000;
    // With so short a time the tail dies out soon after the 20 burst frames, yet the trim stops at
    // the loop end.
    ApplySampleReverb(*S, 0.05);
    EXPECT_EQ(S->Length, 29000);
}

TEST(SampleReverb, OtherFormatsAreConvertedNotMisread)
{
    // A mono 16-bit sample gives the same result as its stereo float copy.
    auto Mono = std::make_unique<TWAVSample>(1, WF_16I, 200, true);
    auto Stereo = std::make_unique<TWAVSample>(2, WF_32F, 200, true);
    for (int32_t I = 0; I < 40; ++I) {
        // Cutting to a whole number first makes the value exact in 16 bits: for I = 5, 19949.9
        // becomes 19949. Both samples then hold the same input, and the results can be compared
        // for equality.
        const float V = float(int32_t(20000 * std::sin(0.3 * I))) / 32768.0f;
        Mono->SetSampleAt(I, 0, V);
        Stereo->SetSampleAt(I, 0, V);
        Stereo->SetSampleAt(I, 1, V);
    }
    ApplySampleReverb(*Mono, 0.5);
    ApplySampleReverb(*Stereo, 0.5);
    ASSERT_EQ(Mono->FNumChans, 2);
    ASSERT_EQ(Mono->FFormat, WF_32F);
    ASSERT_EQ(Mono->Length, Stereo->Length);
    for (int32_t I = 0; I < Mono->Length; ++I)
        for (int32_t C = 0; C < 2; ++C)
            ASSERT_EQ(Mono->GetSampleAt(I, C), Stereo->GetSampleAt(I, C)) << I;
}
