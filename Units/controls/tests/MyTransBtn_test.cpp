#include "Units/controls/MyTransBtn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"

namespace {

// A 32 x 32 button at (10, 10) of the kit's host, counting its clicks.
class QuickBtn : public ::testing::Test {
protected:
    void SetUp() override
    {
        B.OnClick = [this](TObject&) { ++Clicks; };
    }
    char Look() const { return B.Down() ? 'D' : 'u'; }
    TControlKit Kit;
    TCustomQuickBtn& B = Kit.Place<TCustomQuickBtn>({10, 10, 42, 42}, nullptr);
    int32_t Clicks = 0;
};

constexpr TPoint Inside{16, 16};
constexpr TPoint Outside{120, 90};

} // namespace

// Each sequence runs twice from an up button; the down flag is read after every step.
TEST_F(QuickBtn, PressTable)
{
    enum TSeq { In, Out, OutBack };
    struct TCase {
        const char* What;
        TTransBtnOptions Options;
        TTransBtnOptions2 Options2;
        TSeq Seq;
        const char* Trace;
        int32_t Clicks;
    } Cases[] = {
        {"momentary, inside", 0, 0, In, "DuDu", 2},
        {"momentary, out", 0, 0, Out, "DuuDuu", 0},
        {"momentary, out and back", 0, 0, OutBack, "DuDuDuDu", 2},
        {"stay down, inside", 0, tbStayDown, In, "DDuu", 2},
        {"stay down, out", 0, tbStayDown, Out, "DuuDuu", 0},
        {"stay down, out and back", 0, tbStayDown, OutBack, "DuDDuDuu", 2},
        {"on over, inside", tbOnOver, 0, In, "DDuu", 2},
        {"on over, out", tbOnOver, 0, Out, "DuuDuu", 0},
        {"no lost focus, out", tbNoLostFocus, 0, Out, "DDuDDu", 2},
        {"no release, inside", tbNoRelease, 0, In, "DuDu", 2},
        {"direct click, inside", tbDirectClick, 0, In, "DuDu", 2},
        {"direct click, out", tbDirectClick, 0, Out, "DuuDuu", 2},
        {"direct click stay down, inside", tbDirectClick, tbStayDown, In, "DDuu", 2},
        {"direct click stay down, out", tbDirectClick, tbStayDown, Out, "DDDuuu", 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        B.SetDown_NoAnim(false);
        B.SetOptions(C.Options);
        B.SetOptions2(C.Options2);
        Clicks = 0;
        std::string Trace;
        for (int Round = 0; Round < 2; ++Round) {
            Kit.MouseDown(B, Inside);
            Trace += Look();
            if (C.Seq != In) {
                Kit.MouseMove(B, Outside);
                Trace += Look();
            }
            if (C.Seq == OutBack) {
                Kit.MouseMove(B, Inside);
                Trace += Look();
            }
            Kit.MouseUp(B, C.Seq == Out ? Outside : Inside);
            Trace += Look();
            Kit.MouseMove(B, Outside);
        }
        EXPECT_EQ(Trace, C.Trace);
        EXPECT_EQ(Clicks, C.Clicks);
    }
}

// A button already down that the mouse may not release: presses change nothing, fire nothing.
TEST_F(QuickBtn, NoReleaseKeepsADownButton)
{
    B.SetOptions(tbNoRelease);
    B.SetDown_NoAnim(true);
    Kit.Click(B, Inside);
    Kit.Drag(B, Inside, Outside);
    EXPECT_TRUE(B.Down());
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}
