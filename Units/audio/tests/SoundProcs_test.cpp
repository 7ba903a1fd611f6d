/*
 * Runs the mixing, conversion, matrix, peak and clipping routines on buffers of known content and
 * compares each result with a plain loop or a fixed table. RandomValues supplies repeatable input,
 * RealTime wraps most of the calls, and the comparison is exact except for ramps, whose reference
 * accumulates the gain. The mixing kernels are checked twice: through the global entries, and
 * through each set from RunnableKernelSets, where BlockRampGain repeats the rounding steps so that
 * even ramps must match exactly. Many output buffers hold one element more than the routine may
 * write, which exposes a write past the end. The tests share no state and can run in any order.
 */
#include "Units/audio/SoundProcs.h"
#include "Units/audio/SoundProcsKernels.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Odd and even lengths around the vector steps, 0 and 1 included.
const int32_t Lengths[] = {0, 1, 2, 3, 5, 8, 13, 16, 17, 255};

// The seed fixes the sequence, so a failure at one length comes back with the same data. The
// default range goes beyond 1.0 on both sides, and N = 0 gives an empty vector.
std::vector<float> RandomValues(size_t N, uint32_t Seed, float Range = 1.5f)
{
    std::mt19937 Rng(Seed);
    std::uniform_real_distribution<float> Dist(-Range, Range);
    std::vector<float> V(N);
    for (auto& X : V)
        X = Dist(Rng);
    return V;
}

// Runs a kernel call as the audio thread would: any allocation or lock aborts.
template <typename TFn> void RealTime(TFn&& Fn)
{
    // The scope object lives until Fn has returned, so buffers must be allocated before the lambda
    // is entered, not inside it.
    vntest::AudioThreadScope AudioThread;
    Fn();
}

// Ramps are formed block by block from the start gain; the scalar reference accumulates instead.
constexpr float RampTolerance = 2e-5f;

