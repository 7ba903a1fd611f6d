#include "platform/dsp_ipp/ippi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The constant-alpha operators byte by byte: (A WA + B WB + 32512) / 65025, at most 255.
Ipp8u Expected(Ipp8u A, Ipp8u B, int WA, int WB)
{
    return Ipp8u(std::min(255, (A * WA + B * WB + 32512) / 65025));
}

} // namespace

// Every opacity over an opaque second image (the weights that take 16-bit lanes) and a few
// that do not, on rows whose length is no multiple of the lanes, beside and in place.
TEST(ippiAlphaComp, ConstantAlphaMatchesTheFormulaExactly)
{
    constexpr int Width = 21, Height = 3, Step = Width * 4 + 4;
    std::mt19937 Rng(7);
    std::vector<Ipp8u> A(Step * Height), B(Step * Height);
    for (Ipp8u& V : A)
        V = Ipp8u(Rng());
    for (Ipp8u& V : B)
        V = Ipp8u(Rng());
    // The weights of each operator, in units of 1 / 65025.
    struct TCase {
        IppiAlphaType Type;
        int A2;
        int (*WA)(int A1, int A2);
        int (*WB)(int A1, int A2);
    } Cases[] = {
        {ippAlphaOver, 255, [](int A1, int) { return A1 * 255; }, [](int A1, int A2) { return A2 * (255 - A1); }},
        {ippAlphaOver, 200, [](int A1, int) { return A1 * 255; }, [](int A1, int A2) { return A2 * (255 - A1); }},
        {ippAlphaOverPremul, 255, [](int, int) { return 65025; }, [](int A1, int) { return 255 * (255 - A1); }},
        {ippAlphaPlus, 255, [](int A1, int) { return A1 * 255; }, [](int, int A2) { return A2 * 255; }},
        {ippAlphaATopPremul, 128, [](int, int A2) { return 255 * A2; }, [](int A1, int) { return 255 * (255 - A1); }},
    };
    for (const TCase& C : Cases)
        for (int A1 = 0; A1 <= 255; ++A1) {
            SCOPED_TRACE(testing::Message() << "type " << C.Type << " a1 " << A1 << " a2 " << C.A2);
            const int WA = C.WA(A1, C.A2), WB = C.WB(A1, C.A2);
            std::vector<Ipp8u> D(Step * Height), InPlace = B;
            ASSERT_EQ(ippiAlphaCompC_8u_C4R(A.data(), Step, Ipp8u(A1), B.data(), Step, Ipp8u(C.A2), D.data(), Step,
                                            {Width, Height}, C.Type), ippStsNoErr);
            ASSERT_EQ(ippiAlphaCompC_8u_C4R(A.data(), Step, Ipp8u(A1), InPlace.data(), Step, Ipp8u(C.A2),
                                            InPlace.data(), Step, {Width, Height}, C.Type), ippStsNoErr);
            for (int y = 0; y < Height; ++y)
                for (int i = 0; i < Width * 4; ++i) {
                    const size_t At = size_t(y) * Step + i;
                    const Ipp8u E = Expected(A[At], B[At], WA, WB);
                    ASSERT_EQ(D[At], E) << y << ", " << i;
                    ASSERT_EQ(InPlace[At], E) << y << ", " << i;
                }
        }
}
