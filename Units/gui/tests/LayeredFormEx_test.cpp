/*
 * Drives a layered form's animated show and hide on a virtual clock, so that durations can be
 * counted in steps. Ticks move AnimStep between 1 (hidden) and 0 (fully shown), and pumping the
 * message queue lets the form paint and upload the result. The fixture prepares metrics,
 * application and clock; a test gets its form from NewForm and deletes it itself.
 */
#include "Units/gui/LayeredFormEx.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/LayeredUploadLog.h"
#include "Units/gui/tests/PlainTestWindow.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/vcl/Application.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"

namespace {

// A soft disc on transparency, the same at every paint.
struct TDiscFormEx : TLayeredFormEx {
    using TLayeredFormEx::TLayeredFormEx;
    void Paint() override
    {
        TLayeredFormEx::Paint();
        ++Paints;
    }
    int32_t Paints = 0;
};

// Clears the whole bitmap first, so what an earlier frame left there, effect included, does not
// show through.
void PaintDisc(TObject& Sender)
{
    TDIB& D = *static_cast<TLayeredForm&>(Sender).DIB();
    D.FillRect(D.GetRect(), 0, 256);
    D.FillRect({6, 6, D.Width() - 6, D.Height() - 6}, 0xFFE08020, 256);
    D.FillRect({12, 10, D.Width() - 12, D.Height() - 10}, 0xFF2040C0, 256);
}

// Empties the queue without waiting, which delivers the paints that earlier ticks asked for.
void PumpFormAnims()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

class LayeredFormAnims : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        App = new TApplication(nullptr);
        SetSharedAnimInterval(10);
        Clock.Clock.ClockInterval = 10;
    }
    // App goes while the clock and services still exist, as members are destroyed after TearDown.
    void TearDown() override { delete App; }
    TDiscFormEx* NewForm()
    {
        auto* Form = new TDiscFormEx(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->OnPaint = PaintDisc;
        Form->SetNCBorder({10, 10, 10, 10});
        Form->Relocate({300, 300, 400, 360}, true);
        return Form;
    }
    // Ticks of 10 ms until Done holds; the milliseconds that took, with the call's own first step.
    template <class TDone> int32_t TicksUntil(TDone Done)
    {
        // An animation that never ends gives 2000, far from the times expected here, so the test
        // fails instead of hanging.
        int32_t Ms = 10;
        for (; !Done() && Ms < 2000; Ms += 10) {
            Clock.Clock.Tick(10);
            PumpFormAnims();
        }
        return Ms;
    }
    TGuiServicesScope Services;
    TAnimClockScope Clock;
    TApplication* App = nullptr;
};

} // namespace

TEST_F(LayeredFormAnims, TheSpeedDividesTheShowAndHideTimes)
{
    for (float Speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(Speed);
        TDiscFormEx* Form = NewForm();
        Form->AnimSpeed = Speed;
        Form->SetVisible_Anim(true);
        EXPECT_TRUE(Form->Visible());
        // At speed 1 a show moves 0.05 per step: one step in the call and 19 ticks make 200 ms. A
        // hide moves 0.025 per step and takes twice as long.
        EXPECT_NEAR(TicksUntil([&] { return !Form->IsAnimating; }), 200 / Speed, 10);
        EXPECT_EQ(Form->AnimStep, 0);
        Form->SetVisible_Anim(false);
        EXPECT_NEAR(TicksUntil([&] { return !Form->Visible(); }), 400 / Speed, 10); // closed at the end
        EXPECT_EQ(Form->AnimStep, 1);
        EXPECT_TRUE(Clock.Clock.Connected.empty());
        delete Form;
    }
}