TEST(SoundProcs, MixKernelsMatchScalarReference)
{
    for (int32_t N : Lengths) {
        // One element more than N frames need. Got and Want both start as copies of Base, so a
        // kernel that writes to the extra element makes the whole-vector comparison fail. The seed
        // offsets keep the three inputs different from each other.
        const std::vector<float> Stereo = RandomValues(2 * N + 1, N), Mono = RandomValues(N + 1, N + 100);
        const std::vector<float> Base = RandomValues(2 * N + 1, N + 200);
        const float GL = 0.8f, GR = -0.3f, IL = 0.002f, IR = -0.001f;
        std::vector<float> Got(Base), Want(Base);

        RealTime([&] { AddGainLR_32FS(Stereo.data(), Got.data(), N, GL, GR); });
        for (int32_t i = 0; i < N; i++) {
            Want[2 * i] += Stereo[2 * i] * GL;
            Want[2 * i + 1] += Stereo[2 * i + 1] * GR;
        }
        ASSERT_EQ(Got, Want) << "AddGainLR_32FS " << N;

        // Both buffers go back to Base before each kernel, so an error in one cannot carry over
        // into the next comparison.
        Got = Want = Base;
        RealTime([&] { AddRampLR_32FS(Stereo.data(), Got.data(), N, GL, GR, IL, IR); });
        // The reference adds the increment once per frame, with a rounding each time. At N = 255
        // the last frame uses about 0.8 + 254 x 0.002 = 1.308 on the left and -0.3 - 0.254 =
        // -0.554 on the right.
        float L = GL, R = GR;
        for (int32_t i = 0; i < N; i++, L += IL, R += IR) {
            Want[2 * i] += Stereo[2 * i] * L;
            Want[2 * i + 1] += Stereo[2 * i + 1] * R;
        }
        for (size_t i = 0; i < Got.size(); i++)
            ASSERT_NEAR(Got[i], Want[i], RampTolerance) << "AddRampLR_32FS " << N;
        // Two fresh copies, because this comparison is exact while the ramp above is only held to
        // RampTolerance.
        std::vector<float> Fixed(Base), Ramp0(Base);
        RealTime([&] { AddGainLR_32FS(Stereo.data(), Fixed.data(), N, GL, GR); });
        RealTime([&] { AddRampLR_32FS(Stereo.data(), Ramp0.data(), N, GL, GR, 0, 0); });
        ASSERT_EQ(Fixed, Ramp0) << "a ramp with increments 0 is the fixed gain";

        Got = Want = Base;
        // Each mono sample feeds both output channels, so N samples are read and 2 x N written.
        RealTime([&] { AddGainLR_32FM_32FS(Mono.data(), Got.data(), N, GL, GR); });
        for (int32_t i = 0; i < N; i++) {
            Want[2 * i] += Mono[i] * GL;
            Want[2 * i + 1] += Mono[i] * GR;
        }
        ASSERT_EQ(Got, Want) << "AddGainLR_32FM_32FS " << N;

        Got = Want = Base;
        RealTime([&] { AddRampLR_32FM_32FS(Mono.data(), Got.data(), N, GL, GR, IL, IR); });
        // The previous ramp loop left L and R at their end values; they must return to the start
        // gains.
        L = GL, R = GR;
        for (int32_t i = 0; i < N; i++, L += IL, R += IR) {
            Want[2 * i] += Mono[i] * L;
            Want[2 * i + 1] += Mono[i] * R;
        }
        for (size_t i = 0; i < Got.size(); i++)
            ASSERT_NEAR(Got[i], Want[i], RampTolerance) << "AddRampLR_32FM_32FS " << N;

        Got = Want = Base;
        // The stereo data serves as a flat run of N samples here. Got is longer than that, so
        // everything from index N on must still equal Base.
        RealTime([&] { AddGain_32FM(Stereo.data(), Got.data(), N, GL); });
        for (int32_t i = 0; i < N; i++)
            Want[i] += Stereo[i] * GL;
        ASSERT_EQ(Got, Want) << "AddGain_32FM " << N;

        Got = Want = Base;
        RealTime([&] { CopyGain_32FM(Stereo.data(), Got.data(), N, GR); });
        // A count of 0 with source and destination the same must change nothing. Want is still
        // Base at this point, and a stray write past index N would fail the comparison below.
        RealTime([&] { CopyGain_32FM(Want.data(), Want.data(), 0, GR); });
        for (int32_t i = 0; i < N; i++)
            Want[i] = Stereo[i] * GR;
        ASSERT_EQ(Got, Want) << "CopyGain_32FM " << N;

        Got = Want = Base;
        // Source and destination are the same buffer, so the reference has to read from Base: Got
        // no longer holds the input afterwards.
        CopyGain_32FS(Got.data(), Got.data(), N, GL); // in place
        for (int32_t i = 0; i < 2 * N; i++)
            Want[i] = Base[i] * GL;
        ASSERT_EQ(Got, Want) << "CopyGain_32FS " << N;

        Got = Want = Base;
        // One gain and one increment serve both channels. The reference therefore steps L once per
        // frame, after both samples, and not once per sample.
        RealTime([&] { CopyRamp_32FS(Stereo.data(), Got.data(), N, GL, IL); });
        L = GL;
        for (int32_t i = 0; i < N; i++, L += IL) {
            Want[2 * i] = Stereo[2 * i] * L;
            Want[2 * i + 1] = Stereo[2 * i + 1] * L;
        }
        for (size_t i = 0; i < Got.size(); i++)
            ASSERT_NEAR(Got[i], Want[i], RampTolerance) << "CopyRamp_32FS " << N;

        Got = Want = Base;
        RealTime([&] { AddRampSame_32FS(Stereo.data(), Got.data(), N, GR, IR); });
        R = GR;
        for (int32_t i = 0; i < N; i++, R += IR) {
            Want[2 * i] += Stereo[2 * i] * R;
            Want[2 * i + 1] += Stereo[2 * i + 1] * R;
        }
        for (size_t i = 0; i < Got.size(); i++)
            ASSERT_NEAR(Got[i], Want[i], RampTolerance) << "AddRampSame_32FS " << N;

        Got = Want = Base;
        // N counts frames: 2 x N samples are read but only N written, and the rest of Got must
        // keep its old content.
        RealTime([&] { MixDownGain_32FS_32FM(Stereo.data(), Got.data(), N, 0.5f); });
        for (int32_t i = 0; i < N; i++)
            Want[i] = (Stereo[2 * i] + Stereo[2 * i + 1]) * 0.5f;
        ASSERT_EQ(Got, Want) << "MixDownGain_32FS_32FM " << N;

        Got = Want = Base;
        // Mono acts as the gain curve, one value per frame for both channels. Its values are
        // random, so negative gains are covered too.
        RealTime([&] { ApplyGainCurve_32FS(Stereo.data(), Got.data(), Mono.data(), N); });
        for (int32_t i = 0; i < N; i++) {
            Want[2 * i] = Stereo[2 * i] * Mono[i];
            Want[2 * i + 1] = Stereo[2 * i + 1] * Mono[i];
        }
        ASSERT_EQ(Got, Want) << "ApplyGainCurve_32FS " << N;
    }
}

