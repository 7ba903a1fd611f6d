#include "Units/gui/ThreadedLayeredControlEx.h"

#include <gtest/gtest.h>

#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/WindowBackend.h"

namespace {

// Repaints at every tick, as the animated controls do; counts its frees.
struct TFadingControl : TThreadedLayeredControlEx {
    explicit TFadingControl(int32_t& Frees) : TThreadedLayeredControlEx(nullptr), FFrees(Frees)
    {
        FPos = {100, 100, 140, 130};
    }
    ~TFadingControl() override { ++FFrees; }
    void PaintDIB() override { FDIB->FillRect(FDIB->GetRect(), 0xFFFFFFFF, 256); }
    void AnimTick() override
    {
        TThreadedLayeredControlEx::AnimTick();
        Repaint();
    }
    int32_t& FFrees;
};

void PumpControlAnims()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

uint8_t ShownAlphaAt(HWND Wnd, int32_t X, int32_t Y)
{
    const auto Shown = HeadlessBackend()->Shown(Wnd);
    return uint8_t(Shown->Pixels[size_t(Y * Shown->Width + X)] >> 24);
}

} // namespace

// Shown from hidden in 200 ms / speed, hidden in 400 ms / speed, then released; the wish waits
// for the next tick.
TEST(LayeredControlAnims, ShowsFromTheOtherEndAndReleasesItselfAfterTheHide)
{
    for (float Speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(Speed);
        TAnimClockScope Scope;
        Scope.Clock.ClockInterval = 10;
        int32_t Frees = 0;
        auto* Control = new TFadingControl(Frees);
        Control->AnimSpeed = Speed;
        Control->SetVisible_Anim(true);
        EXPECT_EQ(Control->AnimStep, 1);
        Control->Start(); // the first tick at once, of 0 ms: counted as 1
        const HWND Wnd = Control->Handle();
        EXPECT_LT(ShownAlphaAt(Wnd, 20, 15), 8); // hardly there
        int32_t Ms = 0;
        for (; Control->AnimStep > 0 && Ms < 1000; Ms += 10)
            Scope.Clock.Tick(10);
        EXPECT_NEAR(Ms, 200 / Speed, 10);
        EXPECT_EQ(ShownAlphaAt(Wnd, 20, 15), 255);

        Control->SetVisible_Anim(false);
        EXPECT_FALSE(Control->Visible_Anim());
        EXPECT_EQ(Control->AnimStep, 0); // taken up at the next tick
        for (Ms = 0; Frees == 0 && Ms < 1000; Ms += 10) {
            Scope.Clock.Tick(10);
            PumpControlAnims();
        }
        EXPECT_NEAR(Ms, 400 / Speed, 10);
        EXPECT_EQ(Frees, 1);
        EXPECT_FALSE(IsWindow(Wnd));
    }
}

TEST(LayeredControlAnims, AHideWishedBeforeTheStartBeginsShown)
{
    TAnimClockScope Scope;
    int32_t Frees = 0;
    auto* Control = new TFadingControl(Frees);
    Control->SetVisible_Anim(false);
    EXPECT_EQ(Control->AnimStep, 0);
    Control->Start();
    EXPECT_EQ(ShownAlphaAt(Control->Handle(), 20, 15), 255);
    Scope.Clock.Tick(100);
    EXPECT_NEAR(Control->AnimStep, 0.0025f + 0.25f, 1e-6); // the first step counts as 1 ms
    delete Control;
}
