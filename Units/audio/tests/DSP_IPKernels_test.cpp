/*
 * Checks the interpolation kernels in single precision against values worked out independently:
 * source frames, closed formulas, a double-precision sinc, and one kernel against another. Each
 * test builds a signal, turns it into 16-bit or float data and passes absolute positions to
 * KernelRun. That helper splits every position into a fraction and a pointer to its frame, then
 * calls the kernel on buffers sized beforehand. Sinc tests call SetSincConstants on the run's
 * state first, because Run replaces only the buffer pointers. The stepped kernel takes a start and
 * a step instead, and is compared with the split form.
 */
#include "Units/audio/DSP_IPKernels.h"

#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Runs one kernel over absolute source positions into a source held in a plain vector.
struct KernelRun {
    std::unique_ptr<TIPKernelState> S = std::make_unique<TIPKernelState>();
    // These outlive Run, and the kernel state keeps pointers into them, so a test can change one
    // fraction and call the kernel again without another Run.
    std::vector<double> Pos, Temp;
    std::vector<const void*> Int;

    // Nothing here checks bounds: positions must not be negative, since the cast truncates towards
    // zero, and Data must hold the neighbouring frames the kernel reads on both sides.
    template <typename T>
    std::vector<float> Run(TIPProc Proc, const std::vector<T>& Data, int C, const std::vector<double>& Positions)
    {
        const int32_t L = int32_t(Positions.size());
        Pos.resize(L);
        Temp.resize(8 * size_t(L));
        Int.resize(L);
        for (int32_t I = 0; I < L; ++I) {
            const int64_t Frame = int64_t(Positions[I]);
            Pos[I] = Positions[I] - double(Frame);
            // Position 10.25 in two-channel data gives fraction 0.25 and a pointer to element 20.
            // The pointer is untyped, so T must match the kernel's format, and Data must stay
            // alive for as long as the kernel may be called on this state.
            Int[I] = Data.data() + Frame * C;
        }
        S->IPBuffer = {Pos.data(), Int.data(), Temp.data()};
        std::vector<float> Out(size_t(L) * C);
        {
            // Every vector has its size by now, so the kernel call is the only work done inside
            // the scope.
            vntest::AudioThreadScope Rt;
            Proc(S.get(), Out.data(), L);
        }
        return Out;
    }
};

// The windowed sinc evaluated directly in double precision.
double SincReference(const std::vector<double>& X, int C, int Ch, double Position, int N, double W)
{
    const int64_t L = int64_t(Position);
    // The floor keeps D off zero for the tap at J = 0, where the quotient would be 0 / 0. With
    // 1e-25 it comes out as W / Pi.
    double P = std::max(Position - double(L), 1e-25), Sum = 0;
    // Reads 2N frames, L + 1 - N to L + N; for N = 12 and L = 600 that is 589 to 612. The caller's
    // data must cover them.
    for (int J = 1 - N; J <= N; ++J) {
        const double D = P - J, Cw = std::cos(Pi * D / N);
        // The window is 2 at D = 0 and falls to 0.36 - 1 + 0.64 = 0 at a distance of N. The final
        // factor 0.5 brings its peak back to 1.
        Sum += X[(L + J) * C + Ch] * std::sin(W * D) / (Pi * D) * (0.36 + Cw + 0.64 * Cw * Cw);
    }
    return 0.5 * Sum;
}

struct KernelCase {
    // Format 0 stands for int16_t data and 1 for float. N is handed to SetSincConstants for every
    // kind.
    int Kind, C, Format, N;
};

const KernelCase AllKernels[] = {
    {IPKind_Linear, 1, 0, 1}, {IPKind_Linear, 1, 1, 1}, {IPKind_Linear, 2, 0, 1}, {IPKind_Linear, 2, 1, 1},
    {IPKind_Hermite, 1, 0, 3}, {IPKind_Hermite, 1, 1, 3}, {IPKind_Hermite, 2, 0, 3}, {IPKind_Hermite, 2, 1, 3},
    {IPKind_Sinc, 1, 0, 12}, {IPKind_Sinc, 1, 1, 12}, {IPKind_Sinc, 2, 0, 12}, {IPKind_Sinc, 2, 1, 12},
};

// A band-limited test signal: two sines well inside the band, different per channel.
std::vector<double> Signal(int Frames, int C)
{
    // The peak is at most 0.5 + 0.3 = 0.8, so scaling to 16 bits cannot overflow.
    std::vector<double> X(size_t(Frames) * C);
    for (int I = 0; I < Frames; ++I)
        for (int Ch = 0; Ch < C; ++Ch)
            X[I * C + Ch] = 0.5 * std::sin(0.11 * I + Ch) + 0.3 * std::cos(0.37 * I * (Ch + 1));
    return X;
}