// Every kernel set this processor runs, the installed one last.
std::vector<const TSoundProcsKernels*> RunnableKernelSets()
{
    // SSE2 is listed without a check, so the list has at least one entry and back() is valid. AVX2
    // code would stop with an illegal instruction on a processor lacking it, hence the test before
    // it is added.
    std::vector<const TSoundProcsKernels*> Sets = {&SSE2Kernels};
    if (ProcessorHasAVX2())
        Sets.push_back(&AVX2Kernels);
    return Sets;
}

// A ramp's gain at frame i: blocks of 16 frames start at start + b x increment, their frames add
// k x increment.
float BlockRampGain(float Gain, float Inc, int32_t i)
{
    // Integer division finds the first frame of the block: i = 37 gives 32, so the gain is (Gain +
    // 32 x Inc) + 5 x Inc. Keep this grouping: Gain + 37 x Inc may round differently in the last
    // bit, which the exact comparison would report.
    return (Gain + float(i / 16 * 16) * Inc) + float(i % 16) * Inc;
}

TEST(SoundProcs, EveryKernelSetEqualsTheScalarReferenceBitForBit)
{
    EXPECT_EQ(AddGainLR_32FS, RunnableKernelSets().back()->AddGainLR_32FS) << "the widest set is installed";
    // Odd lengths around both vector widths, starting off the 16- and 32-byte boundaries.
    const int32_t Counts[] = {0, 1, 3, 5, 7, 9, 15, 17, 31, 33, 255, 1021};
    const float GL = 0.8f, GR = -0.3f, IL = 0.0021f, IR = -0.0013f;
    for (const TSoundProcsKernels* K : RunnableKernelSets()) {
        for (int32_t N : Counts) {
            // Offsets count floats: 1 moves the start by 4 bytes and 3 by 12 bytes. The kernel
            // still sees its first sample as a left one, since S and D move together.
            for (int32_t Offset : {0, 1, 3}) {
                const std::vector<float> Src = RandomValues(2 * N + Offset, N + 7);
                // The Offset elements in front and the one behind belong to the comparison as
                // well, so writes before the start are noticed as well as writes past the end.
                const std::vector<float> Base = RandomValues(2 * N + Offset + 1, N + 8);
                const float* S = Src.data() + Offset;
                // Run and Reference both receive a pointer Offset elements into their own copy of
                // Base. A failed ASSERT_EQ leaves only this lambda, so the checks that follow
                // still run for the same count and offset.
                auto Check = [&](const char* What, auto Run, auto Reference) {
                    std::vector<float> Got(Base), Want(Base);
                    RealTime([&] { Run(Got.data() + Offset); });
                    Reference(Want.data() + Offset);
                    ASSERT_EQ(Got, Want) << K->Name << " " << What << " count " << N << " offset " << Offset;
                };
                Check("AddGainLR_32FS", [&](float* D) { K->AddGainLR_32FS(S, D, N, GL, GR); },
                      [&](float* D) {
                          for (int32_t i = 0; i < N; i++) {
                              D[2 * i] += S[2 * i] * GL;
                              D[2 * i + 1] += S[2 * i + 1] * GR;
                          }
                      });
                Check("AddRampLR_32FS", [&](float* D) { K->AddRampLR_32FS(S, D, N, GL, GR, IL, IR); },
                      [&](float* D) {
                          for (int32_t i = 0; i < N; i++) {
                              // Frame 16 opens the second block, so its left gain is 0.8 + 16 x
                              // 0.0021 = 0.8336, formed by one multiply and one add rather than by
                              // 16 additions.
                              D[2 * i] += S[2 * i] * BlockRampGain(GL, IL, i);
                              D[2 * i + 1] += S[2 * i + 1] * BlockRampGain(GR, IR, i);
                          }
                      });
                Check("AddGainLR_32FM_32FS", [&](float* D) { K->AddGainLR_32FM_32FS(S, D, N, GL, GR); },
                      [&](float* D) {
                          for (int32_t i = 0; i < N; i++) {
                              D[2 * i] += S[i] * GL;
                              D[2 * i + 1] += S[i] * GR;
                          }
                      });
                Check("AddRampLR_32FM_32FS", [&](float* D) { K->AddRampLR_32FM_32FS(S, D, N, GL, GR, IL, IR); },
                      [&](float* D) {
                          for (int32_t i = 0; i < N; i++) {
                              D[2 * i] += S[i] * BlockRampGain(GL, IL, i);
                              D[2 * i + 1] += S[i] * BlockRampGain(GR, IR, i);
                          }
                      });
                // This kernel counts samples, not frames; 2 x N makes it cover the same span as
                // the stereo kernels.
                Check("AddGain_32FM", [&](float* D) { K->AddGain_32FM(S, D, 2 * N, GR); },
                      [&](float* D) {
                          for (int32_t i = 0; i < 2 * N; i++)
                              D[i] += S[i] * GR;
                      });
            }
        }
    }
}

