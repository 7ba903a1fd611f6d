/*
 * Checks the real FFT in float and double against a direct sum, and its inverse against the
 * original input. Api maps an element type to its own set of calls, so one test body serves both
 * precisions. For each order and scaling flag the test creates a spectrum, asks it for the work
 * buffer size, runs forward and then inverse in four variants, and frees it. The last test passes
 * arguments that must be refused.
 */
#include "platform/dsp_ipp/ipps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The packed spectrum by the definition: X[k] = sum x[n] e^(-2 pi i k n / N).
std::vector<double> ReferencePack(const std::vector<double>& X)
{
    const size_t N = X.size();
    // For N = 8 the layout is Re0, Re1, Im1, Re2, Im2, Re3, Im3, Re4. Real input makes the
    // imaginary parts at 0 and N / 2 zero, so they are not stored and N values are enough.
    std::vector<double> Out(N);
    for (size_t k = 0; k <= N / 2; k++) {
        double Re = 0, Im = 0;
        for (size_t n = 0; n < N; n++) {
            // Whole turns are removed from k * n first, which keeps the angle small and the sine
            // and cosine accurate.
            const double A = -2 * M_PI * double((k * n) % N) / double(N);
            Re += X[n] * std::cos(A);
            Im += X[n] * std::sin(A);
        }
        // With N = 1 only this first branch runs; with N = 2, k = 1 takes the next one and fills
        // Out[1].
        if (k == 0)
            Out[0] = Re;
        else if (2 * k == N)
            Out[N - 1] = Re;
        else {
            Out[2 * k - 1] = Re;
            Out[2 * k] = Im;
        }
    }
    return Out;
}

// Left undefined, so a type without a specialization below does not compile.
template <typename T> struct Api;
template <> struct Api<float> {
    using Spectrum = IppsFFTSpec_R_32f;
    // Allowed error per point; the test multiplies it by N because rounding errors add up over
    // longer sums.
    static constexpr double Tolerance = 2e-6;
    static IppStatus Init(Spectrum** S, int Order, int Flag) { return ippsFFTInitAlloc_R_32f(S, Order, Flag, ippAlgHintFast); }
    static void Free(Spectrum* S) { ippsFFTFree_R_32f(S); }
    // B starts at -1, so a size that was never written fails the test's check for a positive one.
    static int BufSize(Spectrum* S) { int B = -1; ippsFFTGetBufSize_R_32f(S, &B); return B; }
    static IppStatus Fwd(const float* s, float* d, Spectrum* S, Ipp8u* b) { return ippsFFTFwd_RToPack_32f(s, d, S, b); }
    static IppStatus FwdI(float* sd, Spectrum* S, Ipp8u* b) { return ippsFFTFwd_RToPack_32f_I(sd, S, b); }
    static IppStatus Inv(const float* s, float* d, Spectrum* S, Ipp8u* b) { return ippsFFTInv_PackToR_32f(s, d, S, b); }
    static IppStatus InvI(float* sd, Spectrum* S, Ipp8u* b) { return ippsFFTInv_PackToR_32f_I(sd, S, b); }
};
template <> struct Api<double> {
    using Spectrum = IppsFFTSpec_R_64f;
    static constexpr double Tolerance = 1e-12;
    static IppStatus Init(Spectrum** S, int Order, int Flag) { return ippsFFTInitAlloc_R_64f(S, Order, Flag, ippAlgHintNone); }
    static void Free(Spectrum* S) { ippsFFTFree_R_64f(S); }
    static int BufSize(Spectrum* S) { int B = -1; ippsFFTGetBufSize_R_64f(S, &B); return B; }
    static IppStatus Fwd(const double* s, double* d, Spectrum* S, Ipp8u* b) { return ippsFFTFwd_RToPack_64f(s, d, S, b); }
    static IppStatus FwdI(double* sd, Spectrum* S, Ipp8u* b) { return ippsFFTFwd_RToPack_64f_I(sd, S, b); }
    static IppStatus Inv(const double* s, double* d, Spectrum* S, Ipp8u* b) { return ippsFFTInv_PackToR_64f(s, d, S, b); }
    static IppStatus InvI(double* sd, Spectrum* S, Ipp8u* b) { return ippsFFTInv_PackToR_64f_I(sd, S, b); }
};

template <typename T> class IppsFFT : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(IppsFFT, Precisions);