template <typename T>
std::vector<T> Quantise(const std::vector<double>& X)
{
    std::vector<T> Out(X.size());
    for (size_t I = 0; I < X.size(); ++I)
        Out[I] = std::is_same_v<T, float> ? T(X[I]) : T(std::lrint(X[I] * 32767));
    return Out;
}

// Divides by 32768 where Quantise multiplied by 32767, so a 16-bit round trip changes the value:
// 0.8 becomes 26214 and returns as about 0.79999. Expected values must therefore come from the
// quantised data, not from Signal.
template <typename T>
std::vector<double> AsDouble(const std::vector<T>& X)
{
    std::vector<double> Out(X.size());
    for (size_t I = 0; I < X.size(); ++I)
        Out[I] = std::is_same_v<T, float> ? double(X[I]) : X[I] / 32768.0;
    return Out;
}

// A failed ASSERT leaves only this helper, so the calling loop still goes on to the remaining
// kernels.
template <typename T>
void CheckIntegerPositions(const KernelCase& K)
{
    const std::vector<T> Data = Quantise<T>(Signal(1200, K.C));
    KernelRun R;
    R.S->SetSincConstants(K.N, Pi);
    std::vector<double> Positions;
    for (int I = 600; I < 700; ++I)
        Positions.push_back(I);
    const std::vector<float> Out = R.Run(GetIPProc(K.Kind, K.C, K.Format), Data, K.C, Positions);
    const std::vector<double> X = AsDouble(Data);
    // Linear is exact; the six-point sums and the sinc taps round in single precision.
    const double Tol = K.Kind == IPKind_Linear ? 0 : 2e-6;
    for (size_t I = 0; I < Positions.size(); ++I)
        for (int Ch = 0; Ch < K.C; ++Ch)
            ASSERT_NEAR(Out[I * K.C + Ch], float(X[size_t(Positions[I]) * K.C + Ch]), Tol)
                << "kind " << K.Kind << " chans " << K.C << " format " << K.Format << " frame " << I;
}

TEST(IPKernels, IntegerPositionsGiveTheSourceFrame)
{
    for (const KernelCase& K : AllKernels) {
        if (K.Format == 0)
            CheckIntegerPositions<int16_t>(K);
        else
            CheckIntegerPositions<float>(K);
    }
}

TEST(IPKernels, TableCoversKindsChannelsAndFormats)
{
    EXPECT_EQ(GetIPProc(IPKind_Linear, 1, 0), &IPLinear_16IM);
    EXPECT_EQ(GetIPProc(IPKind_Hermite, 2, 1), &IPHermite_32FS);
    EXPECT_EQ(GetIPProc(IPKind_Sinc, 2, 0), &IPSinc_16IS);
    EXPECT_EQ(GetIPProc(IPKind_Sinc, 1, 2), nullptr);  // 64-bit float data has no kernel
    // Kinds and channel counts outside the table must give null rather than a neighbouring entry.
    EXPECT_EQ(GetIPProc(0, 1, 0), nullptr);
    EXPECT_EQ(GetIPProc(IPKind_Linear, 3, 0), nullptr);
}

TEST(IPKernels, LinearAndSixPointAtFractions)
{
    const std::vector<float> Data = Quantise<float>(Signal(64, 2));
    const std::vector<double> Positions = {10.25, 20.5, 30.875, 31.0, 40.999};
    KernelRun R;
    const std::vector<float> Lin = R.Run(&IPLinear_32FS, Data, 2, Positions);
    for (size_t I = 0; I < Positions.size(); ++I) {
        const size_t F = size_t(Positions[I]);
        // The fraction is rounded to float before the multiplication, leaving only a few units in
        // the last place for the comparison to absorb.
        const float P = float(Positions[I] - F);
        for (int Ch = 0; Ch < 2; ++Ch)
            EXPECT_FLOAT_EQ(Lin[2 * I + Ch], Data[2 * F + Ch] + P * (Data[2 * F + 2 + Ch] - Data[2 * F + Ch]));
    }

    // The six-point polynomial meets x1 at p = 1 and has the five-point central differences as
    // slopes at both ends; it also reproduces a cubic exactly.
    std::vector<float> Cubic(32);
    for (int I = 0; I < 32; ++I)
        Cubic[I] = float(0.001 * (I - 16) * (I - 10) * (I - 3));
    const double H = 1e-3;
    // The first three positions give difference quotients at both ends of the segment from 12 to
    // 13; the last three test the cubic between them.
    const std::vector<double> Around = {12.0, 12.0 + H, 13.0 - H, 12.25, 12.5, 12.75};
    const std::vector<float> Y = R.Run(&IPHermite_32FM, Cubic, 1, Around);
    // Run would split 13.0 into frame 13 and fraction 0, so the far end of the segment is reached
    // by overwriting the fraction while Int[0] still points at frame 12.
    R.Pos[0] = 1.0;  // frame 12 with fraction 1
    float AtOne = 0;
    IPHermite_32FM(R.S.get(), &AtOne, 1);
    // At 12 this gives (0 + 0.32 - 0.72 + 0.088) / 12 = -0.026, the exact derivative of the cubic
    // there.
    auto Slope = [&](int L) { return (Cubic[L - 2] - 8 * Cubic[L - 1] + 8 * Cubic[L + 1] - Cubic[L + 2]) / 12.0; };
    EXPECT_NEAR(AtOne, Cubic[13], 1e-5);
    EXPECT_NEAR((Y[1] - Y[0]) / H, Slope(12), 2e-2);
    EXPECT_NEAR((AtOne - Y[2]) / H, Slope(13), 2e-2);
    for (int I = 3; I < 6; ++I) {
        const double T = Around[I];
        EXPECT_NEAR(Y[I], 0.001 * (T - 16) * (T - 10) * (T - 3), 1e-5) << T;
    }
}