TEST(SoundProcs, EveryKernelSetConvertsInt16AsTheScalarReference)
{
    // Saturation edges, ties, infinities, NaN, signed zero and denormals, between random values.
    const float Inf = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
    const float Edges[] = {32767.0f, 32767.49f, 32767.5f, 32768.0f,  32766.5f, -32768.0f, -32768.5f, -32769.0f,
                           -32767.5f, 0.5f,     -0.5f,    1.5f,      -2.5f,    1e30f,     -1e30f,    Inf,
                           -Inf,      NaN,      -NaN,     -0.0f,     1e-40f,   -1e-40f,   65535.0f,  -3e9f};
    // The range of 40000 goes past the 16-bit limits, so some of the random values saturate too.
    // The edge values are spread 37 apart from index 5; the last lands at 23 x 37 + 5 = 856,
    // inside the longest run of 1000. As 37 is odd, they fall into changing vector lanes.
    std::vector<float> Values = RandomValues(1021, 99, 40000.0f);
    for (size_t i = 0; i < std::size(Edges); i++)
        Values[i * 37 + 5] = Edges[i];
    // NaN has to be caught first: fmin(32767, NaN) returns 32767, so it would come out as full
    // scale instead of 0. The clamp comes before the conversion because a float outside the 16-bit
    // range must not reach the cast. nearbyint rounds halves to even in the default mode: 1.5
    // gives 2 and -2.5 gives -2.
    auto Reference = [](float X) {
        if (X != X)
            return int16_t(0);
        return int16_t(std::nearbyint(std::fmax(-32768.0f, std::fmin(32767.0f, X))));
    };
    // The three leading elements stay 0 and leave room for the start offsets; index 3 holds -32768
    // and the last index 32767.
    std::vector<int16_t> All(65536 + 3);
    for (int32_t i = 0; i < 65536; i++)
        All[i + 3] = int16_t(i - 32768);

    for (const TSoundProcsKernels* K : RunnableKernelSets()) {
        for (int32_t N : {0, 1, 7, 15, 17, 31, 33, 1000}) {
            for (int32_t Offset : {0, 1, 3}) {
                // The value 5 in the extra element marks the end; it must survive the call.
                std::vector<int16_t> Out(N + 1, 5);
                const float* S = Values.data() + Offset;
                RealTime([&] { K->FloatToInt16(S, Out.data(), N, 1.0f); });
                for (int32_t i = 0; i < N; i++)
                    ASSERT_EQ(Out[i], Reference(S[i])) << K->Name << " " << S[i] << " count " << N;
                ASSERT_EQ(Out[N], 5) << "nothing written past the end";
            }
        }
        // Scaling comes before rounding: 1.0 at 32767 is 32767, just beyond it saturates.
        const float Scaled[] = {1.0f, -1.0f, 1.0001f, -1.0001f, 0.5f / 32767, 1.5f / 32767, 0, 0,
                                1.0f, -1.0f, 1.0001f, -1.0001f, 0.5f / 32767, 1.5f / 32767, 0, 0};
        // The eight inputs are repeated, so each one is converted in both halves of a 16-element
        // run.
        int16_t Out[16];
        K->FloatToInt16(Scaled, Out, 16, 32767.0f);
        for (int i = 0; i < 16; i++)
            ASSERT_EQ(Out[i], Reference(Scaled[i] * 32767.0f)) << K->Name << " " << Scaled[i];

        // From offset 3 every 16-bit value is converted; offset 1 gives an odd count.
        for (int32_t Offset : {0, 1, 3}) {
            const int32_t N = Offset == 1 ? 65535 : 65536;
            std::vector<float> Back(N + 1, 5.0f);
            // The scale is a power of two and a 16-bit integer fits a float exactly, so no
            // rounding occurs and equality can be demanded: -32768 becomes -1 exactly.
            RealTime([&] { K->Int16ToFloat(All.data() + Offset, Back.data(), N, 1.0f / 32768); });
            for (int32_t i = 0; i < N; i++)
                ASSERT_EQ(Back[i], float(All[i + Offset]) * (1.0f / 32768)) << K->Name << " " << i;
            ASSERT_EQ(Back[N], 5.0f);
        }
    }
}

