/*
 * Checks element-wise arithmetic, reductions, spectrum products, channel layouts, a window and the
 * denormal modes against scalar formulas or values worked by hand. The first test is table-driven:
 * a row wraps a call in a common signature beside its scalar reference, and one loop runs the rows
 * over several lengths. The later tests are short chains in which a buffer made by one step feeds
 * the next, so the order of statements inside a test matters. Random inputs come from fixed seeds,
 * so a failure can be repeated.
 */
#include "platform/dsp_ipp/ipps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Equal arguments give equal values, so two operands of the same length need different seeds to
// differ.
std::vector<float> Random(int N, uint32_t Seed, float Lo = -2, float Hi = 2)
{
    std::mt19937 Rng(Seed);
    std::uniform_real_distribution<float> D(Lo, Hi);
    std::vector<float> V(N);
    for (auto& X : V)
        X = D(Rng);
    return V;
}

// Short lengths leave no room for a full vector step, 17 is one past 16, and 64 divides evenly
// into steps of 4, 8 or 16.
const int Lengths[] = {1, 2, 3, 7, 17, 64};

TEST(IppsArith, ElementwiseMatchScalar)
{
    using Binary = std::function<IppStatus(const float*, float*, float*, int)>;  // a, b (in/out), dst
    // Run returns the status of its last call only; that of a preparing copy or absolute value is
    // dropped.
    struct Case {
        const char* Name;
        Binary Run;
        std::function<float(float, float)> Ref;  // of a and the old b
    };
    // The in-place rows first fill D with the operand to be overwritten, so their result lands
    // where the out-of-place ones put it. Sub takes its first argument from its second: A = 1 and
    // B = 3 give 2. Sqrt_I and Ln_A11 take absolute values first, because a negative input would
    // give NaN, which never compares equal, even to itself.
    const Case Cases[] = {
        {"Add", [](const float* A, float* B, float* D, int N) { return ippsAdd_32f(A, B, D, N); }, [](float A, float B) { return A + B; }},
        {"Add_I", [](const float* A, float* B, float* D, int N) { ippsCopy_32f(B, D, N); return ippsAdd_32f_I(A, D, N); }, [](float A, float B) { return A + B; }},
        {"Sub", [](const float* A, float* B, float* D, int N) { return ippsSub_32f(A, B, D, N); }, [](float A, float B) { return B - A; }},
        {"Sub_I", [](const float* A, float* B, float* D, int N) { ippsCopy_32f(B, D, N); return ippsSub_32f_I(A, D, N); }, [](float A, float B) { return B - A; }},
        {"Mul", [](const float* A, float* B, float* D, int N) { return ippsMul_32f(A, B, D, N); }, [](float A, float B) { return A * B; }},
        {"Mul_I", [](const float* A, float* B, float* D, int N) { ippsCopy_32f(B, D, N); return ippsMul_32f_I(A, D, N); }, [](float A, float B) { return A * B; }},
        {"AddC", [](const float* A, float*, float* D, int N) { return ippsAddC_32f(A, 0.5f, D, N); }, [](float A, float) { return A + 0.5f; }},
        {"AddC_I", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsAddC_32f_I(0.5f, D, N); }, [](float A, float) { return A + 0.5f; }},
        {"SubC", [](const float* A, float*, float* D, int N) { return ippsSubC_32f(A, 0.5f, D, N); }, [](float A, float) { return A - 0.5f; }},
        {"SubC_I", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsSubC_32f_I(0.5f, D, N); }, [](float A, float) { return A - 0.5f; }},
        {"MulC", [](const float* A, float*, float* D, int N) { return ippsMulC_32f(A, -3.0f, D, N); }, [](float A, float) { return A * -3.0f; }},
        {"MulC_I", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsMulC_32f_I(-3.0f, D, N); }, [](float A, float) { return A * -3.0f; }},
        {"AddProduct", [](const float* A, float* B, float* D, int N) { ippsCopy_32f(B, D, N); return ippsAddProduct_32f(A, A, D, N); }, [](float A, float B) { return B + A * A; }},
        {"AddProductC", [](const float* A, float* B, float* D, int N) { ippsCopy_32f(B, D, N); return ippsAddProductC_32f(A, 0.25f, D, N); }, [](float A, float B) { return B + A * 0.25f; }},
        {"Sqr", [](const float* A, float*, float* D, int N) { return ippsSqr_32f(A, D, N); }, [](float A, float) { return A * A; }},
        {"Sqr_I", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsSqr_32f_I(D, N); }, [](float A, float) { return A * A; }},
        {"Abs", [](const float* A, float*, float* D, int N) { return ippsAbs_32f(A, D, N); }, [](float A, float) { return std::fabs(A); }},
        {"Sqrt_I", [](const float* A, float*, float* D, int N) { ippsAbs_32f(A, D, N); return ippsSqrt_32f_I(D, N); }, [](float A, float) { return std::sqrt(std::fabs(A)); }},
        {"Threshold_LT", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsThreshold_LT_32f_I(D, N, -0.5f); }, [](float A, float) { return A < -0.5f ? -0.5f : A; }},
        {"Threshold_GT", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsThreshold_GT_32f_I(D, N, 0.5f); }, [](float A, float) { return A > 0.5f ? 0.5f : A; }},
        {"Round", [](const float* A, float*, float* D, int N) { return ippsRound_32f(A, D, N); }, [](float A, float) { return std::nearbyint(A); }},
        {"Exp_I", [](const float* A, float*, float* D, int N) { ippsCopy_32f(A, D, N); return ippsExp_32f_I(D, N); }, [](float A, float) { return std::exp(A); }},
        {"Ln_A11", [](const float* A, float*, float* D, int N) { ippsAbs_32f(A, D, N); return ippsLn_32f_A11(D, D, N); }, [](float A, float) { return std::log(std::fabs(A)); }},
        {"Atan2", [](const float* A, float* B, float* D, int N) { return ippsAtan2_32f_A21(A, B, D, N); }, [](float A, float B) { return std::atan2(A, B); }},
    };
    for (const Case& C : Cases) {
        for (int N : Lengths) {
            // B0 keeps the second operand as it was, both for the reference and for the check that
            // Run left B alone.
            const std::vector<float> A = Random(N, N), B0 = Random(N, N + 50);
            // The extra last element is a guard. Inputs stay within -2 to 2, so the largest result
            // is about 7.4, from exp(2), and 99 cannot be a computed value.
            std::vector<float> B(B0), D(N + 1, 99.0f);
            ASSERT_EQ(C.Run(A.data(), B.data(), D.data(), N), ippStsNoErr) << C.Name;
            // The comparison is exact, so Exp_I, Ln_A11 and Atan2 must give the very float that
            // the std functions give.
            for (int i = 0; i < N; i++)
                ASSERT_EQ(D[i], C.Ref(A[i], B0[i])) << C.Name << " " << N << " " << i;
            ASSERT_EQ(D[N], 99.0f) << C.Name << " wrote past the end";
            ASSERT_EQ(B, B0) << C.Name << " changed a source";
        }
        // X stands in for all three blocks, so the pointers are valid and the zero length is the
        // only thing to refuse.
        float X = 1;
        EXPECT_EQ(C.Run(&X, &X, &X, 0), ippStsSizeErr) << C.Name;
    }
}