TEST(IPKernels, SincMatchesScalarReference)
{
    struct Case {
        int N;
        double W;
    };
    // The widest case, N = 256, reads frames 445 to 960 over the positions below, inside the 1400
    // available.
    const Case Cases[] = {{12, Pi}, {8, Pi}, {7, Pi}, {10, Pi}, {64, Pi}, {4, Pi}, {12, Pi / 2}, {33, Pi / 3.1}, {256, Pi},
                          {16, Pi / 1.3}, {32, Pi}, {8, Pi / 1.9}};
    // Fractions of zero, just below one and just above zero bring a tap's distance to or near
    // zero, where sine and divisor vanish together.
    const std::vector<double> Positions = {700.0, 700.5, 701.25, 702.999999999, 703.0000001, 704.75};
    for (const Case& K : Cases) {
        for (int C = 1; C <= 2; ++C) {
            const std::vector<double> X = Signal(1400, C);
            const std::vector<float> F = Quantise<float>(X);
            const std::vector<int16_t> I16 = Quantise<int16_t>(X);
            KernelRun R;
            R.S->SetSincConstants(K.N, K.W);
            const std::vector<float> OutF = R.Run(GetIPProc(IPKind_Sinc, C, 1), F, C, Positions);
            const std::vector<float> Out16 = R.Run(GetIPProc(IPKind_Sinc, C, 0), I16, C, Positions);
            // Using the quantised samples as the reference's input keeps 16-bit rounding from
            // counting as kernel error.
            const std::vector<double> XF = AsDouble(F), X16 = AsDouble(I16);
            for (size_t P = 0; P < Positions.size(); ++P)
                for (int Ch = 0; Ch < C; ++Ch) {
                    // The allowance grows with the number of taps summed: 4e-6 for N = 4, 3.2e-5
                    // for N = 256.
                    const double Tol = 2e-6 * std::sqrt(double(K.N));
                    EXPECT_NEAR(OutF[P * C + Ch], SincReference(XF, C, Ch, Positions[P], K.N, K.W), Tol)
                        << "N " << K.N << " C " << C << " pos " << Positions[P];
                    EXPECT_NEAR(Out16[P * C + Ch], SincReference(X16, C, Ch, Positions[P], K.N, K.W), Tol)
                        << "N " << K.N << " C " << C << " pos " << Positions[P];
                }
        }
    }
}

TEST(IPKernels, FullScaleNegativeSixteenBit)
{
    const std::vector<int16_t> Data(1100, -32768);
    const std::vector<double> Positions = {540.0, 540.3, 541.9};
    for (int Kind : {IPKind_Linear, IPKind_Hermite, IPKind_Sinc}) {
        KernelRun R;
        R.S->SetSincConstants(64, Pi);
        const std::vector<float> Out = R.Run(GetIPProc(Kind, 1, 0), Data, 1, Positions);
        for (float V : Out) {
            // On constant data the differences between neighbours are zero, so the polynomial
            // kernels must return exactly -1. The windowed sinc taps add up to 1 only
            // approximately.
            if (Kind == IPKind_Sinc)
                EXPECT_NEAR(V, -1.0f, 2e-3);
            else
                EXPECT_EQ(V, -1.0f);
        }
    }
}