TEST(SoundProcs, ApplyMatrix)
{
    for (int32_t N : Lengths) {
        const std::vector<float> Src = RandomValues(2 * N, N + 300);
        // Ramped is the expected return value and also selects the tolerance for the comparison.
        struct Case {
            TVolTable M;
            int32_t Ramped;
        };
        // A full matrix, one without cross terms and the unit matrix, then two with increments.
        // The last starts as the unit matrix but has a ramp, so it must not be treated as a plain
        // copy.
        const Case Cases[] = {
            {{0.5f, 0.7f, 0.2f, -0.1f, 0, 0, 0, 0}, 0},
            {{0.5f, 0.7f, 0, 0, 0, 0, 0, 0}, 0},
            {{1, 1, 0, 0, 0, 0, 0, 0}, 0},
            {{0.5f, 0.7f, 0.2f, -0.1f, 0.001f, 0, 0, -0.002f}, 1},
            {{1, 1, 0, 0, 0, 0, 0.001f, 0}, 1},
        };
        for (const Case& C : Cases) {
            std::vector<float> Want(2 * N);
            float M0 = C.M.LVol, M1 = C.M.RVol, M2 = C.M.LRVol, M3 = C.M.RLVol;
            for (int32_t i = 0; i < N; i++) {
                const float L = Src[2 * i], R = Src[2 * i + 1];
                // LRVol carries the right input into the left output, RLVol the left input into
                // the right one. Both inputs are read before either output is formed, which the
                // in-place call depends on as well.
                Want[2 * i] = L * M0 + R * M2;
                Want[2 * i + 1] = R * M1 + L * M3;
                M0 += C.M.LRamp, M1 += C.M.RRamp, M2 += C.M.LRRamp, M3 += C.M.RLRamp;
            }
            // The fill of 9 shows samples that were not written, and shows that the result
            // replaces the old content instead of being added to it.
            std::vector<float> Out(2 * N, 9.0f), InPlace(Src);
            // The return value follows from the table alone: it is expected to be 1 for a ramp
            // even when N is 0.
            ASSERT_EQ(ApplyMatrix_32FS(Src.data(), Out.data(), N, C.M), C.Ramped);
            ASSERT_EQ(ApplyMatrix_32FS(InPlace.data(), InPlace.data(), N, C.M), C.Ramped);
            for (int32_t i = 0; i < 2 * N; i++) {
                // Without a ramp the tolerance is 0, which demands the exact value.
                ASSERT_NEAR(Out[i], Want[i], C.Ramped ? RampTolerance : 0.0f) << N << " " << i;
                ASSERT_EQ(InPlace[i], Out[i]);
            }
        }
    }
    // The unit matrix in place leaves even a NaN payload untouched: nothing is computed.
    std::vector<float> Buffer = {std::numeric_limits<float>::quiet_NaN(), -0.0f};
    const TVolTable Unit = {1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ApplyMatrix_32FS(Buffer.data(), Buffer.data(), 1, Unit), 0);
    EXPECT_TRUE(std::isnan(Buffer[0]));
    // The sign bit is tested because -0.0 == 0.0 holds, so a comparison of values would miss a
    // lost sign.
    EXPECT_TRUE(std::signbit(Buffer[1]));
}

