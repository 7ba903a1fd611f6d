/*
 * Measures the fast square root, exponential and arctangent against libm in double, and checks
 * their special values along with reversed subtraction and upper thresholds. The accuracy test
 * feeds a table of functions, ranges and bounds to one helper, which returns the worst relative
 * error and also checks that short blocks agree with the long run.
 */
#include "platform/dsp_ipp/ipps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using FastFn = IppStatus (*)(const Ipp32f*, Ipp32f*, int);

// Relative error against libm in double, worst over a random sweep of [Lo, Hi] plus a tail of
// every length up to 7 (the padded block).
double WorstRelError(FastFn Fn, double (*Ref)(double), float Lo, float Hi)
{
    std::mt19937 Rng(7);
    std::uniform_real_distribution<float> D(Lo, Hi);
    // 20003 is 3 more than a multiple of 8, so the long run ends in an incomplete block too.
    std::vector<float> X(20003), Y(X.size());
    for (auto& v : X)
        v = D(Rng);
    EXPECT_EQ(Fn(X.data(), Y.data(), int(X.size())), ippStsNoErr);
    double Worst = 0;
    for (size_t i = 0; i < X.size(); ++i) {
        const double R = Ref(X[i]);
        // The floor avoids division by zero. It also applies to tiny references such as exp(-87),
        // about 1.6e-38, whose error is measured against 1e-30.
        Worst = std::max(Worst, std::fabs(Y[i] - R) / std::max(std::fabs(R), 1e-30));
    }
    // A value must come out the same from a short block as from the long run, so that results do
    // not depend on length.
    for (int n = 1; n < 8; ++n) {
        std::vector<float> Tail(X.begin(), X.begin() + n), Out(n);
        Fn(Tail.data(), Out.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(Out[i], Y[i]) << "length " << n;
    }
    return Worst;
}

// The std functions are overloaded; these wrappers give the table one plain function of double
// each.
double Sqrt(double x) { return std::sqrt(x); }
double Exp(double x) { return std::exp(x); }
double Atan(double x) { return std::atan(x); }

TEST(IppsMathFast, AccuracyAgainstLibm)
{
    // 1.2e-7 is about 2^-23, the spacing of floats just above 1.
    const struct { const char* Name; FastFn Fn; double (*Ref)(double); float Lo, Hi; double Bound; } Cases[] = {
        {"Sqrt_A11 radii", ippsSqrt_32f_A11, Sqrt, 0.0f, 4096.0f * 4096.0f * 2, 1.2e-7},
        {"Sqrt_A21", ippsSqrt_32f_A21, Sqrt, 0.0f, 1e6f, 1.2e-7},
        {"Exp_A11 glow range", ippsExp_32f_A11, Exp, -20.0f, 10.0f, 4e-7},
        {"Exp_A11 wide", ippsExp_32f_A11, Exp, -87.0f, 88.0f, 4e-7},
        {"Atan_A11 small", ippsAtan_32f_A11, Atan, -3.0f, 3.0f, 4e-7},
        {"Atan_A11 wide", ippsAtan_32f_A11, Atan, -70000.0f, 70000.0f, 4e-7},
    };
    for (const auto& C : Cases)
        EXPECT_LT(WorstRelError(C.Fn, C.Ref, C.Lo, C.Hi), C.Bound) << C.Name;
}

TEST(IppsMathFast, SpecialValues)
{
    const float Inf = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
    // exp(100) is about 2.7e43, above the largest float, and exp(-110) about 1.7e-48, below the
    // smallest denormal.
    const float In[] = {0.0f, -1.0f, Inf, -Inf, NaN, 100.0f, -110.0f};
    float Out[7];
    ippsExp_32f_A11(In, Out, 7);
    EXPECT_EQ(Out[0], 1.0f);
    EXPECT_NEAR(Out[1], std::exp(-1.0f), 1e-7);
    EXPECT_EQ(Out[2], Inf);
    EXPECT_EQ(Out[3], 0.0f);
    EXPECT_TRUE(std::isnan(Out[4]));
    EXPECT_EQ(Out[5], Inf); // beyond the float range
    EXPECT_EQ(Out[6], 0.0f);
    ippsAtan_32f_A11(In, Out, 7);
    EXPECT_EQ(Out[0], 0.0f);
    EXPECT_FLOAT_EQ(Out[2], float(M_PI / 2));
    EXPECT_FLOAT_EQ(Out[3], float(-M_PI / 2));
    EXPECT_TRUE(std::isnan(Out[4]));
    ippsSqrt_32f_A11(In, Out, 7);
    EXPECT_EQ(Out[0], 0.0f);
    EXPECT_TRUE(std::isnan(Out[1]));
    EXPECT_EQ(Out[2], Inf);
    EXPECT_EQ(ippsExp_32f_A11(In, Out, 0), ippStsSizeErr);
    EXPECT_EQ(ippsAtan_32f_A11(nullptr, Out, 3), ippStsNullPtrErr);
}

TEST(IppsMathFast, ReverseSubtractAndThresholds)
{
    const float A[] = {1.5f, -2.0f, 7.0f};
    float D[3];
    // The constant comes first: 10 - 1.5 = 8.5 and 10 - (-2) = 12.
    ippsSubCRev_32f(A, 10.0f, D, 3);
    EXPECT_EQ(D[0], 8.5f);
    EXPECT_EQ(D[1], 12.0f);
    std::copy(A, A + 3, D);
    ippsSubCRev_32f_I(1.0f, D, 3);
    EXPECT_EQ(D[2], -6.0f);
    ippsThreshold_GT_32f(A, D, 3, 1.0f);
    EXPECT_EQ(D[0], 1.0f);
    EXPECT_EQ(D[1], -2.0f);
    EXPECT_EQ(A[0], 1.5f); // the source stays
    // 256 equals the level and must stay.
    Ipp32s I[] = {-5, 300, 256};
    ippsThreshold_GT_32s_I(I, 3, 256);
    EXPECT_EQ(I[0], -5);
    EXPECT_EQ(I[1], 256);
    EXPECT_EQ(I[2], 256);
}

} // namespace
