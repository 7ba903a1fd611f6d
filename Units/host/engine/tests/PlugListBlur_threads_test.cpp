// The picker's motion blur in bands on the GUI's thread bank: the same pixels as one blur of the
// whole band, for any number of bands, and the bank given back.
#include "Units/host/engine/PlugListBlur.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "testing/ScopedOverride.h"

namespace pluglist_blur_threads_test {

// Stands in for the shared thread bank so that the blur runs on three known threads and its
// reference count can be watched. The banded blur and a single blur are run on two pictures with
// the same noise and compared byte by byte.
class TBlurBank final : public TSharedThreadBank {
public:
    TBlurBank() : TSharedThreadBank(3, 0) {}
};

TBlurBank* TestBank = nullptr;

TSharedThreadBank* AcquireBlurBank(int32_t Kind)
{
    EXPECT_EQ(Kind, 1);
    // The blur owns this reference and must give it back when it is destroyed.
    ++TestBank->RefCount;
    return TestBank;
}

void FillNoise(TDIB& D)
{
    // The fixed seed gives both pictures identical pixels.
    std::mt19937 Random(7);
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x) {
            const uint32_t A = Random() & 0xFF, C = Random();
            // Colours are scaled by alpha, so none exceeds it: 200 at alpha 128 becomes 100.
            const auto Part = [&](int32_t Shift) { return ((C >> Shift & 0xFF) * A / 255) << Shift; };
            D.DrawPixel_Safe(x, y, A << 24 | Part(16) | Part(8) | Part(0));
        }
}

TEST(PlugListBlurThreads, BandsBlurAsOneBlurOfTheWholeRectangle)
{
    TestBank = new TBlurBank;
    vntest::TScopedOverride<TAcquireSharedThreadBank> Banks(AcquireSharedThreadBank, &AcquireBlurBank);
    // The 94 rows divide evenly by neither 3 nor 8, and the margin around the rectangle shows any
    // write outside it.
    const TRect R{20, 7, 300, 101};
    for (int32_t Bands : {1, 3, 8}) {
        SCOPED_TRACE(Bands);
        TDIB Banded(320, 120, 32, true), Whole(320, 120, 32, true);
        FillNoise(Banded);
        FillNoise(Whole);
        {
            TPlugListBlur Blur(Bands);
            ASSERT_EQ(Blur.TaskGroup->Count, Bands);
            Blur.Run(Banded, R, 31);
        }
        // A width of 31 has its centre at 15.
        Whole.BlurRect(R, {31, 1}, {15, 0});
        EXPECT_EQ(std::memcmp(Banded.PBits(), Whole.PBits(), size_t(Banded.Size())), 0);
        EXPECT_EQ(TestBank->RefCount, 1);
    }
    TestBank->Release();
}

TEST(PlugListBlurThreads, TheWidthNarrowsAsTheCurveRisesAndIsAlwaysOdd)
{
    EXPECT_EQ(PickerBlurWidth(0), 59);
    // Halfway between 59 and 1 is 30, so 31 keeps the width odd.
    EXPECT_EQ(PickerBlurWidth(0.5f), 31);
    EXPECT_EQ(PickerBlurWidth(1), 1);
}

} // namespace pluglist_blur_threads_test