// Every order up to 10, every flag, in place and out of place, with buffers that are and are not
// SIMD-aligned and with and without a caller's work buffer.
TYPED_TEST(IppsFFT, MatchesDefinitionAndInverts)
{
    using T = TypeParam;
    using A = Api<T>;
    std::mt19937 Rng(3);
    std::uniform_real_distribution<double> Dist(-1, 1);
    // Fwd and Inv are the factors each direction applies to the plain sum. Times N they give the
    // round trip: 1 for the three dividing flags, N when nothing divides.
    struct FlagCase { int Flag; double Fwd, Inv; };
    for (int Order = 0; Order <= 10; Order++) {
        const int N = 1 << Order;
        const double Root = 1 / std::sqrt(double(N));
        const FlagCase Flags[] = {{IPP_FFT_NODIV_BY_ANY, 1, 1},
                                  {IPP_FFT_DIV_FWD_BY_N, 1.0 / N, 1},
                                  {IPP_FFT_DIV_INV_BY_N, 1, 1.0 / N},
                                  {IPP_FFT_DIV_BY_SQRTN, Root, Root}};
        std::vector<double> X(N);
        for (auto& V : X)
            V = Dist(Rng);
        // The direct sum takes about N * N steps, so it is done once per order and scaled for each
        // flag.
        const std::vector<double> Ref = ReferencePack(X);
        for (const FlagCase& F : Flags) {
            typename A::Spectrum* Spectrum = nullptr;
            ASSERT_EQ(A::Init(&Spectrum, Order, F.Flag), ippStsNoErr);
            const int BufSize = A::BufSize(Spectrum);
            ASSERT_GT(BufSize, 0);
            // The spare byte lets a variant pass a buffer that starts one byte later.
            std::vector<Ipp8u> Work(BufSize + 1);
            for (int Variant = 0; Variant < 4; Variant++) {
                // Variant 0 is out of place with the buffer at its start; 1 is in place with the
                // buffer one byte on; 2 is out of place with shifted arrays and no buffer; 3 is in
                // place with shifted arrays and the buffer one byte on.
                const bool InPlace = Variant & 1;
                const int Skew = Variant >> 1;  // 1: arrays one value off the SIMD alignment
                Ipp8u* Buffer = Variant == 2 ? nullptr : Work.data() + (Variant & 1);
                // One value more than N leaves room for the shift by Skew.
                std::vector<T> In(N + 1), Out(N + 1);
                T* Src = In.data() + Skew;
                T* Dst = InPlace ? Src : Out.data() + Skew;
                for (int i = 0; i < N; i++)
                    Src[i] = T(X[i]);
                ASSERT_EQ(InPlace ? A::FwdI(Dst, Spectrum, Buffer) : A::Fwd(Src, Dst, Spectrum, Buffer), ippStsNoErr);
                for (int i = 0; i < N; i++)
                    ASSERT_NEAR(Dst[i], Ref[i] * F.Fwd, A::Tolerance * N) << "order " << Order << " flag " << F.Flag << " value " << i;
                if (!InPlace) {
                    for (int i = 0; i < N; i++)
                        ASSERT_EQ(Src[i], T(X[i])) << "source kept";
                }
                std::vector<T> Back(N + 1);
                // In place, the inverse overwrites the spectrum in Dst, so the result is read from
                // there.
                T* BackDst = InPlace ? Dst : Back.data() + Skew;
                ASSERT_EQ(InPlace ? A::InvI(Dst, Spectrum, Buffer) : A::Inv(Dst, BackDst, Spectrum, Buffer), ippStsNoErr);
                const double RoundTrip = F.Fwd * F.Inv * N;
                // The tolerance grows with the round trip factor: without division at order 10 the
                // values come back 1024 times as large, and so do their errors.
                for (int i = 0; i < N; i++)
                    ASSERT_NEAR(BackDst[i], X[i] * RoundTrip, A::Tolerance * N * RoundTrip) << "order " << Order << " flag " << F.Flag;
            }
            A::Free(Spectrum);
        }
    }
}

TYPED_TEST(IppsFFT, RejectsBadSetUp)
{
    using A = Api<TypeParam>;
    // A non-null start shows that the failed call itself sets the pointer to null; it is never
    // dereferenced.
    typename A::Spectrum* Spectrum = reinterpret_cast<typename A::Spectrum*>(this);
    EXPECT_EQ(A::Init(&Spectrum, -1, IPP_FFT_NODIV_BY_ANY), ippStsFftOrderErr);
    EXPECT_EQ(Spectrum, nullptr);
    EXPECT_EQ(A::Init(&Spectrum, 28, IPP_FFT_NODIV_BY_ANY), ippStsFftOrderErr);
    // Neither 3 nor 0 is accepted, so leaving the flag out is an error rather than a default.
    EXPECT_EQ(A::Init(&Spectrum, 4, 3), ippStsFftFlagErr);
    EXPECT_EQ(A::Init(&Spectrum, 4, 0), ippStsFftFlagErr);
    EXPECT_EQ(A::Init(nullptr, 4, IPP_FFT_NODIV_BY_ANY), ippStsNullPtrErr);
    TypeParam V[4] = {};
    EXPECT_EQ(A::Fwd(V, V, nullptr, nullptr), ippStsNullPtrErr);
}

} // namespace