TEST(IppsArith, DoubleFormsSlopesFlipAndStatistics)
{
    std::vector<double> D = {1, -2, 3e-30, 4};
    const std::vector<double> E = {2, 2, 2, 2};
    // Both -2 and 3e-30 lie below 1e-25 and are raised to it; the second is positive, so a
    // comparison with zero would not do.
    ASSERT_EQ(ippsThreshold_LT_64f_I(D.data(), 4, 1e-25), ippStsNoErr);
    EXPECT_EQ(D, (std::vector<double>{1, 1e-25, 1e-25, 4}));
    // The four steps compute (2x + 2) * 0.5 - 1, which is x again: 4 goes to 8, 10, 5 and 4. The
    // middle elements are not compared, since 1e-25 is lost when 2 is added to it.
    ippsMul_64f_I(E.data(), D.data(), 4);
    ippsAdd_64f_I(E.data(), D.data(), 4);
    ippsMulC_64f_I(0.5, D.data(), 4);
    ippsAddC_64f_I(-1, D.data(), 4);
    EXPECT_EQ(D[0], 1.0);
    EXPECT_EQ(D[3], 4.0);

    std::vector<float> S(5);
    // Element i is offset + i * slope, so the last is 1 + 4 * 0.5 = 3. These values are exact in
    // binary, which allows the exact comparison.
    ippsVectorSlope_32f(S.data(), 5, 1, 0.5);
    EXPECT_EQ(S, (std::vector<float>{1, 1.5f, 2, 2.5f, 3}));
    std::vector<double> S64(3);
    ippsVectorSlope_64f(S64.data(), 3, -1, 2);
    EXPECT_EQ(S64, (std::vector<double>{-1, 1, 3}));
    std::vector<float> F(5);
    ippsFlip_32f(S.data(), F.data(), 5);
    EXPECT_EQ(F, (std::vector<float>{3, 2.5f, 2, 1.5f, 1}));
    // Only the first four elements turn round; the fifth, 1, must stay where it is.
    ippsFlip_32f_I(F.data(), 4);
    EXPECT_EQ(F, (std::vector<float>{1.5f, 2, 2.5f, 3, 1}));

    // Large sums keep their small terms.
    std::vector<float> Big(1000, 0.1f);
    // Near 1e7 neighbouring floats are 1 apart, so adding 0.1 to a single float total would leave
    // it at 1e7. The expected sum is about 10000099.9 before it is rounded to float.
    Big[0] = 1e7f;
    float Sum = 0, Min = 0, Max = 0;
    ippsSum_32f(Big.data(), 1000, &Sum, ippAlgHintFast);
    EXPECT_EQ(Sum, float(1e7 + 999 * double(0.1f)));
    double Sum64 = 0;
    ippsSum_64f(S64.data(), 3, &Sum64);
    EXPECT_EQ(Sum64, 3.0);
    const std::vector<float> M = {0.5f, -3, 7, 2};
    ippsMinMax_32f(M.data(), 4, &Min, &Max);
    EXPECT_EQ(Min, -3.0f);
    EXPECT_EQ(Max, 7.0f);
    // Max still holds 7 and Min -3 from the call before, so these two results also show that the
    // old contents of the output take no part.
    ippsMax_32f(M.data(), 1, &Max);
    EXPECT_EQ(Max, 0.5f);
    ippsMin_32f(M.data() + 2, 2, &Min);
    EXPECT_EQ(Min, 2.0f);
    const Ipp16s I[] = {5, -32768, 32767, 0};
    Ipp16s Lo = 0, Hi = 0;
    ippsMinMax_16s(I, 4, &Lo, &Hi);
    EXPECT_EQ(Lo, -32768);
    EXPECT_EQ(Hi, 32767);
    EXPECT_EQ(ippsMax_32f(M.data(), 0, &Max), ippStsSizeErr);
    EXPECT_EQ(ippsSum_32f(nullptr, 3, &Sum, ippAlgHintNone), ippStsNullPtrErr);

    // The sine at M_PI / 2 must be exactly 1, while the one at -M_PI / 6 is allowed a rounding
    // error of 1e-15.
    double Angles[] = {0, M_PI / 2, -M_PI / 6}, Sines[3];
    ippsSin_64f_A50(Angles, Sines, 3);
    EXPECT_EQ(Sines[1], 1.0);
    EXPECT_NEAR(Sines[2], -0.5, 1e-15);
}