TEST(SoundProcs, Int16ConversionsRoundAndSaturate)
{
    const float Inf = std::numeric_limits<float>::infinity();
    // At scale 32767, -1.0 gives -32767, and only larger magnitudes reach -32768. 1.2 gives about
    // 39320 and saturates, as does infinity; NaN becomes 0.
    const float Full[] = {1.0f, -1.0f, 1.2f, -7.0f, Inf, std::numeric_limits<float>::quiet_NaN()};
    const int16_t WantFull[] = {32767, -32767, 32767, -32768, 32767, 0};
    int16_t Out[6];
    // The stereo form counts frames, so 3 covers all six values; FloatToInt16 below takes 6 for
    // the same amount.
    RealTime([&] { FloatToInt16Stereo(Full, Out, 3, 32767.0f); });
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Out[i], WantFull[i]) << Full[i];
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2. 32767.5 would round to 32768 and
    // is held at 32767.
    const float Ties[] = {0.5f, 1.5f, 2.5f, -2.5f, 32767.5f, -32768.5f};
    const int16_t WantTies[] = {0, 2, 2, -2, 32767, -32768};
    RealTime([&] { FloatToInt16(Ties, Out, 6, 1.0f); });
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Out[i], WantTies[i]) << Ties[i];

    for (int32_t N : Lengths) {
        const std::vector<float> Src = RandomValues(N, N + 400, 1.2f);
        std::vector<int16_t> I16(N + 1, 5);
        RealTime([&] { FloatToInt16(Src.data(), I16.data(), N, 32768.0f); });
        std::vector<float> Back(N + 1, 5.0f);
        RealTime([&] { Int16ToFloat(I16.data(), Back.data(), N, 1.0f / 32768); });
        for (int32_t i = 0; i < N; i++) {
            // Rounding before the clamp gives the same result as the opposite order, because both
            // limits are whole numbers.
            const float Ref = std::fmax(-32768.0f, std::fmin(32767.0f, std::nearbyint(Src[i] * 32768.0f)));
            ASSERT_EQ(I16[i], Ref) << Src[i];
            // The way back yields the rounded and saturated value, not the original Src.
            ASSERT_EQ(Back[i], Ref / 32768.0f);
        }
        ASSERT_EQ(I16[N], 5);
        ASSERT_EQ(Back[N], 5.0f);
    }
}