TEST(IPKernels, HalfBandCutOffFollowsHalfBandSinc)
{
    // An impulse read through the kernel gives the taps themselves: with w = pi/2 the value at
    // an odd distance from the impulse is sin(pi d / 2) / (pi d) times the window, halved twice.
    std::vector<float> Impulse(200, 0.0f);
    Impulse[100] = 1.0f;
    KernelRun R;
    R.S->SetSincConstants(16, Pi / 2);
    const std::vector<float> Out = R.Run(&IPSinc_32FM, Impulse, 1, {100.0, 101.0, 102.0, 103.0});
    // Not usable at D = 0, where it divides zero by zero; the limit there is 0.5 * 0.5 * 2 = 0.5,
    // written out below. Tap(1) is about 0.311, Tap(3) about -0.087, and at distance 2 the sine is
    // zero.
    auto Tap = [](double D) {
        const double C = std::cos(Pi * D / 16);
        return 0.5 * std::sin(Pi / 2 * D) / (Pi * D) * (0.36 + C + 0.64 * C * C);
    };
    EXPECT_NEAR(Out[0], 0.5, 1e-6);  // band-limited value, not x0
    EXPECT_NEAR(Out[1], Tap(1), 1e-6);
    EXPECT_NEAR(Out[2], 0.0, 1e-6);
    EXPECT_NEAR(Out[3], Tap(3), 1e-6);
}

} // namespace

// The 16-bit mono kernel works on groups of frames; every group size and the frames left over
// give the float kernel's values, and a last frame whose x3 ends the data reads nothing beyond.
TEST(IPKernels, SixPointSixteenBitMonoGroupsMatchTheFloatKernel)
{
    const std::vector<int16_t> Data = Quantise<int16_t>(Signal(64, 1));
    std::vector<float> Scaled(Data.size());
    for (size_t I = 0; I < Data.size(); ++I)
        Scaled[I] = float(Data[I]) / 32768;
    for (int32_t Count : {1, 4, 7, 8, 21}) {
        std::vector<double> Positions;
        // Counts down so that positions rise and end exactly at 60.0, whose x3 is frame 63, the
        // last of 64. Four frames give 58.86, 59.24, 59.62 and 60.
        for (int32_t I = Count - 1; I >= 0; --I)
            Positions.push_back(60.0 - 0.37 * I - (I == 0 ? 0.0 : 0.01 * I));
        KernelRun Ints, Floats;
        const std::vector<float> Got = Ints.Run(&IPHermite_16IM, Data, 1, Positions);
        const std::vector<float> Want = Floats.Run(&IPHermite_32FM, Scaled, 1, Positions);
        for (int32_t I = 0; I < Count; ++I)
            ASSERT_NEAR(Got[I], Want[I], 1e-6) << Count << " frames, frame " << I;
    }
}

// Inside the data the six-point kernel also reads positions straight from a start and a step: in
// whole groups of eight, with the values the kernel gives for the same positions split into
// fractions and frames. The last frame's x5 ends the data, so a read beyond it would show.
TEST(IPKernels, SteppedSixPointMatchesSplitPositions)
{
    const TIPSteppedProc Stepped = GetSteppedIPProc(IPKind_Hermite, 1, 0);
    // A null pointer is a legitimate answer here, so the test is skipped rather than failed.
    if (!Stepped)
        GTEST_SKIP() << "no stepped kernel on this processor";
    EXPECT_EQ(GetSteppedIPProc(IPKind_Hermite, 2, 0), nullptr);
    EXPECT_EQ(GetSteppedIPProc(IPKind_Sinc, 1, 0), nullptr);
    struct Case {
        double Start, Step;
        int32_t Length;
    };
    // Start 2.0 leaves just the two frames the six-point kernel needs on the left. Length 7 is
    // less than one group, so nothing may be rendered.
    for (const Case& C : {Case{2.0, 1.0, 8}, Case{2.25, 0.37, 21}, Case{3.9, 1.93, 40}, Case{10.5, 0.125, 7}}) {
        const int32_t Last = int32_t(C.Start + C.Step * (C.Length - 1));
        const std::vector<int16_t> Data = Quantise<int16_t>(Signal(Last + 6, 1));
        std::vector<double> Positions;
        for (int32_t I = 0; I < C.Length; ++I)
            Positions.push_back(C.Start + C.Step * I);
        KernelRun Split;
        const std::vector<float> Want = Split.Run(&IPHermite_16IM, Data, 1, Positions);
        // The fill value lies far outside the signal's range, so a frame the kernel wrote cannot
        // be mistaken for an untouched one.
        std::vector<float> Got(size_t(C.Length), -9.0f);
        int32_t Done;
        {
            vntest::AudioThreadScope Rt;
            Done = Stepped(Data.data(), Got.data(), C.Length, C.Start, C.Step);
        }
        // Clearing the low three bits rounds down to a multiple of eight: 21 gives 16, and 7 gives
        // 0.
        ASSERT_EQ(Done, C.Length & ~7) << C.Length;
        for (int32_t I = 0; I < C.Length; ++I) {
            if (I < Done) {
                ASSERT_NEAR(Got[I], Want[I], 1e-6) << "step " << C.Step << " frame " << I;
            } else {
                ASSERT_EQ(Got[I], -9.0f) << "frame " << I << " is the caller's";
            }
        }
    }
}