TEST(IppsSpectrum, MulPackIsConvolution)
{
    // Circular convolution through two forward transforms, MulPack and the inverse.
    for (int Order : {1, 2, 3, 6}) {
        // Order 1 gives N = 2, where the packed block holds two real values and no complex pair.
        const int N = 1 << Order;
        const std::vector<float> A = Random(N, N), B = Random(N, N + 1);
        IppsFFTSpec_R_32f* Spectrum = nullptr;
        // Only the inverse divides by N, so the chain ends in the convolution itself with no
        // factor of N left over.
        ASSERT_EQ(ippsFFTInitAlloc_R_32f(&Spectrum, Order, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone), ippStsNoErr);
        std::vector<float> FA(N), FB(N), Out(N);
        ippsFFTFwd_RToPack_32f(A.data(), FA.data(), Spectrum, nullptr);
        ippsFFTFwd_RToPack_32f(B.data(), FB.data(), Spectrum, nullptr);
        // The product replaces FB, which the inverse then reads.
        ASSERT_EQ(ippsMulPack_32f_I(FA.data(), FB.data(), N), ippStsNoErr);
        ippsFFTInv_PackToR_32f(FB.data(), Out.data(), Spectrum, nullptr);
        // Freed before the comparisons, because a failing ASSERT leaves the test at once.
        ippsFFTFree_R_32f(Spectrum);
        for (int n = 0; n < N; n++) {
            double Want = 0;
            // Adding N keeps the index from going negative: n = 0 and k = 1 with N = 4 read B[3].
            for (int k = 0; k < N; k++)
                Want += double(A[k]) * B[(n - k + N) % N];
            ASSERT_NEAR(Out[n], Want, 1e-5 * N) << N << " " << n;
        }
    }
    // Odd lengths: no value at N/2.
    const float P[] = {2, 1, 1, 3, -1}, Q[] = {3, 0, 1, 1, 1};
    float R[5];
    ippsMulPack_32f(P, Q, R, 5);
    const float Want[] = {6, -1, 1, 4, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(R[i], Want[i]) << i;
}

TEST(IppsSpectrum, ComplexSplitsAndChannels)
{
    const Ipp32fc C[] = {{3, 4}, {-1, 0}, {0, -2}};
    float Pow[3], Mag[3], Re[3], Im[3];
    ippsPowerSpectr_32fc(C, Pow, 3);
    ippsMagnitude_32fc(C, Mag, 3);
    ippsCplxToReal_32fc(C, Re, Im, 3);
    EXPECT_EQ(Pow[0], 25.0f);
    EXPECT_EQ(Mag[0], 5.0f);
    EXPECT_EQ(Mag[2], 2.0f);
    EXPECT_EQ(Re[1], -1.0f);
    EXPECT_EQ(Im[2], -2.0f);
    Ipp32fc Back[3];
    ippsRealToCplx_32f(Re, Im, Back, 3);
    EXPECT_EQ(Back[0].im, 4.0f);
    ippsRealToCplx_32f(Re, Re, Back, 3);  // one block as both parts
    EXPECT_EQ(Back[1].im, -1.0f);
    ippsRealToCplx_32f(Re, nullptr, Back, 3);
    EXPECT_EQ(Back[2].im, 0.0f);

    const float L[] = {1, 2, 3}, R[] = {-1, -2, -3}, X[] = {9, 8, 7};
    const float* Chans[] = {L, R, X};
    float Inter[9];
    // Values are grouped by frame: index 3 is frame 1 of channel 0, L[1] = 2, and index 8 is frame
    // 2 of channel 2, X[2] = 7.
    ASSERT_EQ(ippsInterleave_32f(Chans, 3, 3, Inter), ippStsNoErr);
    EXPECT_EQ(Inter[3], 2.0f);
    EXPECT_EQ(Inter[8], 7.0f);
    float A[3], B[3], D[3];
    float* Outs[] = {A, B, D};
    ASSERT_EQ(ippsDeinterleave_32f(Inter, 3, 3, Outs), ippStsNoErr);
    EXPECT_EQ(B[2], -3.0f);
    EXPECT_EQ(D[0], 9.0f);
    EXPECT_EQ(ippsInterleave_32f(Chans, 0, 3, Inter), ippStsSizeErr);
}

TEST(IppsSpectrum, KaiserWindowAndConvolution)
{
    // The window multiplies what the block already holds, so a fill of 2 gives 2 at the centre
    // rather than 1.
    std::vector<float> W(9, 2.0f);
    const float Alpha = 0.5f;
    ASSERT_EQ(ippsWinKaiser_32f_I(W.data(), 9, Alpha), ippStsNoErr);
    // I0(2) = 2.2795853...: the ends are 1 / I0(alpha x 4), the centre 1, times the input.
    EXPECT_NEAR(W[0], 2 / 2.2795853023360673, 1e-6);
    EXPECT_FLOAT_EQ(W[4], 2.0f);
    EXPECT_FLOAT_EQ(W[1], W[7]);
    EXPECT_LT(W[3], W[4]);
    float One = 3;
    // A single element has a half width of 0, which a window formula would divide by; the value
    // must come back unchanged.
    ippsWinKaiser_32f_I(&One, 1, Alpha);
    EXPECT_EQ(One, 3.0f);

    // Full convolution gives 3 + 2 - 1 = 4 values: 1, 2 - 1 = 1, 3 - 2 = 1 and -3.
    const float P[] = {1, 2, 3}, Q[] = {1, -1};
    float R[4];
    ASSERT_EQ(ippsConv_32f(P, 3, Q, 2, R), ippStsNoErr);
    const float Want[] = {1, 1, 1, -3};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(R[i], Want[i]);
}

TEST(IppsCore, FlushToZeroAndDenormalsAreZero)
{
    // Old is used at the end to put the flush mode back, since the setting outlasts the call and
    // would affect later arithmetic.
    unsigned Old = 7;
    ippSetFlushToZero(1, &Old);
    // volatile keeps the products at run time, under the mode then in force. 1e-38 * 0.01 is about
    // 1e-40, below the smallest normal float (about 1.2e-38) but above the smallest denormal
    // (about 1.4e-45), so the mode alone decides whether it becomes zero.
    volatile float Tiny = 1e-38f;
    volatile float Half = Tiny * 0.01f;
    EXPECT_EQ(Half, 0.0f);
    ippSetFlushToZero(0, nullptr);
    Half = Tiny * 0.01f;
    EXPECT_GT(Half, 0.0f);
    // This mode acts on operands, not results: the stored 1e-40 counts as zero in the product
    // while it is on, and is still there once it is off.
    ippSetDenormAreZeros(1);
    volatile float Denormal = Half;
    EXPECT_EQ(Denormal * 1.0f, 0.0f);
    ippSetDenormAreZeros(0);
    EXPECT_GT(Denormal * 1.0f, 0.0f);
    ippSetFlushToZero(int(Old != 0), nullptr);
}

} // namespace