TEST(SoundProcs, SplitJoinAndWiden)
{
    for (int32_t N : Lengths) {
        const std::vector<float> Src = RandomValues(2 * N, N + 500);
        TSplitStereoBuffer Split;
        AllocSplitBuffer(Split, N);
        // Both channels lie in one run of 2 x N floats, which lets the loop below check all of it
        // through Left.
        ASSERT_EQ(Split.Right, Split.Left + N);
        for (int32_t i = 0; i < 2 * N; i++)
            ASSERT_EQ(Split.Left[i], 0.0f) << "zeroed";
        {
                    RealTime([&] { SplitStereo(Src.data(), Split, N); });
            for (int32_t i = 0; i < N; i++) {
                ASSERT_EQ(Split.Left[i], Src[2 * i]);
                ASSERT_EQ(Split.Right[i], Src[2 * i + 1]);
            }
            std::vector<float> Joined(2 * N);
            RealTime([&] { JoinStereo(Joined.data(), Split, N); });
            ASSERT_EQ(Joined, Src);

            std::vector<int16_t> I16(2 * N);
            // The cast wraps the steep line into the 16-bit range: i = 62 gives 31814, i = 63
            // gives 32811, stored as -32725. Both signs and large values are thus covered.
            for (int32_t i = 0; i < 2 * N; i++)
                I16[i] = int16_t(i * 997 - 30000);
            RealTime([&] { Int16StereoToSplit(I16.data(), Split, N, 0.5f); });
            for (int32_t i = 0; i < N; i++) {
                ASSERT_EQ(Split.Left[i], I16[2 * i] * 0.5f);
                ASSERT_EQ(Split.Right[i], I16[2 * i + 1] * 0.5f);
            }

            // The mono samples fill the first half; the 7s behind them reveal frames that were not
            // written.
            std::vector<float> Widened(2 * N, 7.0f);
            std::copy(Src.begin(), Src.begin() + N, Widened.begin());
            // Output frame i lands at 2 x i, at or beyond the sample it comes from. A simple
            // forward loop would overwrite sample 1 with sample 0 before reading it.
            RealTime([&] { MonoToStereoInPlace(Widened.data(), N); });
            for (int32_t i = 0; i < N; i++) {
                ASSERT_EQ(Widened[2 * i], Src[i]);
                ASSERT_EQ(Widened[2 * i + 1], Src[i]);
            }
            RealTime([&] { ClearStereoBuffer(Widened.data(), N); });
            ASSERT_EQ(Widened, std::vector<float>(2 * N, 0.0f));
        }
        // Each length allocates its own buffer, so it is released inside the loop, after the last
        // use of Split.
        FreeSplitBuffer(Split);
        EXPECT_EQ(Split.Left, nullptr);
    }
}

TEST(SoundProcs, PeaksAndSilence)
{
    for (int32_t N : Lengths) {
        const std::vector<float> V = RandomValues(2 * N, N + 600);
        // -1 cannot be a peak, so the expected 0 at N = 0 proves that the outputs are written even
        // for an empty buffer.
        float Peak = -1, PL = -1, PR = -1;
        RealTime([&] { GetBufferPeak(V.data(), 2 * N, Peak); });
        RealTime([&] { GetStereoPeak(V.data(), N, PL, PR); });
        float WantPeak = 0, WantL = 0, WantR = 0;
        std::vector<float> Frames(N), WantFrames(N);
        RealTime([&] { FramePeaks(V.data(), Frames.data(), N); });
        for (int32_t i = 0; i < N; i++) {
            WantL = std::fmax(WantL, std::fabs(V[2 * i]));
            WantR = std::fmax(WantR, std::fabs(V[2 * i + 1]));
            WantFrames[i] = std::fmax(std::fabs(V[2 * i]), std::fabs(V[2 * i + 1]));
        }
        WantPeak = std::fmax(WantL, WantR);
        ASSERT_EQ(Peak, WantPeak) << N;
        ASSERT_EQ(PL, WantL);
        ASSERT_EQ(PR, WantR);
        ASSERT_EQ(Frames, WantFrames);
        // The limit is inclusive: a buffer whose peak equals it counts as silent, and one float
        // step below the peak it no longer does. N = 0 is left out of the second check because an
        // empty buffer is silent at any such limit.
        ASSERT_EQ(IsBufferSilent(V.data(), 2 * N, WantPeak), true);
        if (N > 0) {
            ASSERT_EQ(IsBufferSilent(V.data(), 2 * N, std::nextafter(WantPeak, 0.0f)), false);
        }

        // Lo and Hi are source and destination at once, so the expected values are taken from V,
        // which stays unchanged.
        std::vector<float> Lo(V.begin(), V.begin() + N), Hi(Lo);
        const std::vector<float> Other = RandomValues(N, N + 700);
        RealTime([&] { MinInto(Other.data(), Lo.data(), N); });
        RealTime([&] { MaxInto(Other.data(), Hi.data(), N); });
        for (int32_t i = 0; i < N; i++) {
            ASSERT_EQ(Lo[i], std::fmin(V[i], Other[i]));
            ASSERT_EQ(Hi[i], std::fmax(V[i], Other[i]));
        }
    }
    // A silent block far into a long buffer is found; zeros of either sign are silent at 0.
    std::vector<float> Long(1000, -0.0f);
    Long[1] = 0.0f;
    EXPECT_TRUE(IsBufferSilent(Long.data(), 1000, 0.0f));
    // Only the last sample is not zero, so a count of 1000 finds it and a count of 999 must not
    // look at it.
    Long[999] = 1e-30f;
    EXPECT_FALSE(IsBufferSilent(Long.data(), 1000, 0.0f));
    EXPECT_TRUE(IsBufferSilent(Long.data(), 999, 0.0f));
    // With a count of 0 the pointer must not be read, so null is accepted here and by
    // GetBufferPeak below.
    EXPECT_TRUE(IsBufferSilent(nullptr, 0, 0.0f));
    float Peak = -1;
    RealTime([&] { GetBufferPeak(nullptr, 0, Peak); });
    EXPECT_EQ(Peak, 0.0f);
    EXPECT_EQ(MaxPositive(0.25f, 0.5f), 0.5f);
    EXPECT_EQ(MaxPositive(3.0f, 0.0f), 3.0f);
}