TEST_F(LayeredFormAnims, AShowGoesOnFromWhereTheHideIsAndReadsAsVisibleAtOnce)
{
    TDiscFormEx* Form = NewForm();
    Form->SetVisible_Anim(true);
    EXPECT_FLOAT_EQ(Form->AnimStep, 0.95f); // from hidden, with a first step at once
    EXPECT_TRUE(Form->GetVisible_Anim());
    TicksUntil([&] { return !Form->IsAnimating; });

    Form->SetVisible_Anim(false);
    EXPECT_FALSE(Form->GetVisible_Anim());
    for (int32_t I = 0; I < 19; ++I)
        Clock.Clock.Tick(10);
    // The call's own step and 19 ticks are 20 steps of 0.025.
    EXPECT_NEAR(Form->AnimStep, 0.5f, 1e-5);
    Form->SetVisible_Anim(true); // connected already: no step at once
    EXPECT_TRUE(Form->GetVisible_Anim());
    EXPECT_NEAR(Form->AnimStep, 0.5f, 1e-5);
    // The remaining 0.5 takes ten ticks of 0.05, or 100 ms; the extra 10 is the first step
    // TicksUntil counts, which this call did not make.
    EXPECT_NEAR(TicksUntil([&] { return !Form->IsAnimating; }), 10 + 100, 10);
    EXPECT_EQ(Clock.Clock.Connected.size(), 0u);
    delete Form;
}

TEST_F(LayeredFormAnims, AHidingFormLetsClicksThroughFromItsFirstFrame)
{
    TPlainWindow Below(WS_POPUP | WS_VISIBLE, {200, 200, 600, 600});
    TDiscFormEx* Form = NewForm();
    Form->SetVisible_Anim(true);
    TicksUntil([&] { return !Form->IsAnimating; });
    EXPECT_EQ(WindowFromPoint({350, 330}), Form->Handle());
    Form->SetVisible_Anim(false);
    // Checked without a tick or pump after the hide began, at a point that lies inside both
    // windows.
    EXPECT_EQ(WindowFromPoint({350, 330}), Below.Wnd);
    delete Form;
}

TEST_F(LayeredFormAnims, EveryFrameUploadsTheWholeImageWithTheEffect)
{
    TDiscFormEx* Form = NewForm();
    Form->AnimMode = LAM_PerspUp;
    Form->SetVisible_Anim(true);
    // Gets the paint of the first step out of the way before uploads and paints are counted.
    PumpFormAnims();
    TUploadLog Uploads;
    for (int32_t I = 0; I < 10; ++I)
        Clock.Clock.Tick(10);
    const float s = Form->AnimStep;
    const int32_t Paints = Form->Paints;
    PumpFormAnims();
    // Ten ticks without a pump lead to a single paint, at the step reached last: 0.95 - 10 * 0.05
    // = 0.45.
    EXPECT_EQ(Form->Paints, Paints + 1);
    ASSERT_FALSE(Uploads.Seen.empty());
    EXPECT_EQ(Uploads.Seen.back().Dirty, Form->DIB()->GetRect());
    TDIB Expected(Form->DIB()->Width(), Form->DIB()->Height(), 32, true);
    PaintDisc(*Form); // the plain painting, then the effect at the same step
    // The copy must be taken before RefreshNow paints the form's bitmap again. No tick comes
    // between, so the form still stands at step s.
    Form->DIB()->DrawPart(Expected, 0, 0, Form->DIB()->GetRect());
    PaintLayeredAnim(Expected, LAM_PerspUp, s, {0, 0});
    Form->RefreshNow();
    EXPECT_EQ(std::memcmp(Expected.PBits(), Form->DIB()->PBits(), size_t(Expected.Size())), 0);
    delete Form;
}

TEST_F(LayeredFormAnims, WithoutTheClockTheFormShowsAndHidesAtOnce)
{
    // With 0 as the answer to a connection, both calls must reach their end state without any
    // tick.
    Clock.Clock.ConnectAnswer = 0;
    TDiscFormEx* Form = NewForm();
    Form->SetVisible_Anim(true);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->AnimStep, 0);
    EXPECT_FALSE(Form->IsAnimating);
    Form->SetVisible_Anim(false);
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->IsAnimating);
    delete Form;
}
