#include "Units/gui/DragThumb.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Units/gui/tests/DragThumbScope.h"

namespace dragthumb_threads_test {

// Two workers beside the calling thread; counts the groups it runs.
class TCountingBank final : public TSharedThreadBank {
public:
    TCountingBank() : TSharedThreadBank(2, 0) {}
    void ExecuteTaskGroup(TSTBTaskGroup* TaskGroup) override
    {
        ++Groups;
        TSharedThreadBank::ExecuteTaskGroup(TaskGroup);
    }
    int32_t Groups = 0;
};

TCountingBank* TestBank = nullptr;

TSharedThreadBank* AcquireTestBank(int32_t Kind)
{
    EXPECT_EQ(Kind, 1); // the GUI's bank
    ++TestBank->RefCount;
    return TestBank;
}

bool SamePixels(const TDIB& A, const TDIB& B)
{
    return A.Width() == B.Width() && A.Height() == B.Height() && std::memcmp(A.PBits(), B.PBits(), size_t(A.Size())) == 0;
}

// Two thumbnails of the same picture on the same pointer path, one warped in bands on the
// workers, the other in one piece: every frame is the same, for both filters.
TEST(DragThumbThreads, BandedWarpsEqualOneBandBitForBit)
{
    struct TCase {
        int32_t W, H;
        bool SmallZoom; // below 0.45 the warp filters cubically
    };
    for (const TCase& C : {TCase{200, 130, false}, TCase{600, 300, true}}) {
        SCOPED_TRACE(C.W);
        TestBank = new TCountingBank;
        TDragThumbScope Scope(96, &AcquireTestBank);
        const auto Picture = ThumbTestPicture(C.W, C.H);
        auto* Banded = new TDragThumbForm(nullptr);
        AcquireSharedThreadBank = nullptr;
        auto* Single = new TDragThumbForm(nullptr);
        Banded->Init(380, 290, *Picture);
        Single->Init(380, 290, *Picture);
        for (int32_t Step = 0; Step < 40; ++Step) {
            HeadlessBackend()->SetCursorPos({400 + 15 * Step, 300 + 4 * Step});
            Scope.Run(16);
            ASSERT_TRUE(SamePixels(*Banded->DIB(), *Single->DIB())) << "frame " << Step;
        }
        EXPECT_GE(Banded->DIB()->Height(), 64);
        EXPECT_NE(Banded->Angle, 0);
        EXPECT_EQ(Banded->Zoom < 0.45f, C.SmallZoom);
        EXPECT_GE(TestBank->Groups, 40);
        Banded->Done(true);
        Single->Done(true);
        Scope.Run(1000);
        EXPECT_EQ(TestBank->RefCount, 1);
        TestBank->Release();
    }
}

} // namespace dragthumb_threads_test