TEST(SoundProcs, ClipAndFlush)
{
    struct Case {
        float In[2];
        float Out[2];
        // Bit 1 reports a clipped left sample, bit 2 a right one, 3 both. A sample exactly at the
        // limit sets no bit.
        int32_t Flags;
    };
    const Case Cases[] = {
        {{1.5f, -0.5f}, {1.0f, -0.5f}, 1},
        {{-2.0f, -3.0f}, {-1.0f, -1.0f}, 3},
        {{0.5f, 1.0f}, {0.5f, 1.0f}, 0},
        {{-1.0f, -1.0000001f}, {-1.0f, -1.0f}, 2},
    };
    for (const Case& C : Cases) {
        // Clipping works in place, so each routine gets its own copy of the input.
        float B[2] = {C.In[0], C.In[1]};
        EXPECT_EQ(ClipStereo(B, 1, 1.0f), C.Flags) << C.In[0] << " " << C.In[1];
        EXPECT_EQ(B[0], C.Out[0]);
        EXPECT_EQ(B[1], C.Out[1]);
        float M[2] = {C.In[0], C.In[1]};
        RealTime([&] { ClipMono(M, 2, 1.0f); });
        EXPECT_EQ(M[0], C.Out[0]);
        EXPECT_EQ(M[1], C.Out[1]);
    }
    // Flags gather over the whole buffer.
    std::vector<float> Long(34, 0.1f);
    // Index 31 is the right sample of frame 15, hence the result 2 although the last frame is
    // within the limit.
    Long[31] = 4.0f;
    EXPECT_EQ(ClipStereo(Long.data(), 17, 0.5f), 2);
    EXPECT_EQ(Long[31], 0.5f);
    EXPECT_EQ(ClipStereo(Long.data(), 0, 0.5f), 0);

    // Magnitudes below 5.9604645e-8 become 0; that value itself is kept, so the bound is
    // exclusive.
    float F[] = {5.9e-8f, -5.9e-8f, 5.9604645e-8f, -6e-8f, 1.0f, -1e-30f, 0.0f};
    RealTime([&] { FlushTiny_32F(F, 7); });
    const float WantF[] = {0, 0, 5.9604645e-8f, -6e-8f, 1.0f, 0, 0};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(F[i], WantF[i]) << i;
        // EXPECT_EQ takes -0 and +0 as equal, so the sign of flushed negative inputs needs a check
        // of its own.
        EXPECT_FALSE(std::signbit(F[i]) && F[i] == 0) << "flushed to +0";
    }
    double D[] = {5.9e-8, -5.9e-8, 5.9604644775390625e-8, -1e-7, 2.0};
    RealTime([&] { FlushTiny_64F(D, 5); });
    const double WantD[] = {0, 0, 5.9604644775390625e-8, -1e-7, 2.0};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(D[i], WantD[i]) << i;
}

} // namespace
